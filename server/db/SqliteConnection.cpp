/*
 * Runs the engine interface on the sqlite3 C API: a connection owns one handle, and its statements
 * wrap what sqlite3 compiles for it. Once keepPreparedStatements has been called, prepare looks
 * first for an idle statement with the same text, and a statement's destructor hands it back for
 * the next caller. The connection and its statements share ownership of that cache, so a statement
 * that outlives the connection can still be returned and is then finalized.
 */
#include "server/db/SqliteConnection.h"

#include "server/db/DbError.h"
#include "server/db/SqliteBulkLoad.h"
#include "server/db/SqliteFieldChanges.h"

#include <sqlite3.h>

#include <unordered_map>
#include <utility>

namespace travo::db {

namespace {

int openFlags(OpenMode mode)
{
    switch (mode) {
    case OpenMode::ReadWriteCreate:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case OpenMode::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case OpenMode::ReadOnly:
        return SQLITE_OPEN_READONLY;
    }
    return SQLITE_OPEN_READONLY;
}

} // namespace

// Idle prepared statements by their text. A statement in use is out of the map, so a text
// prepared twice at once (a loop inside a loop) gets a second statement of its own.
class SqlitePreparedCache {
public:
    ~SqlitePreparedCache() { finalizeIdle(); }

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
        // The reset's result only repeats an error of the last step, so it is ignored. Bindings
        // survive a reset; clearing them keeps one user's values from reaching the next.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        // The insert is tried last, so a closed or full cache stays untouched. It fails when a
        // second statement with the same text comes back after the first, and that one is
        // finalized.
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

SqliteConnection::SqliteConnection(const std::string& path, OpenMode mode)
    : path_(path), mode_(mode)
{
    // Each connection is used by one thread at a time; FULLMUTEX is not needed.
    int flags = openFlags(mode) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. SQLite leaves the
        // handle null only when it cannot allocate one. A throwing constructor runs no destructor,
        // so the close has to happen here.
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(rc, "cannot open database " + path + ": " + message);
    }
    // Errors now carry the precise code, such as 2067 for a unique constraint instead of the
    // general 19.
    sqlite3_extended_result_codes(db_, 1);
    // A misspelt "NAME" must stay an unknown name, never turn into the text 'NAME'.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

SqliteConnection::~SqliteConnection()
{
    // Its statements first, or the handle would only close as a zombie.
    if (prepared_)
        std::exchange(prepared_, nullptr)->finalizeIdle();
    // With statements still in use, this defers the real close until the last of them is
    // finalized.
    sqlite3_close_v2(db_);
}

void SqliteConnection::keepPreparedStatements()
{
    // A second call keeps the cache and what it holds; statements prepared before the first call
    // are finalized as usual.
    if (!prepared_)
        prepared_ = std::make_shared<SqlitePreparedCache>();
}

void SqliteConnection::exec(const std::string& sql)
{
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is SQLite's allocation: copied first, then freed.
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DbError(rc, message);
    }
}

std::unique_ptr<StatementEngine> SqliteConnection::prepare(std::string_view sql)
{
    std::string key;
    if (prepared_) {
        key.assign(sql);
        if (sqlite3_stmt* kept = prepared_->take(key))
            return std::make_unique<SqliteStatement>(kept, db_, prepared_, std::move(key));
    }
    sqlite3_stmt* stmt = nullptr;
    // The length goes along because a string_view need not end in a zero byte.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(rc, sqlite3_errmsg(db_));
    if (!stmt) // no statement in the text: nothing to keep
        return std::make_unique<SqliteStatement>(stmt, db_);
    return std::make_unique<SqliteStatement>(stmt, db_, prepared_, std::move(key));
}

// Counts the rows of the latest INSERT, UPDATE or DELETE, without those written by its triggers.
std::int64_t SqliteConnection::changes() const { return sqlite3_changes64(db_); }

std::string SqliteConnection::lastError() const { return sqlite3_errmsg(db_); }

void SqliteConnection::analyze() { exec("ANALYZE"); }

std::function<std::unique_ptr<ConnectionEngine>()> SqliteConnection::opener() const
{
    // Captures copies instead of this, so the function still works after the connection is gone.
    return [path = path_, mode = mode_] { return std::make_unique<SqliteConnection>(path, mode); };
}

const FieldStaging& SqliteConnection::fieldStaging() const { return sqliteFieldStaging(); }

const BulkLoad& SqliteConnection::bulkLoad() const { return sqliteBulkLoad(); }

// Takes the write lock at the start, so waiting for another writer happens here and not halfway
// through, when a read would have to turn into a write.
void SqliteConnection::begin() { exec("BEGIN IMMEDIATE"); }

void SqliteConnection::commit() { exec("COMMIT"); }

void SqliteConnection::rollback() { exec("ROLLBACK"); }

SqliteStatement::SqliteStatement(sqlite3_stmt* stmt, sqlite3* db,
                                 std::shared_ptr<SqlitePreparedCache> cache, std::string key)
    : stmt_(stmt), db_(db), cache_(std::move(cache)), cacheKey_(std::move(key))
{
}

SqliteStatement::~SqliteStatement()
{
    if (!stmt_)
        return;
    if (cache_)
        cache_->giveBack(std::move(cacheKey_), stmt_);
    else
        sqlite3_finalize(stmt_);
}

void SqliteStatement::check(int rc) const
{
    // Fits the bind calls only: step's normal results, SQLITE_ROW and SQLITE_DONE, are not
    // SQLITE_OK and would throw.
    if (rc != SQLITE_OK)
        throw DbError(rc, sqlite3_errmsg(db_));
}

void SqliteStatement::bindText(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need only last for this call.
    // Parameter indexes start at 1, column indexes at 0.
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
}

void SqliteStatement::bindInteger(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(stmt_, index, value));
}

void SqliteStatement::bindReal(int index, double value)
{
    check(sqlite3_bind_double(stmt_, index, value));
}

void SqliteStatement::bindNull(int index) { check(sqlite3_bind_null(stmt_, index)); }

bool SqliteStatement::step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(rc, sqlite3_errmsg(db_));
}

void SqliteStatement::reset()
{
    // Every parameter has to be bound again before the next run; one left out counts as NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(stmt_); }

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string SqliteStatement::text(int column) const
{
    // Asked for before the byte count, since this call may convert the value to text and the count
    // must be that of the converted form. NULL comes back as an empty string; isNull tells the two
    // apart.
    const auto* data = sqlite3_column_text(stmt_, column);
    if (!data)
        return {};
    return std::string(reinterpret_cast<const char*>(data),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t SqliteStatement::integer(int column) const
{
    // NULL reads as 0.
    return sqlite3_column_int64(stmt_, column);
}

double SqliteStatement::real(int column) const { return sqlite3_column_double(stmt_, column); }

} // namespace travo::db
