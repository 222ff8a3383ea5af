#pragma once

#include "server/auth/Operator.h"
#include "server/auth/SessionStore.h"
#include "server/db/Connection.h"
#include "server/http/RequestParser.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace travo::auth {
class SignInGuard;
}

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

    // Throws HttpError 401 for wrong credentials (one message whichever part was wrong), 403
    // for a user without the workbench right, 429 while the guard refuses.
    std::string signIn(const std::string& body, const std::string& address);
    void signOut(const std::string& authorization);

    // The operator of the request's bearer token, in one lookup of the session store (on
    // PostgreSQL one round trip); HttpError 401 without a live one. A session opened with a
    // password ends once that password is changed or the user or their organisation is
    // disabled or deleted, or the workbench right is taken away.
    auth::Operator requireOperator(const std::string& authorization);

    // A session for the user with that code, bound to the account as a signed-in one is,
    // without a password (the embedding host signs its own operator in). Nothing when there
    // is no such user who may act; HttpError 403 without the workbench right.
    std::optional<std::pair<std::string, auth::Operator>> openLocally(const std::string& userCode);

private:
    // The user who may act with that code, their password hash (empty: none set), and
    // whether they hold the workbench right.
    struct Account {
        std::optional<auth::Operator> user;
        std::string hash;
        bool workbench = false;
    };
    Account findAccount(const std::string& userCode);
    struct Verified {
        auth::Operator user;
        std::string credential; // the password hash it was checked against
    };
    std::optional<Verified> checkCredentials(const std::string& userCode,
                                             const std::string& password);
    bool credentialHolds(const auth::SessionStore::Live& live);

    // Runs work on a kept reading connection; one that failed is not kept.
    template <class Work> auto withReader(Work work)
    {
        db::Connection connection = takeReader();
        auto result = work(connection);
        giveBack(std::move(connection));
        return result;
    }
    db::Connection takeReader();
    void giveBack(db::Connection connection);

    std::mutex readersMutex_;
    std::vector<db::Connection> readers_;
    std::string dbFile_;
    auth::SessionStore& sessions_;
    auth::SignInGuard& guard_;
    const RequestParser& parser_;
};

// The token of an "Authorization: Bearer TOKEN" header value; empty when it is not one.
std::string bearerToken(const std::string& authorization);

} // namespace travo::http
