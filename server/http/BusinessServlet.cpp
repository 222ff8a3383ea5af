#include "server/http/BusinessServlet.h"

#include "server/business/ActingUser.h"
#include "server/db/SerializationRetry.h"
#include "server/http/HttpError.h"

namespace travo::http {

namespace {

constexpr const char* kStillContended =
    "其他操作一直在修改同样的数据，这次保存没有完成，请稍后重试。";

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
    const auto attempt = [&] {
        db::Transaction transaction(writer);
        business::ParamRows results = (*handler)(writer, params);
        transaction.commit();
        return results;
    };
    // On PostgreSQL another post or server may write the same rows at once; SERIALIZABLE fails
    // one of the two, which is run again from the start after a short random wait. SQLite's
    // single writer never fails that way.
    try {
        return db::retrySerializationFailures(attempt);
    } catch (const db::DbError& error) {
        if (db::isSerializationFailure(error))
            throw HttpError(503, kStillContended);
        throw;
    }
}

} // namespace travo::http
