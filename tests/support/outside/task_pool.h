#pragma once
// A stand-in of the game's task pool: real worker threads that run submitted jobs in order of
// submission, for the tests of the renderer's parallel queries.
#include <condition_variable>
#include <deque>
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
    void work();

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<job> queue_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> ran_on_;
    u32 running_ = 0;
    u32 worker_count_;
    u32 submitted_ = 0;
    bool stopping_ = false;
};

} // namespace test
