#include "tests/support/outside/task_pool.h"

#include <emmintrin.h>

#include <algorithm>
#include <chrono>

namespace {

// How long a thread stays awake without work before it sleeps.
constexpr auto awake_for = std::chrono::microseconds(1000);

// Polls until ready() holds or the time is up; whether it holds.
template <class Ready> bool stay_awake(Ready&& ready)
{
    const auto until = std::chrono::steady_clock::now() + awake_for;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        // Spin rather than yield: on a busy machine a yield can give the core away for a whole
        // time slice.
        for (int i = 0; i < 16; ++i)
            _mm_pause();
    }
    return true;
}

} // namespace

namespace test {

void task_pool::spin_lock::lock()
{
    while (held_.test_and_set(std::memory_order_acquire))
        _mm_pause();
}

task_pool::task_pool(i_objman* manager, u32 workers)
    : i_task(manager, "i_task", "task"), ring_(16), ran_(workers, 0), worker_count_(workers)
{
    for (u32 i = 0; i < workers; ++i)
        threads_.emplace_back([this, i] { work(i); });
}

task_pool::~task_pool()
{
    {
        std::lock_guard<spin_lock> hold(lock_);
        stopping_ = true;
        stopping_now_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void task_pool::submit(base::i_object* owner, task_job run, void* record)
{
    {
        std::lock_guard<spin_lock> hold(lock_);
        if (ring_size_ == ring_.size()) {
            std::vector<job> wider(ring_.size() * 2);
            for (std::size_t i = 0; i < ring_size_; ++i)
                wider[i] = ring_[(ring_head_ + i) % ring_.size()];
            ring_ = std::move(wider);
            ring_head_ = 0;
        }
        ring_[(ring_head_ + ring_size_) % ring_.size()] = {owner, run, record};
        ++ring_size_;
        ++submitted_;
        ++unfinished_;
        ++queued_;
        if (sleeping_workers_ == 0)
            return; // every worker is awake and sees the job
    }
    wake_.notify_one();
}

void task_pool::wait_all()
{
    if (stay_awake([this] { return unfinished_.load() == 0; }))
        return;
    std::unique_lock<spin_lock> hold(lock_);
    ++sleeping_waiters_;
    idle_.wait(hold, [this] { return ring_size_ == 0 && running_ == 0; });
    --sleeping_waiters_;
}

u32 task_pool::threads_used()
{
    std::lock_guard<spin_lock> hold(lock_);
    return static_cast<u32>(std::count(ran_.begin(), ran_.end(), u8{1}));
}

void task_pool::work(u32 worker)
{
    for (;;) {
        const bool awake = stay_awake([this] { return queued_.load() != 0 || stopping_now_.load(); });
        std::unique_lock<spin_lock> hold(lock_);
        if (!stopping_ && ring_size_ == 0) {
            // Another worker took the job that woke this one: spin for another window. Counted as sleeping only when it
            // is about to wait, so that a submit meeting an awake pool never pays for a wake-up.
            if (awake)
                continue;
            ++sleeping_workers_;
            wake_.wait(hold, [this] { return stopping_ || ring_size_ != 0; });
            --sleeping_workers_;
        }
        if (ring_size_ == 0)
            return;
        const job next = ring_[ring_head_];
        ring_head_ = (ring_head_ + 1) % ring_.size();
        --ring_size_;
        --queued_;
        ++running_;
        ran_[worker] = 1;
        hold.unlock();
        next.run(next.owner, next.record);
        hold.lock();
        --running_;
        if (--unfinished_ == 0 && sleeping_waiters_)
            idle_.notify_all();
    }
}

} // namespace test
