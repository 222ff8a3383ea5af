#pragma once

#include "server/auth/KeptConnections.h"
#include "server/auth/SessionStore.h"

#include <string>

namespace travo::auth {

// Sessions in the PostgreSQL database (TRAVO_SESSION), so that a token issued by one server
// works on every server over the same database, and a restart signs nobody out. Only a
// fingerprint of each token is stored; idle time is measured by the database's clock, which
// all servers share.
class DatabaseSessionStore : public SessionStore {
public:
    DatabaseSessionStore(std::string uri, std::chrono::seconds idleTimeout);

    std::optional<Live> find(const std::string& token) override;
    bool close(const std::string& token) override;

private:
    void keep(const std::string& token, const Live& live) override;

    KeptConnections connections_;
};

} // namespace travo::auth
