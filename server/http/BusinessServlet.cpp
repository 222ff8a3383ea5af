#include "server/http/BusinessServlet.h"

#include "server/business/ActingUser.h"
#include "server/http/HttpError.h"

namespace travo::http {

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
    std::lock_guard lock(mutex_);
    business::ActingUserScope acting(user);
    db::Transaction transaction(writer_);
    business::ParamRows results = (*handler)(writer_, params);
    transaction.commit();
    return results;
}

} // namespace travo::http
