/*
 * Asks a PostgreSQL server for log positions over a small stock of reused connections. ask takes
 * an idle connection or opens one, and holds mutex_ only while touching idle_, so that probes run
 * side by side. A connection whose query throws is closed, not put back.
 */
#include "server/db/pg/LogPositions.h"

#include "server/db/pg/PgConnection.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace travo::db::pg {

namespace {

constexpr std::size_t kMaxIdle = 8;

} // namespace

LogPositions::LogPositions(std::string uri) : uri_(std::move(uri)) { }

// Defined here, where PgConnection is complete, as the unique_ptrs in idle_ need.
LogPositions::~LogPositions() = default;

// Subtracting 0/0 turns a position into a byte count: 1/0 gives 4294967296.
std::int64_t LogPositions::written()
{
    return ask("SELECT (pg_current_wal_lsn() - '0/0'::pg_lsn)::bigint").value_or(0);
}

std::optional<std::int64_t> LogPositions::replayed()
{
    return ask("SELECT (pg_last_wal_replay_lsn() - '0/0'::pg_lsn)::bigint");
}

std::optional<std::int64_t> LogPositions::ask(const char* sql)
{
    std::unique_ptr<PgConnection> connection;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!connection)
        connection = std::make_unique<PgConnection>(uri_);
    // A connection whose server went away throws here and is dropped with it.
    connection->ensureConnected();
    PGresult* result = PQexec(connection->handle(), sql);
    connection->check(result, "log position");
    std::optional<std::int64_t> position;
    if (PQntuples(result) == 1 && !PQgetisnull(result, 0, 0))
        position = std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10);
    PQclear(result);
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle)
        idle_.push_back(std::move(connection));
    return position;
}

} // namespace travo::db::pg
