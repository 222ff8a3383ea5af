/*
 * Runs SQL on PostgreSQL through libpq, accepting statements written with SQLite's ? parameters.
 * PgConnection owns the session and a cache of prepared statements keyed by the SQL as given.
 * PgStatement takes its name from that cache, collects bound values as text, sends them at the
 * first step and then walks the result held in memory. Failures go through check, which turns the
 * SQLSTATE into a DbErrorKind. Prepared names live only as long as their session, so a reconnect
 * empties the cache.
 */
#include "server/db/pg/PgConnection.h"

#include "server/db/Connection.h"
#include "server/db/pg/PgBulkLoad.h"
#include "server/db/pg/PgFieldChanges.h"

#include <libpq-fe.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace travo::db::pg {

namespace {

constexpr Oid kNumericOid = 1700; // pg_type.h
constexpr std::size_t kMaxPrepared = 1000;

DbErrorKind kindFor(const char* sqlState)
{
    if (!sqlState)
        return DbErrorKind::Outage; // no answer from the server at all
    // The first two characters of a SQLSTATE are its class, so 23505 (a duplicate key) and 23503
    // (a missing referenced row) both land here.
    if (std::strncmp(sqlState, "23", 2) == 0)
        return DbErrorKind::Constraint;
    if (std::strcmp(sqlState, "40001") == 0 || std::strcmp(sqlState, "40P01") == 0)
        return DbErrorKind::Serialization; // and deadlocks: both may simply run again
    if (std::strcmp(sqlState, "55P03") == 0)
        return DbErrorKind::Busy; // lock_not_available
    if (std::strcmp(sqlState, "57014") == 0)
        return DbErrorKind::Interrupted; // statement_timeout or a cancel
    // The third character matters: 57P01 (the server is shutting down) is an outage, while 57014
    // above is only a cancelled statement.
    if (std::strncmp(sqlState, "08", 2) == 0 || std::strncmp(sqlState, "57P", 3) == 0)
        return DbErrorKind::Outage;
    return DbErrorKind::Other;
}

std::string trimmed(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

} // namespace

bool isPostgresUri(const std::string& target)
{
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

// Rewrites ? and ?N as $N, by SQLite's rule that a bare ? takes the number after the highest one
// so far: "a = ?2 AND b = ?" becomes "a = $2 AND b = $3". Quoted text and -- comments are copied
// unchanged, so a question mark in them is no parameter.
std::string numberedParameters(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int highest = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        // A doubled quote needs no case of its own: 'it''s' is copied as two quoted pieces, one
        // after the other.
        if (c == '\'' || c == '"') {
            std::size_t end = sql.find(c, i + 1);
            end = end == std::string_view::npos ? sql.size() - 1 : end;
            out.append(sql.substr(i, end - i + 1));
            i = end;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            std::size_t end = sql.find('\n', i);
            end = end == std::string_view::npos ? sql.size() - 1 : end;
            out.append(sql.substr(i, end - i + 1));
            i = end;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        int number = 0;
        std::size_t j = i + 1;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
            number = number * 10 + (sql[j++] - '0');
        if (j == i + 1)
            number = highest + 1;
        highest = std::max(highest, number);
        out += '$' + std::to_string(number);
        i = j - 1;
    }
    return out;
}

PgConnection::PgConnection(const std::string& uri) : uri_(uri)
{
    // Named in pg_stat_activity and the server's log, unless the URI names it otherwise.
    const char* const keywords[] = {"dbname", "fallback_application_name", nullptr};
    const char* const values[] = {uri.c_str(), "travo-server", nullptr};
    // The final 1 lets libpq expand dbname as a connection string; without it the whole URI would
    // be taken for a database name.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string message = trimmed(PQerrorMessage(conn_));
        // The destructor does not run when a constructor throws, so the handle is freed here,
        // after its message was copied.
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError(DbErrorKind::Outage, "cannot connect to PostgreSQL: " + message);
    }
    exec("SET client_min_messages = warning");
}

PgConnection::~PgConnection()
{
    if (conn_)
        PQfinish(conn_);
}

std::string PgConnection::lastError() const { return trimmed(PQerrorMessage(conn_)); }

PgConnection::Prepared PgConnection::prepared(const std::string& sql)
{
    auto known = prepared_.find(sql);
    if (known != prepared_.end())
        return known->second;
    // Statements built with varying lists could pile up; start over past a bound.
    if (prepared_.size() >= kMaxPrepared && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
        exec("DEALLOCATE ALL");
        prepared_.clear();
    }
    Prepared statement;
    // The counter goes on when the cache is emptied, so a new statement never meets an old name.
    statement.name = "travo_" + std::to_string(++statements_);
    const std::string text = numberedParameters(sql);
    check(PQprepare(conn_, statement.name.c_str(), text.c_str(), 0, nullptr), "prepare");
    PGresult* description = PQdescribePrepared(conn_, statement.name.c_str());
    check(description, "describe");
    statement.parameters = PQnparams(description);
    statement.columns = PQnfields(description);
    PQclear(description);
    prepared_.emplace(sql, statement);
    return statement;
}

// PQstatus tells only what libpq has already noticed and sends nothing, so a connection that died
// while idle still passes here and fails at its next statement.
void PgConnection::ensureConnected()
{
    if (PQstatus(conn_) == CONNECTION_OK)
        return;
    PQreset(conn_);
    prepared_.clear(); // they went with the old session
    if (PQstatus(conn_) != CONNECTION_OK)
        throw DbError(DbErrorKind::Outage,
                      "the PostgreSQL server cannot be reached: " + lastError());
    // The new session starts with default settings, so the one from the constructor is made again.
    PQclear(PQexec(conn_, "SET client_min_messages = warning"));
}

// On success the result stays the caller's to clear; on failure it is cleared here before the
// throw. A null result counts as a failure.
void PgConnection::check(pg_result* result, const std::string& what)
{
    ExecStatusType status = PQresultStatus(result);
    if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
        return;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // PostgreSQL's own sentence, without its "ERROR:" and the statement it quotes.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = trimmed(primary  ? primary
                                  : result ? PQresultErrorMessage(result)
                                           : PQerrorMessage(conn_));
    if (message.empty())
        message = lastError();
    DbErrorKind kind = kindFor(state);
    // Copied, because state points into the result that is cleared below.
    std::string sqlState = state ? state : "";
    if (message.empty())
        message = what + " failed";
    if (PQstatus(conn_) != CONNECTION_OK) {
        kind = DbErrorKind::Outage;
        message = "the connection to PostgreSQL was lost: " + message;
    }
    PQclear(result);
    throw DbError(kind, message, std::move(sqlState));
}

// Leaves the affected row count in changes_, or 0 for commands that report none, such as SET.
void PgConnection::exec(const std::string& sql)
{
    ensureConnected();
    PGresult* result = PQexec(conn_, sql.c_str());
    check(result, "statement");
    const char* tuples = PQcmdTuples(result);
    changes_ = tuples && *tuples ? std::strtoll(tuples, nullptr, 10) : 0;
    PQclear(result);
}

std::unique_ptr<StatementEngine> PgConnection::prepare(std::string_view sql)
{
    return std::make_unique<PgStatement>(*this, sql);
}

std::function<std::unique_ptr<ConnectionEngine>()> PgConnection::opener() const
{
    // Holds its own copy of the URI, so the function may outlive this connection.
    return [uri = uri_] { return std::make_unique<PgConnection>(uri); };
}

// The pg:: is needed: the bare name would find this member and call itself.
const FieldStaging& PgConnection::fieldStaging() const { return pg::fieldStaging(); }

const BulkLoad& PgConnection::bulkLoad() const { return pg::bulkLoad(); }

// Covers the ordinary tables of the current schema whose owner's rights the current user has.
void PgConnection::analyze()
{
    std::string tables;
    {
        PgStatement own(*this, "SELECT quote_ident(c.relname) FROM pg_class c WHERE c.relkind = 'r'"
                               " AND c.relnamespace = current_schema()::regnamespace"
                               " AND pg_has_role(current_user, c.relowner, 'USAGE')"
                               " ORDER BY c.relname");
        while (own.step())
            tables += (tables.empty() ? "" : ", ") + own.text(0);
    }
    // Without names, ANALYZE would go over the whole database.
    if (!tables.empty())
        exec("ANALYZE " + tables);
}

// Moves the column's sequence to the largest id present: after a row with id 41 the next generated
// id is 42. HAVING leaves an empty table without a result row, so its sequence stays as it is.
void PgConnection::numberPastGivenIds(const std::string& table, const std::string& column)
{
    PgStatement advance(*this, "SELECT setval(pg_get_serial_sequence(?1, ?2), MAX(" + column
                                   + ")) FROM " + table + " HAVING MAX(" + column
                                   + ") IS NOT NULL");
    // The table is read as SQL reads a name; the column is taken as spelt, and stored folded.
    std::string folded = column;
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    advance.bind(1, table);
    advance.bind(2, folded);
    while (advance.step()) { }
}

void PgConnection::begin()
{
    const std::string sql = "BEGIN ISOLATION LEVEL SERIALIZABLE";
    try {
        exec(sql);
    } catch (const DbError& error) {
        // A connection that went while idle is found out by its first statement; nothing has
        // run yet, so the transaction begins on a new one.
        if (!isOutage(error))
            throw;
        // exec now sees the broken connection and resets it first; a second failure reaches the
        // caller.
        exec(sql);
    }
}

void PgConnection::commit()
{
    // PostgreSQL answers the COMMIT of a transaction that a statement failed (its error caught,
    // say while cleaning up) with a rollback and no error: the post would be answered as saved
    // and be lost. It fails as a conflict instead, and is run again.
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR)
        throw DbError(DbErrorKind::Serialization, "the transaction failed before its commit");
    // A serialization conflict may show only here, and check then reports it as Serialization.
    exec("COMMIT");
}

void PgConnection::rollback() { exec("ROLLBACK"); }

PgStatement::PgStatement(PgConnection& connection, std::string_view sql) : connection_(connection)
{
    // Must come before the lookup, since a reconnect empties the cache and a name found earlier
    // would be unknown to the new session.
    connection_.ensureConnected();
    const PgConnection::Prepared statement = connection_.prepared(std::string(sql));
    name_ = statement.name;
    parameters_ = statement.parameters;
    columns_ = statement.columns;
    values_.resize(std::size_t(parameters_));
}

PgStatement::~PgStatement() { PQclear(result_); }

// Indexes count from 1. A parameter left unbound is sent as NULL.
void PgStatement::bind(int index, std::optional<std::string> value)
{
    if (index < 1 || index > parameters_)
        throw DbError(DbErrorKind::Other, "parameter " + std::to_string(index) + " out of range");
    values_[std::size_t(index - 1)] = std::move(value);
}

void PgStatement::bindInteger(int index, std::int64_t value) { bind(index, std::to_string(value)); }

void PgStatement::bindReal(int index, double value)
{
    // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr; // shortest exact text
    bind(index, std::string(text, end));
}

void PgStatement::execute()
{
    std::vector<const char*> values;
    for (const auto& value : values_)
        values.push_back(value ? value->c_str() : nullptr);
    PQclear(result_);
    result_ = PQexecPrepared(connection_.handle(), name_.c_str(), parameters_, values.data(),
                             nullptr, nullptr, 0);
    // check clears a failed result itself, so result_ is null meanwhile; otherwise the destructor
    // would clear it a second time.
    PGresult* answer = result_;
    result_ = nullptr;
    connection_.check(answer, "statement");
    result_ = answer;
    const char* tuples = PQcmdTuples(result_);
    connection_.setChanges(tuples && *tuples ? std::strtoll(tuples, nullptr, 10) : 0);
    executed_ = true;
    row_ = -1;
}

// The first call runs the statement, later ones only move through its rows. Past the last row it
// keeps returning false and does not run again until reset.
bool PgStatement::step()
{
    if (!executed_)
        execute();
    if (row_ + 1 < PQntuples(result_)) {
        ++row_;
        return true;
    }
    row_ = PQntuples(result_);
    return false;
}

// Drops the bound values too, so the next run must bind them all again.
void PgStatement::reset()
{
    PQclear(result_);
    result_ = nullptr;
    executed_ = false;
    row_ = -1;
    for (auto& value : values_)
        value.reset();
}

bool PgStatement::isNull(int column) const
{
    return !result_ || row_ < 0 || PQgetisnull(result_, row_, column);
}

std::string PgStatement::text(int column) const
{
    if (isNull(column))
        return {};
    std::string value(PQgetvalue(result_, row_, column),
                      std::size_t(PQgetlength(result_, row_, column)));
    // A numeric keeps the scale it was computed with (31.50); SQLite's text of the same
    // number has no trailing zeros (31.5).
    if (PQftype(result_, column) == kNumericOid && value.find('.') != std::string::npos) {
        // 31.00 becomes "31." and then 31. The test for a point keeps 100 from being cut to 1.
        value.erase(value.find_last_not_of('0') + 1);
        if (value.back() == '.')
            value.pop_back();
    }
    return value;
}

std::int64_t PgStatement::integer(int column) const
{
    if (isNull(column))
        return 0;
    const char* value = PQgetvalue(result_, row_, column);
    // SQLite reads a decimal text as its whole part; so does strtod then the cast.
    if (std::strpbrk(value, ".eE"))
        return static_cast<std::int64_t>(std::strtod(value, nullptr));
    // Whole numbers avoid double, which cannot hold every integer beyond 2^53.
    return std::strtoll(value, nullptr, 10);
}

double PgStatement::real(int column) const
{
    return isNull(column) ? 0.0 : std::strtod(PQgetvalue(result_, row_, column), nullptr);
}

} // namespace travo::db::pg
