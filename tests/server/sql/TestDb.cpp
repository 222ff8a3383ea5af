/*
 * Picks the database class for a backend and turns an empty PostgreSQL URI into nullptr instead of
 * trying to connect.
 */
#include "tests/server/sql/TestDb.h"

#include "tests/server/pg/PgTestDb.h"
#include "tests/server/sql/SqliteTestDb.h"

namespace travo::sql::test {

std::unique_ptr<TestDb> makeTestDb(Backend backend)
{
    if (backend == Backend::Sqlite)
        return std::make_unique<SqliteTestDb>();
    std::string uri = testPostgresUri();
    if (uri.empty())
        return nullptr;
    return std::make_unique<PgTestDb>(uri);
}

} // namespace travo::sql::test
