#pragma once

#include "server/query/ReadOnlyConnection.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace travo::query {

// Reading connections kept open between requests (opening one and reading the schema costs
// more than a small query). Each request borrows one for its whole run.
class ConnectionPool {
public:
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<ReadOnlyConnection> connection);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ReadOnlyConnection& operator*() { return *connection_; }
        ReadOnlyConnection* operator->() { return connection_.get(); }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<ReadOnlyConnection> connection_;
    };

    explicit ConnectionPool(std::string path, std::size_t maxIdle = 16);
    Lease acquire();
    const std::string& path() const { return path_; }

private:
    void release(std::unique_ptr<ReadOnlyConnection> connection);

    std::string path_;
    std::size_t maxIdle_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<ReadOnlyConnection>> idle_;
};

} // namespace travo::query
