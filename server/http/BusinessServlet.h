#pragma once

#include "server/auth/Operator.h"
#include "server/business/BusinessRegistry.h"
#include "server/db/Connection.h"

#include <mutex>

namespace travo::http {

// Runs business methods one at a time on the one writable connection, each post in its own
// transaction, so that concurrent posts queue instead of meeting a busy database.
class BusinessServlet {
public:
    BusinessServlet(db::Connection writer, const business::BusinessRegistry& registry)
        : writer_(std::move(writer)), registry_(registry)
    {
    }

    // Runs the post for the signed-in operator. Throws HttpError 404 for an unknown class or
    // method, AttributionError before anything runs when a row names someone else; the
    // handler's errors pass on after the transaction was rolled back.
    business::ParamRows call(const std::string& className, const std::string& methodName,
                             const business::ParamRows& params, const auth::Operator* user);

private:
    db::Connection writer_;
    const business::BusinessRegistry& registry_;
    std::mutex mutex_;
};

} // namespace travo::http
