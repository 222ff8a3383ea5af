#pragma once

#include "server/auth/Operator.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace travo::auth {

// Signed-in sessions: a random token per sign-in, forgotten after an idle time or at sign-out.
// Where they are kept is the store's own affair (makeSessionStore picks it).
class SessionStore {
public:
    // A session's operator, and the credential it was opened with when it is bound to the
    // account: such a session lasts only while the account still matches it.
    struct Live {
        Operator user;
        std::optional<std::string> credential;
        // Whether the account still matches the credential, when the store read the account
        // in the same lookup (a store in the platform's database does); else the caller asks.
        std::optional<bool> credentialHolds;
    };

    virtual ~SessionStore() = default;
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    // A new token (256 random bits as hex) for the operator.
    std::string open(const Operator& user, std::optional<std::string> credential = {});
    // The session of a live token; using it restarts its idle time.
    virtual std::optional<Live> find(const std::string& token) = 0;
    // Ends the session; false when the token was not live.
    virtual bool close(const std::string& token) = 0;

    std::chrono::seconds idleTimeout() const { return idleTimeout_; }

protected:
    explicit SessionStore(std::chrono::seconds idleTimeout) : idleTimeout_(idleTimeout) { }
    virtual void keep(const std::string& token, const Live& live) = 0;

private:
    std::chrono::seconds idleTimeout_;
};

// Sessions in this process's memory: a restart signs everyone out. The single-machine server
// (a SQLite file) keeps them so.
class MemorySessionStore : public SessionStore {
public:
    using Clock = std::chrono::steady_clock;

    explicit MemorySessionStore(std::chrono::seconds idleTimeout) : SessionStore(idleTimeout) { }

    std::optional<Live> find(const std::string& token) override;
    bool close(const std::string& token) override;

private:
    void keep(const std::string& token, const Live& live) override;
    struct Session {
        Live live;
        Clock::time_point lastUse;
    };
    void dropExpired(Clock::time_point now);

    std::mutex mutex_;
    std::map<std::string, Session> sessions_;
};

// In memory for a SQLite file; in the database on PostgreSQL, so that every server over it
// knows every token and a restart signs nobody out.
std::unique_ptr<SessionStore> makeSessionStore(const std::string& database,
                                               std::chrono::seconds idleTimeout);

} // namespace travo::auth
