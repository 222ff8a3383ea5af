/*
 * Hands out ids from in-memory blocks per sequence, reserving a new block through a connection of
 * its own when one runs out. A Scope puts the blocks in a thread-local pointer, where nextId finds
 * them.
 */
#include "server/db/IdBlocks.h"

#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"

namespace travo::db {

namespace {

constexpr std::int64_t kBlockSize = 32;

thread_local IdBlocks* currentBlocks = nullptr;

} // namespace

IdBlocks::IdBlocks(std::function<Connection()> open) : open_(std::move(open)) { }

IdBlocks::~IdBlocks() = default;

std::int64_t IdBlocks::next(const std::string& sequence)
{
    std::lock_guard lock(mutex_);
    Block& block = blocks_[sequence];
    // Also true for a new entry, 0 and 0. A block from 1000 ends at 1032 and gives 1000 to 1031.
    if (block.next == block.end) {
        block.next = reserveBlock(sequence);
        block.end = block.next + kBlockSize;
    }
    return block.next++;
}

std::int64_t IdBlocks::reserveBlock(const std::string& sequence)
{
    // A connection the database dropped (a restart) is opened anew once.
    for (int attempt = 1;; ++attempt) {
        try {
            if (!connection_)
                connection_ = std::make_unique<Connection>(open_());
            return reserveIds(*connection_, sequence, kBlockSize);
        } catch (const DbError&) {
            // A broken connection must not serve the retry or a later call.
            connection_.reset();
            if (attempt == 2)
                throw;
        }
    }
}

IdBlocks::Scope::Scope(IdBlocks* blocks) : previous_(currentBlocks) { currentBlocks = blocks; }

IdBlocks::Scope::~Scope() { currentBlocks = previous_; }

IdBlocks* IdBlocks::current() { return currentBlocks; }

} // namespace travo::db
