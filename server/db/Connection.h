#pragma once

#include "server/db/DbError.h"
#include "server/db/Engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace travo::db {

class Statement;

// Owns one connection to either engine, chosen when it opens: a sqlite3 handle, or one
// PostgreSQL connection (then the SQL must be what both engines read). Move-only.
class Connection {
public:
    using Mode = OpenMode;

    Connection(const std::string& path, Mode mode);
    // uri: a libpq connection URI.
    static Connection openPostgres(const std::string& uri);
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The engine itself, for engine-specific work; null on the other engine.
    sqlite3* handle() const { return engine_ ? engine_->sqliteHandle() : nullptr; }
    pg::PgConnection* postgres() const { return engine_ ? engine_->postgres() : nullptr; }
    const std::string& path() const { return path_; }

    // Opens more connections to this one's database the way this one was opened (without the
    // settings laid on it since); callable from any thread.
    std::function<Connection()> opener() const;
    // Whether business posts run side by side, each on a connection of its own and taking its
    // ids from blocks (IdBlocks.h), or queue for the database's one writer.
    bool postsRunSideBySide() const { return engine_->postsRunSideBySide(); }

    // Keeps SQLite statements prepared after use, keyed by their text, so that a post's rows
    // do not compile the same statements again (the writer turns it on).
    void keepPreparedStatements();

    // Runs one or more statements without results.
    void exec(const std::string& sql);
    Statement prepare(std::string_view sql);
    std::int64_t changes() const;
    std::string lastError() const;
    // The engine's own ways of staging changed fields and of loading rows in bulk.
    const FieldStaging& fieldStaging() const { return engine_->fieldStaging(); }
    const BulkLoad& bulkLoad() const { return engine_->bulkLoad(); }
    // Refreshes the planner's statistics (after a bulk load).
    void analyze();
    // After rows were written with explicit ids, the ids the engine numbers itself in
    // table.column go on past them.
    void numberPastGivenIds(const std::string& table, const std::string& column);

private:
    friend class Statement;
    friend class Transaction;
    Connection(std::unique_ptr<ConnectionEngine> engine, std::string path);

    std::unique_ptr<ConnectionEngine> engine_;
    std::string path_;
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

    // The engine's statement, for engine-specific work; null on the other engine.
    sqlite3_stmt* handle() const { return engine_ ? engine_->sqliteHandle() : nullptr; }
    pg::PgStatement* postgres() const { return engine_ ? engine_->postgres() : nullptr; }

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
    std::unique_ptr<StatementEngine> engine_;
};

// BEGIN IMMEDIATE ... COMMIT (on PostgreSQL: BEGIN ISOLATION LEVEL SERIALIZABLE, which keeps
// the same one-writer-at-a-time outcome); rolls back when destroyed uncommitted. A commit that
// cannot keep what the transaction did throws a serialization failure.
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
