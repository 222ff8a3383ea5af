#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace travo::db {

namespace pg {
class PgConnection;
class PgStatement;
} // namespace pg

// A failing SQLite call; the message is SQLite's own. On PostgreSQL the code is the nearest
// SQLite one and the message PostgreSQL's.
class DbError : public std::runtime_error {
public:
    DbError(int code, const std::string& message);
    int code() const { return code_; }

private:
    int code_;
};

// The database could not be reached or read at all (PostgreSQL gone, a file that cannot be
// opened or read): nothing was done, and trying later may succeed.
bool isOutage(const DbError& error);

class Statement;

// Owns one sqlite3 handle, or one PostgreSQL connection (then handle() is null and the SQL
// must be what both engines read). Move-only.
class Connection {
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    Connection(const std::string& path, Mode mode);
    // uri: a libpq connection URI.
    static Connection openPostgres(const std::string& uri);
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }
    pg::PgConnection* postgres() const { return pg_.get(); }

    // Keeps SQLite statements prepared after use, keyed by their text, so that a post's rows
    // do not compile the same statements again (the writer turns it on).
    void keepPreparedStatements();

    // Runs one or more statements without results.
    void exec(const std::string& sql);
    Statement prepare(std::string_view sql);
    std::int64_t changes() const;
    std::string lastError() const;

    class PreparedCache;

private:
    friend class Statement; // takes and gives back the kept statements
    Connection() = default;
    void close();

    sqlite3* db_ = nullptr;
    std::string path_;
    std::unique_ptr<pg::PgConnection> pg_;
    std::shared_ptr<PreparedCache> prepared_;
};

// Owns one prepared statement. Bind indexes are 1-based, column indexes 0-based.
class Statement {
public:
    Statement(Connection& connection, std::string_view sql);
    explicit Statement(sqlite3_stmt* stmt, sqlite3* db);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* handle() const { return stmt_; }
    pg::PgStatement* postgres() const { return pg_.get(); }

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text)
    {
        return bind(index, std::string_view(text));
    }
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bindNull(int index);
    // Empty text and nullopt are stored as NULL, as the platform's database does.
    Statement& bindText(int index, const std::optional<std::string>& text);

    // True while a row is available; throws DbError on failure.
    bool step();
    void run()
    {
        while (step()) { }
    }
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;

private:
    void release();

    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    std::unique_ptr<pg::PgStatement> pg_;
    // Where the statement goes back when done with, and under which text.
    std::shared_ptr<Connection::PreparedCache> cache_;
    std::string cacheKey_;
};

// BEGIN IMMEDIATE ... COMMIT (on PostgreSQL: BEGIN ISOLATION LEVEL SERIALIZABLE, which keeps
// the same one-writer-at-a-time outcome); rolls back when destroyed uncommitted.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

} // namespace travo::db
