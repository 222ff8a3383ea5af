/*
 * Lends connections through a Lease whose destructor gives them back, reusing the most recently
 * returned one first. The mutex guards only the idle list.
 */
#include "server/query/ConnectionPool.h"

namespace travo::query {

ConnectionPool::Lease::Lease(ConnectionPool& pool, std::unique_ptr<ReadOnlyConnection> connection)
    : pool_(pool), connection_(std::move(connection))
{
}

ConnectionPool::Lease::~Lease() { pool_.release(std::move(connection_)); }

ConnectionPool::ConnectionPool(std::string path, std::size_t maxIdle)
    : path_(std::move(path)), maxIdle_(maxIdle)
{
}

ConnectionPool::Lease ConnectionPool::acquire()
{
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    // Opened after the lock is gone, so a slow open does not hold up other borrowers.
    return Lease(*this, std::make_unique<ReadOnlyConnection>(path_));
}

void ConnectionPool::release(std::unique_ptr<ReadOnlyConnection> connection)
{
    if (!connection)
        return;
    // Reset before the connection is listed as idle, so the next borrower inherits neither
    // deadline nor phase.
    connection->clearDeadline();
    connection->setPhase(ReadOnlyConnection::Phase::Query);
    std::lock_guard lock(mutex_);
    if (idle_.size() < maxIdle_)
        idle_.push_back(std::move(connection));
}

} // namespace travo::query
