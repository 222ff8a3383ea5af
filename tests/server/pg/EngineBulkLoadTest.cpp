// Rows loaded in bulk arrive as a bound INSERT writes them, on either engine; a load that
// fails keeps no row and leaves the table's indexes and foreign keys as they were.

#include "tests/server/pg/ScratchDatabase.h"

#include "server/db/BulkLoad.h"
#include "server/db/Connection.h"
#include "server/db/LargeSeedInserter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace travo::db::test {

namespace {

using travo::test::kNoPostgres;
using travo::test::ScratchDatabase;

// Every row given to insert follows this order, so it needs three values: id, name and price.
const std::vector<std::string> kColumns = {"LOADED_ID", "NAME", "PRICE"};

// Returns the first column of a query's first row. The result of step is not looked at, so the
// query must give a row, which COUNT(*) does even over an empty table.
std::int64_t count(Connection& connection, const std::string& sql)
{
    Statement query(connection, sql);
    query.step();
    return query.integer(0);
}

// The engines keep their catalogs in different tables, so each test passes its own pair of
// queries. Both give 1 while the table is intact.
struct EngineCatalog {
    std::string indexCount; // counts the index LOADED_NAME
    std::string keyCount; // counts the foreign keys of LOADED_PART
};

// Loads parts of the loaded rows; a part must name a loaded row.
void loadParts(Connection& connection, const std::vector<std::vector<SeedValue>>& parts)
{
    large::BulkInserter rows(connection, "LOADED_PART", {"PART_ID", "LOADED_ID"});
    for (const std::vector<SeedValue>& part : parts)
        rows.insert(part);
    rows.flush();
}

// The reference holds after a load, and a load whose part names no row keeps nothing.
void expectReferenceKept(Connection& connection, const EngineCatalog& catalog)
{
    EXPECT_EQ(count(connection, catalog.keyCount), 1);
    // No loaded row has id 404. The insert shows that the key is enforced and not merely listed in
    // the catalog.
    EXPECT_ANY_THROW(connection.exec("INSERT INTO LOADED_PART VALUES (90, 404)"));
    EXPECT_ANY_THROW(connection.bulkLoad().inOneTransaction(connection, [&] {
        // Part 91 is valid and part 92 is not, so part 91 must go with the failed load.
        loadParts(connection, {{91, 1}, {92, 404}});
    }));
    // The two rows are parts (1, 4) and (2, 1) of the first load. Parts 90 to 92 leave nothing, so
    // this function can run again after the next failure.
    EXPECT_EQ(count(connection, "SELECT COUNT(*) FROM LOADED_PART"), 2);
    EXPECT_EQ(count(connection, catalog.keyCount), 1);
}

void expectLoadsAsInserts(Connection& connection, const EngineCatalog& catalog)
{
    const std::string& indexCount = catalog.indexCount;
    connection.exec("CREATE TABLE LOADED (LOADED_ID BIGINT PRIMARY KEY, NAME TEXT,"
                    " PRICE DOUBLE PRECISION)");
    connection.exec("CREATE INDEX LOADED_NAME ON LOADED (NAME)");
    connection.exec("CREATE TABLE LOADED_PART (PART_ID BIGINT PRIMARY KEY,"
                    " LOADED_ID BIGINT REFERENCES LOADED (LOADED_ID))");
    // A typed null pointer is one more way to give no value, beside SeedValue() in row 2.
    const char* none = nullptr;
    connection.bulkLoad().inOneTransaction(connection, [&] {
        large::BulkInserter rows(connection, "LOADED", kColumns);
        // Tab, line feed, carriage return and backslash have a special meaning in PostgreSQL's
        // COPY text format, so a load in that format must escape them.
        rows.insert({1, "tab\there, line\nthere, back\\slash\r", 12.5});
        rows.insert({std::int64_t(2), std::string("药房"), SeedValue()});
        rows.flush();
        // This reads on the same connection inside the open transaction: the flushed rows are
        // already visible, and the inserter must still take more rows after it.
        EXPECT_EQ(count(connection, "SELECT COUNT(*) FROM LOADED"), 2);
        // Empty text is expected back as NULL, as row 3 of the expected list says.
        rows.insert({3, "", 0.1});
        rows.insert({4, none, 7});
        // Two values for three columns are refused at insert. The exception is caught inside the
        // callback, so the load goes on and ends with ids 1 to 4.
        EXPECT_THROW(rows.insert({5, "short"}), std::logic_error);
        rows.flush();
        // The parts name rows 4 and 1, so LOADED has to be flushed before them.
        loadParts(connection, {{1, 4}, {2, 1}});
    });

    Statement loaded(connection, "SELECT LOADED_ID, NAME, PRICE FROM LOADED ORDER BY LOADED_ID");
    struct Row {
        std::int64_t id;
        std::optional<std::string> name;
        std::optional<double> price;
    };
    const std::vector<Row> expected = {{1, "tab\there, line\nthere, back\\slash\r", 12.5},
                                       {2, "药房", std::nullopt},
                                       {3, std::nullopt, 0.1},
                                       {4, std::nullopt, 7}};
    for (const Row& row : expected) {
        ASSERT_TRUE(loaded.step()) << row.id;
        EXPECT_EQ(loaded.integer(0), row.id);
        EXPECT_EQ(loaded.optionalText(1), row.name) << row.id;
        if (row.price)
            EXPECT_DOUBLE_EQ(loaded.real(2), *row.price) << row.id;
        else
            EXPECT_TRUE(loaded.isNull(2)) << row.id;
    }
    EXPECT_FALSE(loaded.step());
    EXPECT_EQ(count(connection, indexCount), 1);
    expectReferenceKept(connection, catalog);

    const auto failingLoad = [&] {
        large::BulkInserter rows(connection, "LOADED", kColumns);
        // Row 9 is flushed before the throw, so only undoing the transaction can remove it.
        rows.insert({9, "lost", 1.0});
        rows.flush();
        throw std::runtime_error("stop");
    };
    EXPECT_THROW(connection.bulkLoad().inOneTransaction(connection, failingLoad),
                 std::runtime_error);
    EXPECT_EQ(count(connection, "SELECT COUNT(*) FROM LOADED"), 4);
    EXPECT_EQ(count(connection, indexCount), 1);
    expectReferenceKept(connection, catalog);
}

TEST(EngineBulkLoad, SqliteLoadsAsInserts)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path()
                                       / ("engine-bulk-" + std::to_string(::getpid()) + ".db");
    {
        Connection connection(file.string(), Connection::Mode::ReadWriteCreate);
        // SQLite leaves foreign keys unenforced on a new connection by default, and without this
        // the part naming row 404 would be accepted.
        connection.exec("PRAGMA foreign_keys = ON");
        expectLoadsAsInserts(connection,
                             {"SELECT COUNT(*) FROM sqlite_master WHERE name = 'LOADED_NAME'",
                              "SELECT COUNT(*) FROM pragma_foreign_key_list('LOADED_PART')"});
    }
    std::filesystem::remove(file);
}

TEST(EngineBulkLoad, PostgresLoadsAsInserts)
{
    ScratchDatabase scratch;
    if (!scratch.available())
        GTEST_SKIP() << kNoPostgres;
    Connection connection = Connection::openPostgres(scratch.uri());
    // PostgreSQL folds unquoted names to lower case, so its catalogs hold loaded_name and
    // loaded_part.
    expectLoadsAsInserts(connection,
                         {"SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'loaded_name'",
                          "SELECT COUNT(*) FROM pg_constraint WHERE contype = 'f'"
                          " AND conrelid = 'loaded_part'::regclass"});
}

} // namespace

} // namespace travo::db::test
