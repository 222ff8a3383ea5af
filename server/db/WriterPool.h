#pragma once

#include "server/db/Connection.h"
#include "server/db/IdBlocks.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace travo::db {

// Posts at once on one machine's cores, bounded so that a few servers stay within
// PostgreSQL's connection limit.
std::size_t defaultWriterConnections();

// The connections business posts run on. Where the engine has one writer (a SQLite file) its
// posts queue for it; where posts run side by side (PostgreSQL) up to `size` run at once, each
// in its own SERIALIZABLE transaction (the servlet runs a post again when PostgreSQL fails it
// for a conflict), taking its new ids from the pool's IdBlocks.
class WriterPool {
public:
    // first: the writable connection the server opened (and migrated); the others are opened
    // when posts need them.
    WriterPool(Connection first, std::size_t size);
    WriterPool(const WriterPool&) = delete;
    WriterPool& operator=(const WriterPool&) = delete;

    // A connection for one post, given back when the lease goes; on this thread the post's
    // ids come from the pool's blocks meanwhile.
    class Lease {
    public:
        Lease(WriterPool& pool, std::unique_ptr<Connection> connection)
            : pool_(pool), connection_(std::move(connection)), ids_(pool.ids_.get())
        {
        }
        ~Lease() { pool_.giveBack(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() const { return *connection_; }

    private:
        WriterPool& pool_;
        std::unique_ptr<Connection> connection_;
        IdBlocks::Scope ids_;
    };

    // Waits while every connection is in use. Throws DbError when a new one cannot be opened.
    Lease acquire();
    std::size_t size() const { return size_; }

private:
    void giveBack(std::unique_ptr<Connection> connection);

    std::function<Connection()> open_; // more connections like the first
    std::size_t size_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t opened_ = 1;
    std::unique_ptr<IdBlocks> ids_; // where posts run side by side
};

} // namespace travo::db
