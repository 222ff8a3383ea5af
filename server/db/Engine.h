#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace travo::db {

struct BulkLoad;
struct FieldStaging;

namespace pg {
class PgConnection;
class PgStatement;
} // namespace pg

// How a database file is opened (PostgreSQL's rights are the role's).
enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

// One engine's prepared statement behind db::Statement. Errors throw DbError. Bind indexes
// are 1-based, column indexes 0-based.
class StatementEngine {
public:
    virtual ~StatementEngine() = default;

    virtual void bindText(int index, std::string_view text) = 0;
    virtual void bindInteger(int index, std::int64_t value) = 0;
    virtual void bindReal(int index, double value) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    // Back to before its first step, with no values bound.
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual bool isNull(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual double real(int column) const = 0;

    // For the few places that need the engine itself (SQLite's value copies); null elsewhere.
    virtual sqlite3_stmt* sqliteHandle() const { return nullptr; }
    virtual pg::PgStatement* postgres() { return nullptr; }
};

// One engine's connection behind db::Connection, chosen once when it opens.
class ConnectionEngine {
public:
    virtual ~ConnectionEngine() = default;

    // Runs one or more statements without results.
    virtual void exec(const std::string& sql) = 0;
    virtual std::unique_ptr<StatementEngine> prepare(std::string_view sql) = 0;
    virtual std::int64_t changes() const = 0;
    virtual std::string lastError() const = 0;
    // Refreshes the planner's statistics of the tables the connection's user owns.
    virtual void analyze() = 0;
    // The numbering the engine gives table.column itself goes on past the ids given there.
    virtual void numberPastGivenIds(const std::string& table, const std::string& column) = 0;

    // A write transaction that keeps one writer's outcome at a time.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Keeps statements prepared after use where the engine does not already.
    virtual void keepPreparedStatements() { }

    // Opens more connections to this one's database the way this one was opened (without the
    // settings laid on it since); callable from any thread, after this connection is gone too.
    virtual std::function<std::unique_ptr<ConnectionEngine>()> opener() const = 0;
    // Whether business posts run side by side, each on a connection of its own and taking its
    // ids from blocks, or queue for the database's one writer.
    virtual bool postsRunSideBySide() const = 0;

    // What the engine does its own way, each a table of functions shared by all its
    // connections: staging changed fields (FieldChanges.h), loading rows in bulk.
    virtual const FieldStaging& fieldStaging() const = 0;
    virtual const BulkLoad& bulkLoad() const = 0;

    // For the few places that need the engine itself (SQLite's functions, PostgreSQL's COPY
    // and cancels); null on the other engine.
    virtual sqlite3* sqliteHandle() const { return nullptr; }
    virtual pg::PgConnection* postgres() { return nullptr; }
};

} // namespace travo::db
