#pragma once

#include "server/auth/Operator.h"
#include "server/business/BusinessRegistry.h"
#include "server/db/Connection.h"
#include "server/db/WriterPool.h"

#include <cstddef>

namespace travo::http {

// Runs business methods on the writer connections, each post in its own transaction: on a
// SQLite file one at a time, so that concurrent posts queue instead of meeting a busy
// database; on PostgreSQL up to `writers` at once.
class BusinessServlet {
public:
    BusinessServlet(db::Connection writer, const business::BusinessRegistry& registry,
                    std::size_t writers = 1)
        : writers_(std::move(writer), writers), registry_(registry)
    {
    }

    // Runs the post for the signed-in operator. Throws HttpError 404 for an unknown class or
    // method, AttributionError before anything runs when a row names someone else; the
    // handler's errors pass on after the transaction was rolled back.
    business::ParamRows call(const std::string& className, const std::string& methodName,
                             const business::ParamRows& params, const auth::Operator* user);

private:
    db::WriterPool writers_;
    const business::BusinessRegistry& registry_;
};

} // namespace travo::http
