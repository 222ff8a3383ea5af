/*
 * Issues session tokens and keeps sessions in memory, or chooses the database store when the
 * server runs on PostgreSQL. SessionStore::open makes the token and leaves storing it to the
 * virtual keep. The memory store guards its map with one mutex, and its sessions end with the
 * process.
 */
#include "server/auth/SessionStore.h"

#include "server/auth/DatabaseSessionStore.h"
#include "server/auth/Secrets.h"
#include "server/db/pg/PgConnection.h"

namespace travo::auth {

std::string SessionStore::open(const Operator& user, std::optional<std::string> credential)
{
    // 32 random bytes become a token of 64 hex characters. The store receives it in plain form,
    // and the database store fingerprints it itself.
    std::string token = randomHex(32);
    keep(token, {user, std::move(credential), std::nullopt});
    return token;
}

void MemorySessionStore::keep(const std::string& token, const Live& live)
{
    std::lock_guard lock(mutex_);
    // Signing in also sweeps out sessions whose tokens are never presented again, which find would
    // not come across.
    dropExpired(Clock::now());
    sessions_[token] = {live, Clock::now()};
}

std::optional<SessionStore::Live> MemorySessionStore::find(const std::string& token)
{
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    auto it = sessions_.find(token);
    if (it == sessions_.end())
        return std::nullopt;
    // A session idle for exactly the timeout is still live. A successful find restarts its idle
    // time.
    if (now - it->second.lastUse > idleTimeout()) {
        sessions_.erase(it);
        return std::nullopt;
    }
    it->second.lastUse = now;
    return it->second.live;
}

bool MemorySessionStore::close(const std::string& token)
{
    std::lock_guard lock(mutex_);
    return sessions_.erase(token) > 0;
}

// The caller must already hold mutex_. Erasing invalidates the iterator, so the loop continues
// from the one erase returns.
void MemorySessionStore::dropExpired(Clock::time_point now)
{
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (now - it->second.lastUse > idleTimeout())
            it = sessions_.erase(it);
        else
            ++it;
    }
}

std::unique_ptr<SessionStore> makeSessionStore(const std::string& database,
                                               std::chrono::seconds idleTimeout)
{
    if (db::pg::isPostgresUri(database))
        return std::make_unique<DatabaseSessionStore>(database, idleTimeout);
    return std::make_unique<MemorySessionStore>(idleTimeout);
}

} // namespace travo::auth
