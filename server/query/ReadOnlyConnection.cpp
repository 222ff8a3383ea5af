#include "server/query/ReadOnlyConnection.h"

#include "server/db/Database.h"

#include <sqlite3.h>

#include <cstring>

namespace travo::query {

namespace {

// Virtual machine steps between two deadline checks: small enough to stop a runaway join
// within milliseconds, large enough to cost nothing measurable.
constexpr int kProgressSteps = 4000;

// As many texts as the connection keeps prepared statements for; one-off texts (searches)
// start the list again rather than pile up.
constexpr std::size_t kMaxVetted = 512;

bool sameText(const char* a, const char* b) { return a && b && sqlite3_stricmp(a, b) == 0; }

} // namespace

ReadOnlyConnection::ReadOnlyConnection(const std::string& path)
    : connection_(db::openReadOnly(path))
{
    // Before the authorizer, which refuses every pragma in the query phase.
    connection_.exec("PRAGMA case_sensitive_like = 1");
    // Reading through a memory map spares a read call per page, which on long lists costs
    // as much as the query itself; the pages stay shared with the other connections.
    connection_.exec("PRAGMA mmap_size = 1073741824");
    sqlite3_db_config(connection_.handle(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(connection_.handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // No single value may take more memory than this (zeroblob(1e9) would otherwise try), and
    // the progress handler never runs inside one LIKE, so its two sides are bounded.
    sqlite3_limit(connection_.handle(), SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(connection_.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxLikePatternBytes);
    sqlite3_limit(connection_.handle(), SQLITE_LIMIT_SQL_LENGTH, kMaxSqliteStatementBytes);
    sqlite3_set_authorizer(connection_.handle(), &ReadOnlyConnection::authorize, this);
    sqlite3_progress_handler(connection_.handle(), kProgressSteps, &ReadOnlyConnection::onProgress,
                             this);
    // The windows send the same texts again and again; planning them each time costs as
    // much as a small page. A kept statement is planned again when the schema changes.
    connection_.keepPreparedStatements();
}

void ReadOnlyConnection::markVetted(const std::string& sql)
{
    if (vetted_.size() >= kMaxVetted)
        vetted_.clear();
    vetted_.insert(sql);
}

void ReadOnlyConnection::startDeadline(std::chrono::milliseconds timeout)
{
    hasDeadline_ = true;
    interrupted_ = false;
    deadline_ = std::chrono::steady_clock::now() + timeout;
}

void ReadOnlyConnection::clearDeadline() { hasDeadline_ = false; }

bool ReadOnlyConnection::pastDeadline() const
{
    return hasDeadline_ && std::chrono::steady_clock::now() > deadline_;
}

void ReadOnlyConnection::checkDeadline()
{
    if (pastDeadline()) {
        interrupted_ = true;
        throw db::DbError(SQLITE_INTERRUPT, "interrupted");
    }
}

int ReadOnlyConnection::authorize(void* self, int action, const char* arg1, const char* arg2,
                                  const char*, const char*)
{
    auto* connection = static_cast<ReadOnlyConnection*>(self);
    if (connection->phase_ == Phase::Catalog)
        return action == SQLITE_PRAGMA
                       && (sameText(arg1, "table_info") || sameText(arg1, "index_list")
                           || sameText(arg1, "index_info") || sameText(arg1, "foreign_key_list"))
                   ? SQLITE_OK
                   : SQLITE_DENY;
    switch (action) {
    case SQLITE_READ:
        // Password hashes are for sign-in alone; no statement may see them.
        return sameText(arg1, "SYS_ACCOUNT") ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        return sameText(arg2, "load_extension") ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

int ReadOnlyConnection::onProgress(void* self)
{
    auto* connection = static_cast<ReadOnlyConnection*>(self);
    if (connection->pastDeadline()) {
        connection->interrupted_ = true;
        return 1;
    }
    return 0;
}

} // namespace travo::query
