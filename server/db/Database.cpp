#include "server/db/Database.h"

#include "server/db/SqliteDatabase.h"
#include "server/db/pg/PgConnection.h"
#include "server/db/pg/PgDatabase.h"

namespace travo::db {

namespace {

// How one engine opens the platform's database.
struct DatabaseOpening {
    Connection (*writable)(const std::string& path);
    Connection (*existingWritable)(const std::string& path);
    Connection (*readOnly)(const std::string& path);
};

// The one place where a database's address chooses its engine.
const DatabaseOpening& openingFor(const std::string& path)
{
    // A PostgreSQL database exists before the server connects to it: nothing to create.
    static const DatabaseOpening postgres{pg::openWritable, pg::openWritable, pg::openReadOnly};
    static const DatabaseOpening sqliteFile{sqlite::openWritable, sqlite::openExistingWritable,
                                            sqlite::openReadOnly};
    return pg::isPostgresUri(path) ? postgres : sqliteFile;
}

} // namespace

Connection openWritable(const std::string& path) { return openingFor(path).writable(path); }

Connection openExistingWritable(const std::string& path)
{
    return openingFor(path).existingWritable(path);
}

Connection openReadOnly(const std::string& path) { return openingFor(path).readOnly(path); }

bool isEmptyDatabase(Connection& connection)
{
    Statement query(connection,
                    "SELECT (SELECT COUNT(*) FROM BAS_REGION) + (SELECT COUNT(*) FROM BAS_ORG)"
                    " + (SELECT COUNT(*) FROM BAS_PRODUCT)");
    query.step();
    return query.integer(0) == 0;
}

} // namespace travo::db
