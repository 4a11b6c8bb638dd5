#include "tests/support/outside/task_pool.h"

#include <algorithm>

namespace test {

task_pool::task_pool(i_objman* manager, u32 workers) : i_task(manager, "i_task", "task"), worker_count_(workers)
{
    for (u32 i = 0; i < workers; ++i)
        threads_.emplace_back([this] { work(); });
}

task_pool::~task_pool()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void task_pool::submit(base::i_object* owner, task_job run, void* record)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back({owner, run, record});
        ++submitted_;
    }
    wake_.notify_one();
}

void task_pool::wait_all()
{
    std::unique_lock<std::mutex> hold(lock_);
    idle_.wait(hold, [this] { return queue_.empty() && running_ == 0; });
}

u32 task_pool::threads_used()
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::thread::id> ids = ran_on_;
    std::sort(ids.begin(), ids.end());
    return static_cast<u32>(std::unique(ids.begin(), ids.end()) - ids.begin());
}

void task_pool::work()
{
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty())
            return;
        const job next = queue_.front();
        queue_.pop_front();
        ++running_;
        ran_on_.push_back(std::this_thread::get_id());
        hold.unlock();
        next.run(next.owner, next.record);
        hold.lock();
        --running_;
        if (queue_.empty() && running_ == 0)
            idle_.notify_all();
    }
}

} // namespace test
