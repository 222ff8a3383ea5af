/*
 * Runs submitted tasks on a fixed number of threads that share one queue, with mutex_ guarding
 * both the queue and the stop flag. stop() joins the threads, so a task must not call it.
 */
#include "server/http/WorkerPool.h"

namespace travo::http {

WorkerPool::WorkerPool(unsigned threads)
{
    if (threads == 0)
        threads = 1;
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::submit(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::stop()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Swapped out so that the dropped tasks are destroyed after the lock is released.
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
}

void WorkerPool::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so other threads can take work; an exception leaving a task would
        // end the process.
        task();
    }
}

} // namespace travo::http
