#include "server/db/Database.h"

#include "server/db/Schema.h"
#include "server/db/pg/PgConnection.h"
#include "server/db/pg/PgDatabase.h"

#include <sqlite3.h>

namespace travo::db {

namespace {

void applyCommonSettings(Connection& connection)
{
    sqlite3_busy_timeout(connection.handle(), kBusyTimeoutMs);
}

} // namespace

Connection openWritable(const std::string& path)
{
    if (pg::isPostgresUri(path))
        return pg::openWritable(path);
    Connection connection(path, Connection::Mode::ReadWriteCreate);
    applyCommonSettings(connection);
    connection.exec("PRAGMA journal_mode = WAL");
    // NORMAL is durable across application crashes in WAL mode; only power loss may lose the
    // last commits, which suits a stand-in server.
    connection.exec("PRAGMA synchronous = NORMAL");
    migrate(connection);
    return connection;
}

Connection openReadOnly(const std::string& path)
{
    if (pg::isPostgresUri(path))
        return pg::openReadOnly(path);
    Connection connection(path, Connection::Mode::ReadOnly);
    applyCommonSettings(connection);
    return connection;
}

bool isEmptyDatabase(Connection& connection)
{
    Statement query(connection,
                    "SELECT (SELECT COUNT(*) FROM BAS_REGION) + (SELECT COUNT(*) FROM BAS_ORG)"
                    " + (SELECT COUNT(*) FROM BAS_PRODUCT)");
    query.step();
    return query.integer(0) == 0;
}

} // namespace travo::db
