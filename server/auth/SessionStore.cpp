#include "server/auth/SessionStore.h"

#include "server/auth/Secrets.h"

namespace travo::auth {

std::string SessionStore::open(const Operator& user, std::optional<std::string> credential)
{
    std::string token = randomHex(32);
    std::lock_guard lock(mutex_);
    dropExpired(Clock::now());
    sessions_[token] = {{user, std::move(credential)}, Clock::now()};
    return token;
}

std::optional<SessionStore::Live> SessionStore::find(const std::string& token)
{
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    auto it = sessions_.find(token);
    if (it == sessions_.end())
        return std::nullopt;
    if (now - it->second.lastUse > idleTimeout_) {
        sessions_.erase(it);
        return std::nullopt;
    }
    it->second.lastUse = now;
    return it->second.live;
}

bool SessionStore::close(const std::string& token)
{
    std::lock_guard lock(mutex_);
    return sessions_.erase(token) > 0;
}

void SessionStore::dropExpired(Clock::time_point now)
{
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (now - it->second.lastUse > idleTimeout_)
            it = sessions_.erase(it);
        else
            ++it;
    }
}

} // namespace travo::auth
