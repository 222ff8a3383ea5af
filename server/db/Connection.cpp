#include "server/db/Connection.h"

#include "server/db/pg/PgConnection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <unordered_map>
#include <utility>

namespace travo::db {

DbError::DbError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) { }

bool isOutage(const DbError& error)
{
    const int primary = error.code() & 0xFF; // SQLite's extended codes keep it in the low byte
    return primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR;
}

namespace {

int openFlags(Connection::Mode mode)
{
    switch (mode) {
    case Connection::Mode::ReadWriteCreate:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case Connection::Mode::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case Connection::Mode::ReadOnly:
        return SQLITE_OPEN_READONLY;
    }
    return SQLITE_OPEN_READONLY;
}

} // namespace

// Idle prepared statements by their text. A statement in use is out of the map, so a text
// prepared twice at once (a loop inside a loop) gets a second statement of its own.
class Connection::PreparedCache {
public:
    ~PreparedCache() { finalizeIdle(); }

    // The connection closes: what is idle goes now, what is in use when it comes back.
    void finalizeIdle()
    {
        for (auto& [text, statement] : idle_)
            sqlite3_finalize(statement);
        idle_.clear();
        closed_ = true;
    }

    sqlite3_stmt* take(const std::string& text)
    {
        auto found = idle_.find(text);
        if (found == idle_.end())
            return nullptr;
        sqlite3_stmt* statement = found->second;
        idle_.erase(found);
        return statement;
    }

    void giveBack(std::string text, sqlite3_stmt* statement)
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (closed_ || idle_.size() >= kMaxKept
            || !idle_.emplace(std::move(text), statement).second)
            sqlite3_finalize(statement);
    }

private:
    // The business methods' texts number in the hundreds; the bound keeps built texts from
    // piling up.
    static constexpr std::size_t kMaxKept = 512;
    std::unordered_map<std::string, sqlite3_stmt*> idle_;
    bool closed_ = false;
};

Connection::Connection(const std::string& path, Mode mode) : path_(path)
{
    // Each connection is used by one thread at a time; FULLMUTEX is not needed.
    int flags = openFlags(mode) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(rc, "cannot open database " + path + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    // A misspelt "NAME" must stay an unknown name, never turn into the text 'NAME'.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

Connection Connection::openPostgres(const std::string& uri)
{
    Connection connection;
    connection.pg_ = std::make_unique<pg::PgConnection>(uri);
    connection.path_ = uri;
    return connection;
}

Connection::~Connection() { close(); }

void Connection::close()
{
    // Its statements first, or the handle would only close as a zombie.
    if (prepared_)
        std::exchange(prepared_, nullptr)->finalizeIdle();
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)),
      pg_(std::move(other.pg_)), prepared_(std::move(other.prepared_))
{
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        pg_ = std::move(other.pg_);
        prepared_ = std::move(other.prepared_);
    }
    return *this;
}

void Connection::keepPreparedStatements()
{
    if (db_ && !prepared_)
        prepared_ = std::make_shared<PreparedCache>();
}

void Connection::exec(const std::string& sql)
{
    if (pg_)
        return pg_->exec(sql);
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DbError(rc, message);
    }
}

Statement Connection::prepare(std::string_view sql) { return Statement(*this, sql); }

std::int64_t Connection::changes() const { return pg_ ? pg_->changes() : sqlite3_changes64(db_); }

std::string Connection::lastError() const { return pg_ ? pg_->lastError() : sqlite3_errmsg(db_); }

Statement::Statement(Connection& connection, std::string_view sql) : db_(connection.handle())
{
    if (connection.postgres()) {
        pg_ = std::make_unique<pg::PgStatement>(*connection.postgres(), sql);
        return;
    }
    if (connection.prepared_) {
        cacheKey_.assign(sql);
        stmt_ = connection.prepared_->take(cacheKey_);
        if (stmt_) {
            cache_ = connection.prepared_;
            return;
        }
    }
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(rc, sqlite3_errmsg(db_));
    if (connection.prepared_ && stmt_)
        cache_ = connection.prepared_;
}

Statement::Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) { }

Statement::~Statement() { release(); }

void Statement::release()
{
    if (!stmt_)
        return;
    if (cache_)
        cache_->giveBack(std::move(cacheKey_), stmt_);
    else
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    cache_.reset();
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), db_(other.db_), pg_(std::move(other.pg_)),
      cache_(std::exchange(other.cache_, nullptr)), cacheKey_(std::move(other.cacheKey_))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        release();
        stmt_ = std::exchange(other.stmt_, nullptr);
        db_ = other.db_;
        pg_ = std::move(other.pg_);
        cache_ = std::exchange(other.cache_, nullptr);
        cacheKey_ = std::move(other.cacheKey_);
    }
    return *this;
}

Statement& Statement::bind(int index, std::string_view text)
{
    if (pg_) {
        pg_->bind(index, std::string(text));
        return *this;
    }
    int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw DbError(rc, sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (pg_) {
        pg_->bind(index, std::to_string(value));
        return *this;
    }
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK)
        throw DbError(rc, sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    if (pg_) {
        char text[32];
        auto end = std::to_chars(text, text + sizeof text, value).ptr; // shortest exact text
        pg_->bind(index, std::string(text, end));
        return *this;
    }
    int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK)
        throw DbError(rc, sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::bindNull(int index)
{
    if (pg_) {
        pg_->bind(index, std::nullopt);
        return *this;
    }
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        throw DbError(rc, sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::bindText(int index, const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return bindNull(index);
    return bind(index, std::string_view(*text));
}

bool Statement::step()
{
    if (pg_)
        return pg_->step();
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(rc, sqlite3_errmsg(db_));
}

void Statement::reset()
{
    if (pg_)
        return pg_->reset();
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const
{
    return pg_ ? pg_->columnCount() : sqlite3_column_count(stmt_);
}

bool Statement::isNull(int column) const
{
    if (pg_)
        return pg_->isNull(column);
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::text(int column) const
{
    if (pg_)
        return pg_->text(column);
    const auto* data = sqlite3_column_text(stmt_, column);
    if (!data)
        return {};
    return std::string(reinterpret_cast<const char*>(data),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::string> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::int64_t Statement::integer(int column) const
{
    return pg_ ? pg_->integer(column) : sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const
{
    return pg_ ? pg_->real(column) : sqlite3_column_double(stmt_, column);
}

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    if (!connection.postgres()) {
        connection_.exec("BEGIN IMMEDIATE");
        return;
    }
    try {
        connection_.exec("BEGIN ISOLATION LEVEL SERIALIZABLE");
    } catch (const DbError& error) {
        // A connection that went while idle is found out by its first statement; nothing has
        // run yet, so the transaction begins on a new one.
        if (!isOutage(error))
            throw;
        connection_.exec("BEGIN ISOLATION LEVEL SERIALIZABLE");
    }
}

Transaction::~Transaction()
{
    if (open_) {
        try {
            connection_.exec("ROLLBACK");
        } catch (...) {
            // Nothing sensible to do: the transaction may already be gone after an error.
        }
    }
}

void Transaction::commit()
{
    // PostgreSQL answers the COMMIT of a transaction that a statement failed (its error caught,
    // say while cleaning up) with a rollback and no error: the post would be answered as saved
    // and be lost. It fails as a conflict instead, and is run again.
    if (pg::PgConnection* pg = connection_.postgres();
        pg && PQtransactionStatus(pg->handle()) == PQTRANS_INERROR)
        throw DbError(SQLITE_BUSY, "the transaction failed before its commit");
    connection_.exec("COMMIT");
    open_ = false;
}

} // namespace travo::db
