#include "server/http/BusinessServlet.h"

#include "server/http/HttpError.h"

namespace travo::http {

business::ParamRows BusinessServlet::call(const std::string& className,
                                          const std::string& methodName,
                                          const business::ParamRows& params)
{
    const business::BusinessHandler* handler = registry_.find(className, methodName);
    if (!handler) {
        if (!registry_.hasClass(className))
            throw HttpError(404,
                            "unknown business class " + className + " (method " + methodName + ")");
        throw HttpError(404, "unknown business method " + methodName + " of class " + className);
    }
    std::lock_guard lock(mutex_);
    db::Transaction transaction(writer_);
    business::ParamRows results = (*handler)(writer_, params);
    transaction.commit();
    return results;
}

} // namespace travo::http
