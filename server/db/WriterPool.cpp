/*
 * Lends database connections to posts, each to one post at a time, and opens another only when
 * none is idle. acquire moves a connection out of idle_ into the lease, whose destructor hands it
 * back through giveBack, so the pool must outlive its leases. opened_ counts idle, lent and still
 * connecting ones; mutex_ guards it together with idle_.
 */
#include "server/db/WriterPool.h"

#include <algorithm>
#include <thread>

namespace travo::db {

std::size_t defaultWriterConnections()
{
    // An unknown core count (0) ends up as 2 connections, 64 cores as 16.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(cores, 2, 16);
}

WriterPool::WriterPool(Connection first, std::size_t size)
    : open_(first.opener()), size_(first.postsRunSideBySide() ? std::max<std::size_t>(size, 1) : 1)
{
    if (first.postsRunSideBySide())
        ids_ = std::make_unique<IdBlocks>(open_);
    idle_.push_back(std::make_unique<Connection>(std::move(first)));
}

WriterPool::Lease WriterPool::acquire()
{
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !idle_.empty() || opened_ < size_; });
    if (!idle_.empty()) {
        std::unique_ptr<Connection> connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    ++opened_; // counted before connecting, so that no other post opens one too many
    lock.unlock();
    try {
        // The schema, its triggers and rights were laid by the first connection.
        return Lease(*this, std::make_unique<Connection>(open_()));
    } catch (...) {
        std::lock_guard relock(mutex_);
        --opened_;
        // A waiting post may now take the slot this failed attempt held.
        released_.notify_one();
        throw;
    }
}

void WriterPool::giveBack(std::unique_ptr<Connection> connection)
{
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    released_.notify_one();
}

} // namespace travo::db
