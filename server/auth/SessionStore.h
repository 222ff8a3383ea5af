#pragma once

#include "server/auth/Operator.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace travo::auth {

// Signed-in sessions in memory: a random token per sign-in, forgotten after an idle time or at
// sign-out. A server restart signs everyone out, which is what a restart should do.
class SessionStore {
public:
    using Clock = std::chrono::steady_clock;

    // A session's operator, and the password hash it was opened with when it is bound to the
    // account: such a session lasts only while the account still has that hash.
    struct Live {
        Operator user;
        std::optional<std::string> credential;
    };

    explicit SessionStore(std::chrono::seconds idleTimeout) : idleTimeout_(idleTimeout) { }

    // A new token (256 random bits as hex) for the operator.
    std::string open(const Operator& user, std::optional<std::string> credential = {});
    // The session of a live token; using it restarts its idle time.
    std::optional<Live> find(const std::string& token);
    // Ends the session; false when the token was not live.
    bool close(const std::string& token);

    std::chrono::seconds idleTimeout() const { return idleTimeout_; }

private:
    struct Session {
        Live live;
        Clock::time_point lastUse;
    };
    void dropExpired(Clock::time_point now);

    std::chrono::seconds idleTimeout_;
    std::mutex mutex_;
    std::map<std::string, Session> sessions_;
};

} // namespace travo::auth
