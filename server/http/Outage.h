#pragma once

#include "server/db/Connection.h"
#include "server/http/HttpError.h"
#include "server/query/QueryError.h"

#include <string>

namespace travo::http {

// What the operator reads when the database cannot be reached: the usual 503, in their words.
inline constexpr const char* kDatabaseUnavailable =
    "服务器暂时无法连接数据库，这次操作没有完成，请稍后重试；如仍失败，请联系系统管理员。";

// Runs work; an outage of the database becomes a 503, and a server too busy to hold another
// reading too.
template <typename Work> std::string answerUnlessDown(Work work)
{
    try {
        return work();
    } catch (const query::DatabaseUnavailable&) {
        throw HttpError(503, kDatabaseUnavailable);
    } catch (const query::QueryBusyError& error) {
        throw HttpError(503, error.what());
    } catch (const db::DbError& error) {
        if (db::isOutage(error))
            throw HttpError(503, kDatabaseUnavailable);
        throw;
    }
}

} // namespace travo::http
