/*
 * Carries a failed database call as one exception type: one constructor takes a kind already
 * decided, the other derives it from a SQLite result code through kindOfSqliteCode.
 */
#include "server/db/DbError.h"

#include <sqlite3.h>

#include <utility>

namespace travo::db {

DbError::DbError(DbErrorKind kind, const std::string& message, std::string sqlState)
    : std::runtime_error(message), kind_(kind), sqlState_(std::move(sqlState))
{
}

// Only the kind is simplified; the full code is kept. For example 517 (SQLITE_BUSY_SNAPSHOT) has
// the low byte 5, SQLITE_BUSY, so its kind is Busy.
DbError::DbError(int sqliteCode, const std::string& message)
    : std::runtime_error(message), kind_(kindOfSqliteCode(sqliteCode)), sqliteCode_(sqliteCode)
{
}

DbErrorKind kindOfSqliteCode(int code)
{
    switch (code & 0xFF) { // extended codes keep the primary one in the low byte
    case SQLITE_CONSTRAINT:
        return DbErrorKind::Constraint;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbErrorKind::Busy;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return DbErrorKind::Outage;
    case SQLITE_INTERRUPT:
        return DbErrorKind::Interrupted;
    default:
        return DbErrorKind::Other;
    }
}

} // namespace travo::db
