#pragma once
// A stand-in of the game's task pool: real worker threads that run submitted jobs in order of
// submission, for the tests of the renderer's parallel queries. Like a game's pool within a frame,
// its threads stay awake for a moment after their last job before they sleep: waking a sleeping
// thread costs tens of microseconds under Wine, more than a slice of a query takes.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "api/outside/task.h"

namespace test {

class task_pool : public i_task {
public:
    // workers 0 reports no workers (and runs nothing).
    task_pool(i_objman* manager, u32 workers);
    ~task_pool() override;

    u32 get_worker_count() override { return worker_count_; }
    void submit(base::i_object* owner, task_job job, void* record) override;
    void wait_all() override;

    u32 submitted() const { return submitted_; }
    // The number of distinct threads that ran jobs since the pool was made.
    u32 threads_used();

private:
    struct job {
        base::i_object* owner;
        task_job run;
        void* record;
    };
    void work(u32 worker);

    // Held for a few instructions at a time, by up to five threads at once: a lock that spins
    // rather than one that waits in the kernel, which under Wine is a round trip to its server.
    class spin_lock {
    public:
        void lock();
        void unlock() { held_.clear(std::memory_order_release); }

    private:
        std::atomic_flag held_ = ATOMIC_FLAG_INIT;
    };

    spin_lock lock_;
    std::condition_variable_any wake_;
    std::condition_variable_any idle_;
    // A ring of the jobs waiting, which grows only when full: a warm pool allocates nothing.
    std::vector<job> ring_;
    std::size_t ring_head_ = 0, ring_size_ = 0;
    std::vector<std::thread> threads_;
    std::vector<u8> ran_;            // whether each worker has run a job
    std::atomic<u32> queued_{0};     // jobs in the queue, read without the lock while awake
    std::atomic<u32> unfinished_{0}; // jobs submitted and not yet finished
    std::atomic<bool> stopping_now_{false};
    u32 running_ = 0;
    u32 sleeping_workers_ = 0; // waiting on wake_
    u32 sleeping_waiters_ = 0; // waiting on idle_
    u32 worker_count_;
    u32 submitted_ = 0;
    bool stopping_ = false;
};

} // namespace test
