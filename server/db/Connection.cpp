/*
 * Passes database work on to the engine a Connection was opened with, SQLite or PostgreSQL. A
 * Statement holds the engine's own statement, prepared through its Connection, and a Transaction
 * begins, commits or rolls back on that same engine. Values are bound before step, and columns are
 * read after a step that returned true.
 */
#include "server/db/Connection.h"

#include "server/db/SqliteConnection.h"
#include "server/db/pg/PgConnection.h"

#include <utility>

namespace travo::db {

Connection::Connection(const std::string& path, Mode mode)
    : engine_(std::make_unique<SqliteConnection>(path, mode)), path_(path)
{
}

Connection::Connection(std::unique_ptr<ConnectionEngine> engine, std::string path)
    : engine_(std::move(engine)), path_(std::move(path))
{
}

Connection Connection::openPostgres(const std::string& uri)
{
    // The URI takes the place of the file path, so path() returns it for a PostgreSQL connection.
    return Connection(std::make_unique<pg::PgConnection>(uri), uri);
}

Connection::~Connection() = default;
// The moved-from object has no engine left: handle() and postgres() then return null, but the
// forwarding methods need an engine and must not be called on it.
Connection::Connection(Connection&& other) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept = default;

std::function<Connection()> Connection::opener() const
{
    // The closure holds the engine's opener and a copy of the path, not this object, so moving the
    // Connection later does not disturb it. Each call opens one more connection.
    return [open = engine_->opener(), path = path_] { return Connection(open(), path); };
}

void Connection::keepPreparedStatements() { engine_->keepPreparedStatements(); }

void Connection::exec(const std::string& sql) { engine_->exec(sql); }

Statement Connection::prepare(std::string_view sql) { return Statement(*this, sql); }

std::int64_t Connection::changes() const { return engine_->changes(); }

std::string Connection::lastError() const { return engine_->lastError(); }

void Connection::analyze() { engine_->analyze(); }

void Connection::numberPastGivenIds(const std::string& table, const std::string& column)
{
    engine_->numberPastGivenIds(table, column);
}

Statement::Statement(Connection& connection, std::string_view sql)
    : engine_(connection.engine_->prepare(sql))
{
}

Statement::Statement(sqlite3_stmt* stmt, sqlite3* db)
    : engine_(std::make_unique<SqliteStatement>(stmt, db))
{
}

Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;

Statement& Statement::bind(int index, std::string_view text)
{
    engine_->bindText(index, text);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    engine_->bindInteger(index, value);
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    engine_->bindReal(index, value);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    engine_->bindNull(index);
    return *this;
}

Statement& Statement::bindText(int index, const std::optional<std::string>& text)
{
    // bindText(2, "") binds NULL, whereas bind(2, "") hands the engine an empty text.
    if (!text || text->empty())
        return bindNull(index);
    return bind(index, std::string_view(*text));
}

bool Statement::step() { return engine_->step(); }

void Statement::reset() { engine_->reset(); }

int Statement::columnCount() const { return engine_->columnCount(); }

bool Statement::isNull(int column) const { return engine_->isNull(column); }

std::string Statement::text(int column) const { return engine_->text(column); }

std::optional<std::string> Statement::optionalText(int column) const
{
    // Tested before reading, so that a NULL stays distinct from an empty text.
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::int64_t Statement::integer(int column) const { return engine_->integer(column); }

double Statement::real(int column) const { return engine_->real(column); }

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    // If begin throws, the constructor fails and the destructor never runs, so no rollback is
    // sent. The Connection is held by reference and must outlive the Transaction.
    connection_.engine_->begin();
}

Transaction::~Transaction()
{
    if (open_) {
        try {
            connection_.engine_->rollback();
        } catch (...) {
            // Nothing sensible to do: the transaction may already be gone after an error.
        }
    }
}

void Transaction::commit()
{
    // A commit that throws leaves open_ true, so the destructor still rolls back.
    connection_.engine_->commit();
    open_ = false;
}

} // namespace travo::db
