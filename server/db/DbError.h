#pragma once

#include <stdexcept>
#include <string>

namespace travo::db {

// What went wrong, in terms both engines share; callers decide on this, never on an
// engine's own codes.
enum class DbErrorKind {
    Constraint, // a key, NOT NULL or CHECK refused the row
    Serialization, // lost to a concurrent transaction; running it again may succeed
    Busy, // another writer held the lock past the wait
    Outage, // the database could not be reached or read at all
    Interrupted, // stopped by a deadline or a cancel
    Other,
};

// A failing database call with the engine's own message. The engine's code stays beside the
// kind for the engine-specific code that needs it (SQLite's extended result code, or
// PostgreSQL's SQLSTATE).
class DbError : public std::runtime_error {
public:
    DbError(DbErrorKind kind, const std::string& message, std::string sqlState = {});
    // A SQLite result code; the kind follows from it.
    DbError(int sqliteCode, const std::string& message);

    DbErrorKind kind() const { return kind_; }
    // 0 when the error did not come from SQLite.
    int sqliteCode() const { return sqliteCode_; }
    // Empty when the error did not come from PostgreSQL's answer.
    const std::string& sqlState() const { return sqlState_; }

private:
    DbErrorKind kind_;
    int sqliteCode_ = 0;
    std::string sqlState_;
};

DbErrorKind kindOfSqliteCode(int code);

// The database could not be reached or read at all (PostgreSQL gone, a file that cannot be
// opened or read): nothing was done, and trying later may succeed.
inline bool isOutage(const DbError& error) { return error.kind() == DbErrorKind::Outage; }

} // namespace travo::db
