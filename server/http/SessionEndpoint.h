#pragma once

#include "server/auth/Operator.h"
#include "server/http/RequestParser.h"

#include <optional>
#include <string>

namespace travo::auth {
class SessionStore;
class SignInGuard;
} // namespace travo::auth

namespace travo::http {

// POST /session {"userCode", "password"} → {"token", "expiresIn", "user"}; DELETE /session
// ends it; every servlet call names its session with "Authorization: Bearer TOKEN".
class SessionEndpoint {
public:
    SessionEndpoint(std::string dbFile, auth::SessionStore& sessions, auth::SignInGuard& guard,
                    const RequestParser& parser)
        : dbFile_(std::move(dbFile)), sessions_(sessions), guard_(guard), parser_(parser)
    {
    }

    // Throws HttpError 401 for wrong credentials (one message whichever part was wrong), 429
    // while the guard refuses.
    std::string signIn(const std::string& body, const std::string& address);
    void signOut(const std::string& authorization);

    // The operator of the request's bearer token; HttpError 401 without a live one.
    auth::Operator requireOperator(const std::string& authorization);

private:
    std::optional<auth::Operator> checkCredentials(const std::string& userCode,
                                                   const std::string& password);

    std::string dbFile_;
    auth::SessionStore& sessions_;
    auth::SignInGuard& guard_;
    const RequestParser& parser_;
};

// The token of an "Authorization: Bearer TOKEN" header value; empty when it is not one.
std::string bearerToken(const std::string& authorization);

} // namespace travo::http
