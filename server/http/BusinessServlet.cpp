#include "server/http/BusinessServlet.h"

#include "server/business/ActingUser.h"
#include "server/http/HttpError.h"

#include <sqlite3.h>

namespace travo::http {

namespace {

constexpr int kSerializationFailure = SQLITE_BUSY; // how PostgreSQL's 40001 is reported
constexpr int kMaxAttempts = 5;

} // namespace

business::ParamRows BusinessServlet::call(const std::string& className,
                                          const std::string& methodName,
                                          const business::ParamRows& params,
                                          const auth::Operator* user)
{
    const business::BusinessHandler* handler = registry_.find(className, methodName);
    if (!handler) {
        if (!registry_.hasClass(className))
            throw HttpError(404,
                            "unknown business class " + className + " (method " + methodName + ")");
        throw HttpError(404, "unknown business method " + methodName + " of class " + className);
    }
    if (user)
        business::checkAttribution(params, *user);
    const db::WriterPool::Lease lease = writers_.acquire();
    db::Connection& writer = *lease;
    business::ActingUserScope acting(user);
    // On PostgreSQL another post or server may write the same rows at once; SERIALIZABLE fails
    // one of the two, which is run again from the start.
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction transaction(writer);
            business::ParamRows results = (*handler)(writer, params);
            transaction.commit();
            return results;
        } catch (const db::DbError& error) {
            if (!writer.postgres() || error.code() != kSerializationFailure
                || attempt == kMaxAttempts)
                throw;
        }
    }
}

} // namespace travo::http
