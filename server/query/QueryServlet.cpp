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
#include <optional>

namespace travo::query {

namespace {

struct PageWindow {
    std::int64_t first = 0; // index of the first row to decode
    std::int64_t count = 0; // rows to decode, -1 for all
};

// Page 3 of size 50 gives first 100 and count 50. The size of an unpaged result is unknown here,
// so its row limit is left to ResultReader, which refuses it while stepping.
PageWindow pageWindow(const QueryRequest& request, const QueryLimits& limits)
{
    if (request.pageNum == 0 && request.pageSize == 0)
        return {0, -1};
    if (request.pageNum < 1 || request.pageSize < 1)
        throw QueryRequestError(
            "pageNum and pageSize must both be 0 (all rows) or both be 1 or more");
    // Tested after the sign, since a negative size would become a huge unsigned number in this
    // cast.
    if (static_cast<std::size_t>(request.pageSize) > limits.maxRows)
        throw QueryRequestError("pageSize " + std::to_string(request.pageSize)
                                + " exceeds the limit of " + std::to_string(limits.maxRows)
                                + " rows per answer");
    // Widened before multiplying, as the product of two ints may not fit an int.
    return {(static_cast<std::int64_t>(request.pageNum) - 1) * request.pageSize, request.pageSize};
}

sql::Translation translate(ReadOnlyConnection& connection, const std::string& oracleSql, bool paged)
{
    SchemaCatalog catalog(connection);
    try {
        sql::Translation translation = sql::translateToSqlite(oracleSql, catalog, paged);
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
    if (connection.vetted(sqliteSql))
        return db::Statement(connection.connection(), sqliteSql);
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
    connection.markVetted(sqliteSql); // its next run takes a kept statement
    return statement;
}

std::int64_t countRows(ReadOnlyConnection& connection, const std::string& countSql)
{
    db::Statement counting = prepareReading(connection, countSql);
    counting.step();
    return counting.integer(0);
}

// A page that is not full, unless it lies past the end, ends the statement's rows: their
// number is then known without counting them.
bool pageTellsTotal(std::int64_t first, std::int64_t count, std::int64_t stepped)
{
    return stepped < count && (stepped > 0 || first == 0);
}

// The engine's words for its length limits, put in the terms of the statement.
std::string describeStepError(const db::DbError& error)
{
    const std::string message = error.what();
    if (message.find("pattern too complex") != std::string::npos)
        return "a LIKE pattern may be at most " + std::to_string(kMaxLikePatternBytes)
               + " bytes long";
    if (error.sqliteCode() == SQLITE_TOOBIG)
        return "a value of the statement would be longer than "
               + std::to_string(kMaxValueBytes >> 20) + " MiB";
    return message;
}

// Runs work on the connection under the request's deadline, stoppable by its operator, with
// the engine's failures put as the servlet words them.
template <typename Work>
std::string readGuarded(ReadOnlyConnection& connection, const QueryLimits& limits, Work work)
{
    connection.startDeadline(limits.statementTimeout);
    sqlite3* handle = connection.connection().handle();
    try {
        const StatementCancel::Hook stoppable([handle] { sqlite3_interrupt(handle); });
        std::string text = work();
        connection.clearDeadline();
        return text;
    } catch (const db::DbError& error) {
        connection.clearDeadline();
        if (StatementCancel::cancelledOnThisThread())
            throw QueryError(kStatementCancelled);
        if (connection.interruptedByDeadline())
            throw QueryError("statement stopped: it ran longer than "
                             + std::to_string(limits.statementTimeout.count()) + " ms");
        if (db::isOutage(error))
            throw DatabaseUnavailable(error.what());
        throw QueryError(describeStepError(error));
    }
}

// A statement read part by part on a connection of its own. The count's statement holds the
// read transaction until the rows' statement has stepped, which then holds it to the end:
// every part comes from the snapshot the count saw, and no part reads the rows before it.
class SqliteHeldReading : public HeldReading {
public:
    SqliteHeldReading(const std::string& path, const std::string& oracleSql,
                      const QueryLimits& limits)
        : connection_(path), limits_(limits)
    {
        readGuarded(connection_, limits_, [&] {
            translation_ = translate(connection_, oracleSql, true);
            counting_.emplace(prepareReading(connection_, translation_.countSql));
            counting_->step();
            total_ = counting_->integer(0);
            rows_.emplace(prepareReading(connection_, translation_.sql));
            return std::string();
        });
    }

    std::string next(std::int64_t count) override
    {
        return readGuarded(connection_, limits_, [&] {
            if (!reader_)
                reader_.emplace(*rows_, translation_.columnLabels, limits_.maxRows,
                                [this] { connection_.checkDeadline(); });
            AnswerWriter writer(limits_.maxAnswerBytes);
            const std::int64_t read = reader_->readPart(writer, count);
            counting_.reset(); // the rows' statement holds the snapshot now
            done_ += read;
            finished_ = reader_->ended() || done_ >= total_;
            return writer.finish(reader_->columns(), total_, reader_->numbersAsText());
        });
    }

    bool finished() const override { return finished_; }

private:
    ReadOnlyConnection connection_;
    QueryLimits limits_;
    sql::Translation translation_;
    std::optional<db::Statement> counting_;
    std::optional<db::Statement> rows_;
    std::optional<ResultReader> reader_;
    std::int64_t total_ = 0;
    std::int64_t done_ = 0;
    bool finished_ = false;
};

} // namespace

QueryServlet::QueryServlet(std::string dbFile, QueryLimits limits, std::vector<std::string> readDbs)
    : pool_(dbFile), limits_(limits)
{
    if (!readDbs.empty() && db::pg::isPostgresUri(dbFile))
        routing_ = std::make_unique<ReadRouting>(dbFile, readDbs, limits, ReadRouting::Settings{});
    if (db::pg::isPostgresUri(dbFile))
        postgres_ = std::make_unique<PostgresQueryServlet>(std::move(dbFile), limits);
}

// Defined here because the header only declares PostgresQueryServlet, and unique_ptr needs the
// whole type to delete it.
QueryServlet::~QueryServlet() = default;

std::string QueryServlet::run(const QueryRequest& request)
{
    PageWindow window = pageWindow(request, limits_);
    if (request.cursor)
        return readHeld(request);
    if (routing_)
        return routing_->answer(request.sql, window.first, window.count);
    if (postgres_)
        return postgres_->answer(request.sql, window.first, window.count);
    auto lease = pool_.acquire();
    ReadOnlyConnection& connection = *lease;
    return readGuarded(connection, limits_,
                       [&] { return answer(connection, request.sql, window.first, window.count); });
}

std::string QueryServlet::readHeld(const QueryRequest& request)
{
    const std::string& id = *request.cursor;
    if (request.pageNum == 0) {
        if (id.empty())
            throw QueryRequestError("a cursor is opened with page 1 and a page size");
        held_.close(id, request.owner);
        return R"({"rows":[],"columns":[],"total":0})";
    }
    if (!id.empty())
        return held_.next(id, request.owner, request.sql, request.pageNum, request.pageSize);
    if (request.pageNum != 1)
        throw QueryRequestError("a cursor is opened with page 1");
    return held_.open(
        request.sql, request.owner, request.pageSize, [&]() -> std::unique_ptr<HeldReading> {
            if (postgres_)
                return postgres_->holdReading(request.sql);
            return std::make_unique<SqliteHeldReading>(pool_.path(), request.sql, limits_);
        });
}

std::string QueryServlet::answer(ReadOnlyConnection& connection, const std::string& oracleSql,
                                 std::int64_t first, std::int64_t count)
{
    const bool paged = count >= 0;
    sql::Translation translation = translations_.get(
        oracleSql, paged, [&] { return translate(connection, oracleSql, paged); });
    // A page reads only its own rows and counts the rest apart: the count without ORDER BY or
    // the select list, the page letting SQLite keep just the first rows in order. The limits
    // stay literal: SQLite plans a small constant LIMIT differently (walking an index).
    const std::string pageSql = paged ? translation.sql + " LIMIT " + std::to_string(count)
                                            + " OFFSET " + std::to_string(first)
                                      : translation.sql;
    db::Statement statement = prepareReading(connection, pageSql);
    ResultReader reader(statement, translation.columnLabels, limits_.maxRows,
                        [&connection] { connection.checkDeadline(); });
    AnswerWriter writer(limits_.maxAnswerBytes);
    const std::int64_t stepped = reader.read(writer, count);
    std::int64_t total = stepped;
    if (paged)
        total = pageTellsTotal(first, count, stepped) ? first + stepped
                                                      : countRows(connection, translation.countSql);
    return writer.finish(reader.columns(), total, reader.numbersAsText());
}

} // namespace travo::query
