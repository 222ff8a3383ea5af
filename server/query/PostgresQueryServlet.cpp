#include "server/query/PostgresQueryServlet.h"

#include "server/db/pg/PgConnection.h"
#include "server/db/pg/PgDatabase.h"
#include "server/query/AnswerWriter.h"
#include "server/query/DeadlineWatchdog.h"
#include "server/query/HeldReadings.h"
#include "server/query/QueryError.h"
#include "server/query/QueryResult.h"
#include "server/query/ReadOnlyConnection.h"
#include "server/query/ReadableTables.h"
#include "server/query/StatementCancel.h"
#include "server/sql/Tokenizer.h"
#include "server/sql/Translator.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace travo::query {

namespace {

// PostgreSQL's type oids (pg_type.h) of the answers' columns.
constexpr Oid kInt2 = 21, kInt4 = 23, kInt8 = 20, kNumeric = 1700, kFloat4 = 700, kFloat8 = 701;

// Folds ASCII letters only, so the result does not depend on the locale and the bytes of other
// characters stay as they are.
std::string upper(std::string text)
{
    for (char& c : text)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return text;
}

// Table names go to PostgreSQL in lower case and in quotes; column names come back through upper.
std::string lower(std::string text)
{
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return text;
}

// Frees a PGresult however the reading ends.
struct Result {
    explicit Result(PGresult* result) : get(result) { }
    ~Result() { PQclear(get); }
    // A second owner would clear the same result twice.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get;
};

std::string normalisedDateTime(std::string text)
{
    // 2024-03-01 becomes 2024-03-01 00:00:00; text of another shape is passed on unchanged.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        text += " 00:00:00";
    return text;
}

// A numeric value as SQLite would hold it. A stored one, as its NUMERIC affinity keeps it:
// whole numbers as integers. A computed one with a fraction part (25.0) came from a REAL
// operand, whose results SQLite keeps REAL.
bool wholeNumber(const char* text, bool stored, std::int64_t* value)
{
    const char* dot = std::strchr(text, '.');
    // The letters catch exponents as well as NaN and Infinity. A computed 25.0 stops here, a
    // stored 25.00 goes on.
    if (std::strpbrk(text, "eEnN") || (dot && !stored))
        return false;
    // Only zeros may follow the point: a stored 25.00 is the integer 25, a stored 25.5 is not
    // whole.
    if (dot) {
        for (const char* p = dot + 1; *p; ++p) {
            if (*p != '0')
                return false;
        }
    }
    char* end = nullptr;
    errno = 0;
    long long whole = std::strtoll(text, &end, 10);
    // strtoll stops at the point or at the end of the text. A number beyond 64 bits sets errno and
    // is reported as not whole, so the caller writes it as a real.
    if (errno != 0 || (end != dot && *end != '\0'))
        return false;
    *value = whole;
    return true;
}

// SQLite refuses LIKE patterns past its limit; PostgreSQL has none, so a constant one is
// refused here with SQLite's words.
void checkLikePatterns(const std::string& oracleSql)
{
    std::vector<sql::Token> tokens;
    try {
        tokens = sql::tokenize(oracleSql);
    } catch (const sql::SqlError&) {
        return; // the translator says what is wrong
    }
    // Only a string literal standing directly after LIKE is measured. Writing i + 1 on the left
    // keeps an empty token list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const sql::Token& word = tokens[i];
        const sql::Token& pattern = tokens[i + 1];
        if (word.kind != sql::TokenKind::Word || upper(std::string(word.text)) != "LIKE"
            || pattern.kind != sql::TokenKind::String)
            continue;
        // The value between the quotes, a doubled quote counting once.
        std::size_t bytes = pattern.text.size() - 2;
        // 'it''s' has seven characters: five without the outer quotes, four once the doubled quote
        // counts as one. The bound keeps the closing quote out of a pair.
        for (std::size_t at = pattern.text.find("''", 1);
             at != std::string_view::npos && at + 1 < pattern.text.size() - 1;
             at = pattern.text.find("''", at + 2))
            --bytes;
        if (bytes > std::size_t(kMaxLikePatternBytes))
            throw QueryError("a LIKE pattern may be at most " + std::to_string(kMaxLikePatternBytes)
                             + " bytes long");
    }
}

// PostgreSQL's words for a name no table in scope has, put as the translator and SQLite's
// reader say it: column "key" does not exist -> unknown column KEY.
std::string describeError(const std::string& message)
{
    static const std::string start = "column ";
    static const std::string end = " does not exist";
    // A message of another form is returned unchanged. The length test requires a name between the
    // two parts and keeps the position for compare from wrapping.
    if (message.rfind(start, 0) != 0 || message.size() <= start.size() + end.size()
        || message.compare(message.size() - end.size(), end.size(), end) != 0)
        return message;
    std::string name = message.substr(start.size(), message.size() - start.size() - end.size());
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    return "unknown column " + upper(name);
}

// Cancels whatever the connection is running once the request's deadline has passed:
// statement_timeout bounds each statement, this the count and the page together, and it
// stops a statement the timeout did not. One watchdog thread serves every request.
class DeadlineCancel {
public:
    DeadlineCancel(PGconn* connection, std::chrono::milliseconds deadline)
        : cancel_(PQgetCancel(connection)), armed_(std::in_place, deadline, [this] {
              char error[256];
              if (cancel_)
                  PQcancel(cancel_, error, sizeof error); // the statement then fails as cancelled
          })
    {
    }
    ~DeadlineCancel()
    {
        armed_.reset(); // no cancel can be under way once it is gone
        if (cancel_)
            PQfreeCancel(cancel_);
    }
    DeadlineCancel(const DeadlineCancel&) = delete;
    DeadlineCancel& operator=(const DeadlineCancel&) = delete;

private:
    PGcancel* cancel_;
    std::optional<ArmedDeadline> armed_;
};

// Plans a reading connection keeps, by statement text.
constexpr std::size_t kMaxKeptPlans = 256;
// "cached plan must not change result type": a kept plan outlived its table's columns.
constexpr const char* kPlanOutdated = "0A000";

// Lets the session's operator stop what the connection runs (DELETE /session/running).
class OperatorCancel {
public:
    explicit OperatorCancel(PGconn* connection)
        : cancel_(PQgetCancel(connection)), hook_(std::in_place, [this] {
              char error[256];
              if (cancel_)
                  PQcancel(cancel_, error, sizeof error);
          })
    {
    }
    ~OperatorCancel()
    {
        hook_.reset(); // no interrupt can be under way once it is gone
        if (cancel_)
            PQfreeCancel(cancel_);
    }
    OperatorCancel(const OperatorCancel&) = delete;
    OperatorCancel& operator=(const OperatorCancel&) = delete;

private:
    PGcancel* cancel_;
    std::optional<StatementCancel::Hook> hook_;
};

// Takes the type's name from the catalog. Types not listed here, among them dates under other
// names, go out as strings.
ColumnType declaredType(const std::string& typeName)
{
    if (typeName == "datetime")
        return ColumnType::Datetime;
    if (typeName == "int2" || typeName == "int4" || typeName == "int8")
        return ColumnType::Integer;
    if (typeName == "numeric" || typeName == "float4" || typeName == "float8")
        return ColumnType::Number;
    return ColumnType::String;
}

// Runs work, putting the engine's failures as the servlet words them.
template <typename Work> auto asQueryError(const QueryLimits& limits, Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const db::DbError& error) {
        if (StatementCancel::cancelledOnThisThread())
            throw QueryError(kStatementCancelled);
        if (error.kind() == db::DbErrorKind::Interrupted) // statement_timeout
            throw QueryError("statement stopped: it ran longer than "
                             + std::to_string(limits.statementTimeout.count()) + " ms");
        if (db::isOutage(error))
            throw DatabaseUnavailable(error.what());
        if (std::strstr(error.what(), "permission denied"))
            throw QueryError(std::string("statement refused, only reading is allowed: ")
                             + error.what());
        throw QueryError(describeError(error.what()));
    }
}

} // namespace

// One reading connection with what it has learnt of the schema.
class PostgresReader : public sql::Catalog {
public:
    explicit PostgresReader(const std::string& uri)
        : connection_(db::pg::openQueryReader(uri)), pg_(*connection_.postgres())
    {
    }

    std::optional<std::vector<std::string>> columns(
        const std::string& upperTableName) const override;
    std::vector<std::vector<std::string>> uniqueKeys(
        const std::string& upperTableName) const override;
    std::vector<sql::ForeignKey> foreignKeys(const std::string& upperTableName) const override;
    std::optional<sql::ColumnDeclaration> columnDeclaration(
        const std::string& upperTableName, const std::string& upperColumnName) const override;

    std::string answer(const std::string& oracleSql, std::int64_t first, std::int64_t count,
                       const QueryLimits& limits, sql::TranslationCache& translations);

    // Held readings: a READ ONLY snapshot kept open over a cursor of the statement; the
    // statement's rows in that snapshot.
    std::int64_t openCursor(const std::string& oracleSql, const QueryLimits& limits);
    // The next count rows of the cursor; ended when fewer came.
    std::string fetch(std::int64_t count, std::int64_t total, const QueryLimits& limits,
                      bool& ended);

private:
    sql::Translation translate(const std::string& oracleSql, bool paged);
    // Connects again if the connection was lost, and gives a new session (a reset opens one
    // without the last one's settings) the reader's role and defaults.
    void keepSession(const QueryLimits& limits);
    void rollback();
    PGresult* run(const std::string& sql, const std::vector<std::string>& params = {}) const;
    // Each statement's result, all sent in one round trip and run in order until one fails;
    // throws the first failure once every result has come. Each text is prepared on its
    // first run (in the same round trip) and its plan kept for the next.
    std::vector<PGresult*> runTogether(const std::vector<std::string>& statements,
                                       bool replanned = false);
    // The name a text was prepared under; empty when it was not, and no room is left.
    std::string keptName(const std::string& statement, bool& prepare);
    // Type of a column read straight from a table, by the table's oid and column number.
    std::optional<ColumnType> tableColumnType(Oid table, int column);
    void writeAnswer(PGresult* rows, const std::vector<std::string>& labels, AnswerWriter& writer,
                     std::vector<ResultColumn>& columns, std::vector<bool>& asText);

    db::Connection connection_;
    db::pg::PgConnection& pg_;
    mutable std::map<std::string, std::optional<std::vector<std::string>>> columns_;
    mutable std::map<std::string, std::vector<std::vector<std::string>>> keys_;
    mutable std::map<std::string, std::vector<sql::ForeignKey>> references_;
    mutable std::map<std::pair<std::string, std::string>, std::optional<sql::ColumnDeclaration>>
        declarations_;
    std::map<std::pair<Oid, int>, ColumnType> tableColumns_;
    sql::Translation heldLabels_; // the held reading's statement
    int sessionBackend_ = 0; // the server process whose session has the settings
    std::unordered_map<std::string, std::string> keptPlans_; // text → prepared name there
    std::size_t plansPrepared_ = 0;
    std::chrono::milliseconds sessionTimeout_{0};
};

PGresult* PostgresReader::run(const std::string& sql, const std::vector<std::string>& params) const
{
    pg_.ensureConnected();
    // These pointers lead into params, which has to stay alive until PQexecParams returns.
    std::vector<const char*> values;
    for (const std::string& param : params)
        values.push_back(param.c_str());
    // Parameter types are left for the server to infer, and the final 0 asks for text results,
    // which is why the callers parse strings. PQexecParams also accepts just one statement per
    // call.
    PGresult* result = PQexecParams(pg_.handle(), sql.c_str(), int(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0);
    pg_.check(result, "query");
    return result;
}

std::string PostgresReader::keptName(const std::string& statement, bool& prepare)
{
    prepare = false;
    auto known = keptPlans_.find(statement);
    if (known != keptPlans_.end())
        return known->second;
    // Page texts differ by their limits: past a bound, new texts are planned each time.
    if (keptPlans_.size() >= kMaxKeptPlans)
        return {};
    prepare = true;
    return "travo_read_" + std::to_string(++plansPrepared_);
}

std::vector<PGresult*> PostgresReader::runTogether(const std::vector<std::string>& statements,
                                                   bool replanned)
{
    PGconn* handle = pg_.handle();
    if (!PQenterPipelineMode(handle))
        pg_.check(nullptr, "query");
    struct Sent {
        std::string name; // prepared name, empty for a statement planned once
        bool prepared = false; // sent with its Parse in this round trip
    };
    std::vector<Sent> sent(statements.size());
    bool queued = true;
    for (std::size_t i = 0; i < statements.size() && queued; ++i) {
        sent[i].name = keptName(statements[i], sent[i].prepared);
        const char* name = sent[i].name.c_str();
        if (sent[i].prepared)
            queued = PQsendPrepare(handle, name, statements[i].c_str(), 0, nullptr);
        queued = queued
                 && (sent[i].name.empty()
                         ? PQsendQueryParams(handle, statements[i].c_str(), 0, nullptr, nullptr,
                                             nullptr, nullptr, 0)
                         : PQsendQueryPrepared(handle, name, 0, nullptr, nullptr, nullptr, 0));
    }
    queued = queued && PQpipelineSync(handle);
    // Each command's result ends with a null; the sync point's result comes last.
    auto next = [handle]() -> PGresult* {
        PGresult* result = PQgetResult(handle);
        if (result)
            while (PGresult* extra = PQgetResult(handle))
                PQclear(extra);
        return result;
    };
    std::vector<PGresult*> results(statements.size(), nullptr);
    PGresult* failedPrepare = nullptr;
    for (std::size_t i = 0; queued && i < statements.size(); ++i) {
        if (sent[i].prepared) {
            PGresult* parsed = next();
            if (parsed && PQresultStatus(parsed) == PGRES_COMMAND_OK) {
                keptPlans_.emplace(statements[i], sent[i].name);
                PQclear(parsed);
            } else if (!failedPrepare && parsed
                       && PQresultStatus(parsed) != PGRES_PIPELINE_ABORTED) {
                failedPrepare = parsed;
            } else {
                PQclear(parsed);
            }
        }
        results[i] = next();
    }
    while (PGresult* rest = PQgetResult(handle)) { // the sync point's result
        const bool synced = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
        PQclear(rest);
        if (synced)
            break;
    }
    PQexitPipelineMode(handle);
    PGresult* failed = failedPrepare;
    for (std::size_t i = 0; i < results.size() && !failed; ++i) {
        const ExecStatusType status = results[i] ? PQresultStatus(results[i]) : PGRES_FATAL_ERROR;
        if (status == PGRES_PIPELINE_ABORTED || status == PGRES_COMMAND_OK
            || status == PGRES_TUPLES_OK)
            continue; // aborted: an earlier statement failed
        failed = std::exchange(results[i], nullptr);
    }
    if (!failed)
        return results;
    for (PGresult* result : results)
        PQclear(result);
    // A kept plan that failed may stay broken (a column's type changed): it is planned afresh,
    // at once when that is what failed.
    bool keptPlanRan = false;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        keptPlanRan = keptPlanRan || (!sent[i].name.empty() && !sent[i].prepared);
        if (!sent[i].name.empty() && keptPlans_.erase(statements[i]) > 0)
            PQclear(PQexec(handle, ("DEALLOCATE " + sent[i].name).c_str()));
    }
    const char* state = PQresultErrorField(failed, PG_DIAG_SQLSTATE);
    if (keptPlanRan && !replanned && state && std::string(state) == kPlanOutdated
        && PQstatus(handle) == CONNECTION_OK) {
        PQclear(failed);
        return runTogether(statements, true);
    }
    pg_.check(failed, "query"); // throws, and frees the result
    return {};
}

std::optional<std::vector<std::string>> PostgresReader::columns(
    const std::string& upperTableName) const
{
    // Only the platform's tables: the reader role could read PostgreSQL's catalogs too.
    if (!isReadableTable(upperTableName))
        return std::nullopt;
    auto known = columns_.find(upperTableName);
    if (known != columns_.end())
        return known->second;
    Result names(run("SELECT a.attname FROM pg_attribute a WHERE a.attrelid = to_regclass($1)"
                     " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                     {"\"" + lower(upperTableName) + "\""}));
    std::optional<std::vector<std::string>> found;
    if (PQntuples(names.get) > 0) {
        found.emplace();
        for (int r = 0; r < PQntuples(names.get); ++r)
            found->push_back(upper(PQgetvalue(names.get, r, 0)));
    }
    columns_[upperTableName] = found;
    return found;
}

std::vector<std::vector<std::string>> PostgresReader::uniqueKeys(
    const std::string& upperTableName) const
{
    if (!isReadableTable(upperTableName))
        return {};
    auto known = keys_.find(upperTableName);
    if (known != keys_.end())
        return known->second;
    // The primary key first, then each unique index over plain columns and every row.
    Result parts(run("SELECT i.indexrelid, a.attname FROM pg_index i"
                     " CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord)"
                     " JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum"
                     " WHERE i.indrelid = to_regclass($1) AND i.indisunique"
                     " AND i.indpred IS NULL AND i.indexprs IS NULL"
                     " ORDER BY i.indisprimary DESC, i.indexrelid, k.ord",
                     {"\"" + lower(upperTableName) + "\""}));
    std::vector<std::vector<std::string>> keys;
    std::string current;
    for (int r = 0; r < PQntuples(parts.get); ++r) {
        if (PQgetvalue(parts.get, r, 0) != current)
            keys.emplace_back();
        current = PQgetvalue(parts.get, r, 0);
        keys.back().push_back(upper(PQgetvalue(parts.get, r, 1)));
    }
    keys_[upperTableName] = keys;
    return keys;
}

std::vector<sql::ForeignKey> PostgresReader::foreignKeys(const std::string& upperTableName) const
{
    if (!isReadableTable(upperTableName))
        return {};
    auto known = references_.find(upperTableName);
    if (known != references_.end())
        return known->second;
    // Validated references only: one added NOT VALID has not checked the rows before it.
    Result parts(run("SELECT c.oid, a.attname, p.relname, pa.attname FROM pg_constraint c"
                     " CROSS JOIN LATERAL unnest(c.conkey, c.confkey) WITH ORDINALITY"
                     " AS k(attnum, parentnum, ord)"
                     " JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.attnum"
                     " JOIN pg_attribute pa ON pa.attrelid = c.confrelid"
                     " AND pa.attnum = k.parentnum"
                     " JOIN pg_class p ON p.oid = c.confrelid"
                     " WHERE c.conrelid = to_regclass($1) AND c.contype = 'f' AND c.convalidated"
                     " ORDER BY c.oid, k.ord",
                     {"\"" + lower(upperTableName) + "\""}));
    std::vector<sql::ForeignKey> references;
    std::string current;
    for (int r = 0; r < PQntuples(parts.get); ++r) {
        if (PQgetvalue(parts.get, r, 0) != current)
            references.push_back({{}, upper(PQgetvalue(parts.get, r, 2)), {}});
        current = PQgetvalue(parts.get, r, 0);
        references.back().columns.push_back(upper(PQgetvalue(parts.get, r, 1)));
        references.back().parentColumns.push_back(upper(PQgetvalue(parts.get, r, 3)));
    }
    references_[upperTableName] = references;
    return references;
}

std::optional<sql::ColumnDeclaration> PostgresReader::columnDeclaration(
    const std::string& upperTableName, const std::string& upperColumnName) const
{
    if (!isReadableTable(upperTableName))
        return std::nullopt;
    auto known = declarations_.find({upperTableName, upperColumnName});
    if (known != declarations_.end())
        return known->second;
    Result column(run("SELECT format_type(a.atttypid, a.atttypmod), COALESCE(c.collname, ''),"
                      " a.attnotnull FROM pg_attribute a"
                      " LEFT JOIN pg_collation c ON c.oid = a.attcollation"
                      " WHERE a.attrelid = to_regclass($1) AND a.attname = $2"
                      " AND a.attnum > 0 AND NOT a.attisdropped",
                      {"\"" + lower(upperTableName) + "\"", lower(upperColumnName)}));
    std::optional<sql::ColumnDeclaration> found;
    if (PQntuples(column.get) == 1)
        found = sql::ColumnDeclaration{std::string(PQgetvalue(column.get, 0, 0)) + " COLLATE "
                                           + PQgetvalue(column.get, 0, 1),
                                       PQgetvalue(column.get, 0, 2)[0] == 't'};
    declarations_[{upperTableName, upperColumnName}] = found;
    return found;
}

std::optional<ColumnType> PostgresReader::tableColumnType(Oid table, int column)
{
    // libpq reports no table for a column that is computed; the empty result is how writeAnswer
    // recognises an expression.
    if (table == InvalidOid || column <= 0)
        return std::nullopt;
    auto known = tableColumns_.find({table, column});
    if (known != tableColumns_.end())
        return known->second;
    Result type(run("SELECT t.typname FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
                    " WHERE a.attrelid = $1 AND a.attnum = $2",
                    {std::to_string(table), std::to_string(column)}));
    ColumnType found =
        PQntuples(type.get) > 0 ? declaredType(PQgetvalue(type.get, 0, 0)) : ColumnType::String;
    tableColumns_[{table, column}] = found;
    return found;
}

// Writes each value as soon as it is read, and notes on the way what the expression columns held.
// columns and asText are filled for the later call of finish.
void PostgresReader::writeAnswer(PGresult* rows, const std::vector<std::string>& labels,
                                 AnswerWriter& writer, std::vector<ResultColumn>& columns,
                                 std::vector<bool>& asText)
{
    const int count = PQnfields(rows);
    std::vector<bool> declared;
    for (int c = 0; c < count; ++c) {
        auto type = tableColumnType(PQftable(rows, c), PQftablecol(rows, c));
        declared.push_back(type.has_value());
        // The translator's labels are used only when there is exactly one for each result column;
        // otherwise the server's names are put in upper case.
        std::string name = static_cast<int>(labels.size()) == count ? labels[std::size_t(c)]
                                                                    : upper(PQfname(rows, c));
        // String is only a placeholder for an expression column until the loop at the end settles
        // it.
        columns.push_back({name, type.value_or(ColumnType::String)});
    }
    // What each expression column's values have been, to settle its type as SQLite's
    // reader does: all whole numbers integer, all numbers number, else string.
    std::vector<bool> anyValue(std::size_t(count), false), allIntegers(std::size_t(count), true),
        allNumbers(std::size_t(count), true);
    for (int r = 0; r < PQntuples(rows); ++r) {
        writer.beginRow();
        for (int c = 0; c < count; ++c) {
            const auto i = std::size_t(c);
            // Nulls leave the notes on the column alone, so they do not influence its type.
            if (PQgetisnull(rows, r, c)) {
                writer.addNull();
                continue;
            }
            // Tested before the value is copied into the answer.
            if (PQgetlength(rows, r, c) > kMaxValueBytes)
                throw QueryError("a value of the statement would be longer than "
                                 + std::to_string(kMaxValueBytes >> 20) + " MiB");
            const char* value = PQgetvalue(rows, r, c);
            const Oid type = PQftype(rows, c);
            const bool numericType = type == kInt2 || type == kInt4 || type == kInt8
                                     || type == kNumeric || type == kFloat4 || type == kFloat8;
            // Whether a number in this column may go out as a number. A declared string or
            // datetime column may not; an expression column may for now, since its type is still
            // open.
            const bool numeric = !declared[i] || columns[i].type == ColumnType::Integer
                                 || columns[i].type == ColumnType::Number;
            std::int64_t whole = 0;
            // Floating types are never whole here: a float8 sent as 5 goes out as 5.0.
            const bool isWhole = numericType && type != kFloat4 && type != kFloat8
                                 && wholeNumber(value, declared[i], &whole);
            if (!declared[i]) {
                anyValue[i] = true;
                allIntegers[i] = allIntegers[i] && isWhole;
                allNumbers[i] = allNumbers[i] && numericType;
            }
            // For an expression column that yields 1 and then abc, the 1 is written as a number
            // here and quoted later by finish. A NaN takes the addReal path and becomes null.
            if (numeric && isWhole)
                writer.addInteger(whole);
            else if (numeric && numericType)
                writer.addReal(std::strtod(value, nullptr));
            else if (columns[i].type == ColumnType::Datetime)
                writer.addText(normalisedDateTime(value));
            else
                writer.addText(value);
        }
        writer.endRow();
    }
    asText.assign(std::size_t(count), false);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (declared[c])
            continue;
        // Values 1 and 2 give Integer, 1 and 2.5 give Number, 1 and abc give String. With nothing
        // but nulls both flags are still true, so anyValue has to be asked first.
        columns[c].type = !anyValue[c]     ? ColumnType::String
                          : allIntegers[c] ? ColumnType::Integer
                          : allNumbers[c]  ? ColumnType::Number
                                           : ColumnType::String;
        // Also set when the column held text only; the pass over the rows then finds no numbers in
        // it to change.
        asText[c] = columns[c].type == ColumnType::String && anyValue[c];
    }
}

std::string PostgresReader::answer(const std::string& oracleSql, std::int64_t first,
                                   std::int64_t count, const QueryLimits& limits,
                                   sql::TranslationCache& translations)
{
    const bool paged = count >= 0;
    const sql::Translation translation =
        translations.get(oracleSql, paged, [&] { return translate(oracleSql, paged); });
    // Every row: one more than an answer may hold tells that it is too many.
    const std::string pageSql =
        translation.sql + " LIMIT "
        + (paged ? std::to_string(count) + " OFFSET " + std::to_string(first)
                 : std::to_string(limits.maxRows + 1));
    // The page and its count in one snapshot, as SQLite's one read transaction gives, sent
    // together in one round trip.
    std::int64_t total = 0;
    std::unique_ptr<PGresult, decltype(&PQclear)> rows(nullptr, &PQclear);
    try {
        // Watching only while the statements run, so that a late cancel cannot reach the
        // connection's next request.
        keepSession(limits);
        DeadlineCancel cancel(pg_.handle(),
                              std::max(limits.statementTimeout, std::chrono::milliseconds(1)));
        const OperatorCancel stoppable(pg_.handle());
        // One pipeline is one implicit transaction, repeatable read and read only by the
        // session's defaults: both statements see one snapshot.
        std::vector<std::string> statements;
        if (paged)
            statements.push_back(translation.countSql);
        statements.push_back(pageSql);
        std::vector<PGresult*> results = runTogether(statements);
        if (paged)
            total = std::strtoll(PQgetvalue(results[0], 0, 0), nullptr, 10);
        rows.reset(std::exchange(results.back(), nullptr));
        for (PGresult* result : results)
            PQclear(result);
    } catch (...) {
        rollback();
        throw;
    }
    if (!paged) {
        total = PQntuples(rows.get());
        if (static_cast<std::size_t>(total) > limits.maxRows)
            throw QueryError("the answer would hold more than " + std::to_string(limits.maxRows)
                             + " rows; ask for it page by page");
    }
    AnswerWriter writer(limits.maxAnswerBytes);
    std::vector<ResultColumn> columns;
    std::vector<bool> asText;
    writeAnswer(rows.get(), translation.columnLabels, writer, columns, asText);
    return writer.finish(columns, total, asText);
}

sql::Translation PostgresReader::translate(const std::string& oracleSql, bool paged)
{
    try {
        sql::Translation translation = sql::translateToPostgres(oracleSql, *this, paged);
        checkLikePatterns(oracleSql);
        return translation;
    } catch (const sql::SqlError& error) {
        throw QueryError("SQL error at position " + std::to_string(error.position() + 1) + ": "
                         + error.what());
    }
}

void PostgresReader::keepSession(const QueryLimits& limits)
{
    pg_.ensureConnected();
    const int backend = PQbackendPID(pg_.handle());
    if (backend == sessionBackend_ && limits.statementTimeout == sessionTimeout_)
        return;
    connection_.exec(std::string("SET ROLE ") + db::pg::kReaderRole
                     + "; SET default_transaction_read_only = on;"
                       " SET default_transaction_isolation = 'repeatable read';"
                       " SET application_name = 'travo-server-reader'; SET statement_timeout = "
                     + std::to_string(std::max<long long>(1, limits.statementTimeout.count())));
    if (backend != sessionBackend_)
        keptPlans_.clear(); // they went with the old session
    sessionBackend_ = backend;
    sessionTimeout_ = limits.statementTimeout;
}

void PostgresReader::rollback()
{
    if (PQstatus(pg_.handle()) == CONNECTION_OK
        && PQtransactionStatus(pg_.handle()) != PQTRANS_IDLE)
        PQclear(PQexec(pg_.handle(), "ROLLBACK"));
}

std::int64_t PostgresReader::openCursor(const std::string& oracleSql, const QueryLimits& limits)
{
    heldLabels_ = translate(oracleSql, true);
    try {
        keepSession(limits);
        DeadlineCancel cancel(pg_.handle(),
                              std::max(limits.statementTimeout, std::chrono::milliseconds(1)));
        const OperatorCancel stoppable(pg_.handle());
        PQclear(run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        PQclear(run("SET LOCAL statement_timeout = "
                    + std::to_string(std::max<long long>(1, limits.statementTimeout.count()))));
        Result counted(run(heldLabels_.countSql));
        PQclear(run("DECLARE travo_held NO SCROLL CURSOR FOR " + heldLabels_.sql));
        return std::strtoll(PQgetvalue(counted.get, 0, 0), nullptr, 10);
    } catch (...) {
        rollback();
        throw;
    }
}

std::string PostgresReader::fetch(std::int64_t count, std::int64_t total, const QueryLimits& limits,
                                  bool& ended)
{
    std::unique_ptr<PGresult, decltype(&PQclear)> rows(nullptr, &PQclear);
    {
        DeadlineCancel cancel(pg_.handle(),
                              std::max(limits.statementTimeout, std::chrono::milliseconds(1)));
        const OperatorCancel stoppable(pg_.handle());
        rows.reset(run("FETCH FORWARD " + std::to_string(count) + " FROM travo_held"));
    }
    ended = PQntuples(rows.get()) < count;
    AnswerWriter writer(limits.maxAnswerBytes);
    std::vector<ResultColumn> columns;
    std::vector<bool> asText;
    writeAnswer(rows.get(), heldLabels_.columnLabels, writer, columns, asText);
    return writer.finish(columns, total, asText);
}

// One reading held on a connection of its own, which ends with it (closing ends the
// snapshot too); parts are read until as many rows came as the snapshot counted.
class PostgresHeldReading : public HeldReading {
public:
    PostgresHeldReading(std::unique_ptr<PostgresReader> reader, const std::string& oracleSql,
                        const QueryLimits& limits)
        : reader_(std::move(reader)), limits_(limits)
    {
        total_ = asQueryError(limits_, [&] { return reader_->openCursor(oracleSql, limits_); });
    }

    std::string next(std::int64_t count) override
    {
        return asQueryError(limits_, [&] {
            bool ended = false;
            std::string text = reader_->fetch(count, total_, limits_, ended);
            done_ += count;
            finished_ = ended || done_ >= total_;
            return text;
        });
    }

    bool finished() const override { return finished_; }

private:
    std::unique_ptr<PostgresReader> reader_;
    QueryLimits limits_;
    std::int64_t total_ = 0;
    std::int64_t done_ = 0;
    bool finished_ = false;
};

PostgresQueryServlet::PostgresQueryServlet(std::string uri, QueryLimits limits)
    : uri_(std::move(uri)), limits_(limits)
{
}

// Defined here because destroying the idle readers needs the complete PostgresReader, which the
// header only declares.
PostgresQueryServlet::~PostgresQueryServlet() = default;

std::unique_ptr<PostgresReader> PostgresQueryServlet::acquire()
{
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto reader = std::move(idle_.back());
            idle_.pop_back();
            return reader;
        }
    }
    try {
        return std::make_unique<PostgresReader>(uri_);
    } catch (const db::DbError& error) {
        throw DatabaseUnavailable(error.what());
    }
}

void PostgresQueryServlet::release(std::unique_ptr<PostgresReader> reader)
{
    // Every reader is kept: one is opened only while all kept ones are busy, so they never
    // outnumber the requests that ran at once (the listener's workers bound those), and a
    // load beyond a fixed few would otherwise open and close one per request.
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(reader));
}

std::string PostgresQueryServlet::answer(const std::string& oracleSql, std::int64_t first,
                                         std::int64_t count)
{
    std::unique_ptr<PostgresReader> reader = acquire();
    try {
        std::string text = asQueryError(limits_, [&] {
            try {
                return reader->answer(oracleSql, first, count, limits_, translations_);
            } catch (const db::DbError& error) {
                // A connection that went while idle: reading again on a new one is harmless.
                if (!db::isOutage(error))
                    throw;
                return reader->answer(oracleSql, first, count, limits_, translations_);
            }
        });
        release(std::move(reader));
        return text;
    } catch (...) {
        // A reader whose server went away reconnects when next used; keep it.
        release(std::move(reader));
        throw;
    }
}

std::unique_ptr<HeldReading> PostgresQueryServlet::holdReading(const std::string& oracleSql)
{
    return std::make_unique<PostgresHeldReading>(acquire(), oracleSql, limits_);
}

} // namespace travo::query
