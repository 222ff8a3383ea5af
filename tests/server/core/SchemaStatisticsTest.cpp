// A schema step that adds an index to a table the planner has statistics of measures it
// again: an index without statistics is guessed selective, and a list's plan may change.
#include "server/db/Connection.h"
#include "server/db/Schema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace travo::test {
namespace {

TEST(SchemaStatistics, AStepsNewIndexesAreMeasured)
{
    const std::string file = (std::filesystem::temp_directory_path()
                              / ("travo-statistics-" + std::to_string(::getpid()) + ".db"))
                                 .string();
    std::filesystem::remove(file);
    {
        db::Connection connection(file, db::Connection::Mode::ReadWriteCreate);
        db::migrate(connection, 17);
        connection.exec("INSERT INTO BAS_PRODUCT (PRODUCT_ID, PRODUCT_NAME, ENABLE_FLAG,"
                        " LAST_OPERATE) VALUES ('P1', '阿莫西林', '1', '1'),"
                        " ('P2', '阿莫西林', '0', 'D'), ('P3', NULL, '1', NULL); ANALYZE");
        db::migrate(connection);
        ASSERT_EQ(db::schemaVersion(connection), db::latestSchemaVersion());
        db::Statement unmeasured(connection,
                                 "SELECT name FROM sqlite_master WHERE type = 'index'"
                                 " AND tbl_name = 'BAS_PRODUCT' AND name NOT IN"
                                 " (SELECT idx FROM sqlite_stat1 WHERE tbl = 'BAS_PRODUCT')");
        EXPECT_FALSE(unmeasured.step()) << unmeasured.text(0) << " has no statistics";
    }
    std::filesystem::remove(file);
}

} // namespace
} // namespace travo::test
