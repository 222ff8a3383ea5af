#pragma once

#include "server/db/Connection.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace travo::auth {

// Writable PostgreSQL connections kept between calls, one per call at a time: a new
// connection costs milliseconds, and every signed-in request asks for its session.
class KeptConnections {
public:
    explicit KeptConnections(std::string uri, std::size_t kept = 16)
        : uri_(std::move(uri)), kept_(kept)
    {
    }

    // Runs work on a kept connection; one that failed is dropped, not kept.
    template <class Work> auto with(Work work)
    {
        db::Connection connection = take();
        auto result = work(connection);
        giveBack(std::move(connection));
        return result;
    }

private:
    db::Connection take()
    {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                db::Connection connection = std::move(idle_.back());
                idle_.pop_back();
                return connection;
            }
        }
        return db::Connection::openPostgres(uri_);
    }
    void giveBack(db::Connection connection)
    {
        std::lock_guard lock(mutex_);
        if (idle_.size() < kept_)
            idle_.push_back(std::move(connection));
    }

    std::string uri_;
    std::size_t kept_;
    std::mutex mutex_;
    std::vector<db::Connection> idle_;
};

} // namespace travo::auth
