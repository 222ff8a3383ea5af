#include "server/query/QueryServlet.h"

#include "server/db/pg/PgConnection.h"
#include "server/query/PostgresQueryServlet.h"
#include "server/query/QueryError.h"
#include "server/query/ReadRouting.h"
#include "server/query/ResultReader.h"
#include "server/query/SchemaCatalog.h"
#include "server/query/StatementCancel.h"
#include "server/sql/Translator.h"

#include <sqlite3.h>

#include <cctype>

namespace travo::query {

namespace {

struct PageWindow {
    std::int64_t first = 0; // index of the first row to decode
    std::int64_t count = 0; // rows to decode, -1 for all
};

PageWindow pageWindow(const QueryRequest& request, const QueryLimits& limits)
{
    if (request.pageNum == 0 && request.pageSize == 0)
        return {0, -1};
    if (request.pageNum < 1 || request.pageSize < 1)
        throw QueryRequestError(
            "pageNum and pageSize must both be 0 (all rows) or both be 1 or more");
    if (static_cast<std::size_t>(request.pageSize) > limits.maxRows)
        throw QueryRequestError("pageSize " + std::to_string(request.pageSize)
                                + " exceeds the limit of " + std::to_string(limits.maxRows)
                                + " rows per answer");
    return {(static_cast<std::int64_t>(request.pageNum) - 1) * request.pageSize, request.pageSize};
}

sql::Translation translate(ReadOnlyConnection& connection, const std::string& oracleSql)
{
    SchemaCatalog catalog(connection);
    try {
        sql::Translation translation = sql::translateToSqlite(oracleSql, catalog);
        connection.checkDeadline();
        return translation;
    } catch (const sql::SqlError& error) {
        throw QueryError("SQL error at position " + std::to_string(error.position() + 1) + ": "
                         + error.what());
    }
}

// SQLite's wording for a name no table in scope has, put as the translator says it.
std::string describePrepareError(const std::string& message)
{
    static const std::string unknownColumn = "no such column: ";
    if (message.rfind(unknownColumn, 0) == 0)
        return "unknown column " + message.substr(unknownColumn.size());
    return message;
}

db::Statement prepareReading(ReadOnlyConnection& connection, const std::string& sqliteSql)
{
    sqlite3* db = connection.connection().handle();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc =
        sqlite3_prepare_v2(db, sqliteSql.c_str(), static_cast<int>(sqliteSql.size()), &raw, &tail);
    if (rc != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(raw);
        if (rc == SQLITE_AUTH || message.find("not authorized") != std::string::npos)
            throw QueryError("statement refused, only reading is allowed: " + message);
        throw QueryError(describePrepareError(message));
    }
    db::Statement statement(raw, db);
    if (!raw)
        throw QueryError("statement refused: the text holds no statement");
    for (; tail && *tail; ++tail) {
        if (!isspace(static_cast<unsigned char>(*tail)) && *tail != ';')
            throw QueryError("statement refused: only one statement may be sent");
    }
    if (!sqlite3_stmt_readonly(raw))
        throw QueryError("statement refused: only reading statements may run here");
    return statement;
}

// The engine's words for its length limits, put in the terms of the statement.
std::string describeStepError(const db::DbError& error)
{
    const std::string message = error.what();
    if (message.find("pattern too complex") != std::string::npos)
        return "a LIKE pattern may be at most " + std::to_string(kMaxLikePatternBytes)
               + " bytes long";
    if (error.code() == SQLITE_TOOBIG)
        return "a value of the statement would be longer than "
               + std::to_string(kMaxValueBytes >> 20) + " MiB";
    return message;
}

} // namespace

QueryServlet::QueryServlet(std::string dbFile, QueryLimits limits,
                           std::vector<std::string> readDbs)
    : pool_(dbFile), limits_(limits)
{
    if (!readDbs.empty() && db::pg::isPostgresUri(dbFile))
        routing_ = std::make_unique<ReadRouting>(dbFile, readDbs, limits, ReadRouting::Settings{});
    if (db::pg::isPostgresUri(dbFile))
        postgres_ = std::make_unique<PostgresQueryServlet>(std::move(dbFile), limits);
}

QueryServlet::~QueryServlet() = default;

std::string QueryServlet::run(const QueryRequest& request)
{
    PageWindow window = pageWindow(request, limits_);
    if (routing_)
        return routing_->answer(request.sql, window.first, window.count);
    if (postgres_)
        return postgres_->answer(request.sql, window.first, window.count);
    auto lease = pool_.acquire();
    ReadOnlyConnection& connection = *lease;
    connection.startDeadline(limits_.statementTimeout);
    sqlite3* handle = connection.connection().handle();
    try {
        const StatementCancel::Hook stoppable([handle] { sqlite3_interrupt(handle); });
        std::string text = answer(connection, request.sql, window.first, window.count);
        connection.clearDeadline();
        return text;
    } catch (const db::DbError& error) {
        if (StatementCancel::cancelledOnThisThread())
            throw QueryError(kStatementCancelled);
        if (connection.interruptedByDeadline())
            throw QueryError("statement stopped: it ran longer than "
                             + std::to_string(limits_.statementTimeout.count()) + " ms");
        throw QueryError(describeStepError(error));
    }
}

std::string QueryServlet::answer(ReadOnlyConnection& connection, const std::string& oracleSql,
                                 std::int64_t first, std::int64_t count)
{
    sql::Translation translation = translate(connection, oracleSql);
    // A page reads only its own rows and counts the rest apart: the count without ORDER BY or
    // the select list, the page letting SQLite keep just the first rows in order.
    const bool paged = count >= 0;
    const std::string pageSql = paged ? translation.sql + " LIMIT " + std::to_string(count)
                                            + " OFFSET " + std::to_string(first)
                                      : translation.sql;
    db::Statement statement = prepareReading(connection, pageSql);
    ResultReader reader(statement, translation.columnLabels, limits_.maxRows,
                        [&connection] { connection.checkDeadline(); });
    std::int64_t total = 0;
    if (paged) {
        db::Statement counting = prepareReading(connection, translation.countSql);
        counting.step();
        total = counting.integer(0);
    }
    AnswerWriter writer(limits_.maxAnswerBytes);
    std::int64_t stepped = reader.read(writer, count);
    return writer.finish(reader.columns(), paged ? total : stepped, reader.numbersAsText());
}

} // namespace travo::query
