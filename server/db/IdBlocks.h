#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace travo::db {

class Connection;

// Ids for posts that run side by side (on PostgreSQL), each SERIALIZABLE. Had each post taken
// its id from the sequence's row in SYS_SEQUENCE inside its own transaction, every two posts
// to one table would collide on that row and one would start over. A server takes ids in
// blocks instead, each block in a short transaction of its own, and hands them out from
// memory; a block left when the server stops is never used (as a cached Oracle sequence skips
// its cache), so ids have gaps and need not rise in commit order.
class IdBlocks {
public:
    // open: a new writable connection to the database, for the blocks' own transactions.
    explicit IdBlocks(std::function<Connection()> open);
    ~IdBlocks();
    IdBlocks(const IdBlocks&) = delete;
    IdBlocks& operator=(const IdBlocks&) = delete;

    // Throws DbError when the database cannot be reached.
    std::int64_t next(const std::string& sequence);

    // The blocks nextId takes from on this thread while the scope lasts (a post's run).
    class Scope {
    public:
        explicit Scope(IdBlocks* blocks);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        IdBlocks* previous_;
    };
    static IdBlocks* current();

private:
    struct Block {
        std::int64_t next = 0;
        std::int64_t end = 0; // one past the block's last id
    };
    std::int64_t reserveBlock(const std::string& sequence);

    std::function<Connection()> open_;
    std::mutex mutex_;
    std::map<std::string, Block> blocks_;
    std::unique_ptr<Connection> connection_; // its own: a block commits at once
};

} // namespace travo::db
