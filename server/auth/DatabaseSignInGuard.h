#pragma once

#include "server/auth/KeptConnections.h"
#include "server/auth/SignInGuard.h"

#include <memory>
#include <string>

namespace travo::auth {

// The sign-in guard's counts in the PostgreSQL database (TRAVO_SIGN_IN_FAILURE), shared by
// every server over it: a pair's tries are counted under a row lock, so that concurrent tries
// through different servers share one count, and times are the database's clock.
class DatabaseSignInGuard : public SignInGuard {
public:
    DatabaseSignInGuard(std::string uri, Limits limits);
    ~DatabaseSignInGuard() override; // stops the pruning timer first

    Admission begin(const std::string& userCode, const std::string& address) override;
    void succeeded(const std::string& userCode, const std::string& address) override;
    std::size_t recordCount() const override;

private:
    void prune();

    mutable KeptConnections connections_;
    std::unique_ptr<RepeatingTimer> pruner_;
};

} // namespace travo::auth
