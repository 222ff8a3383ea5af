// The platform's database on PostgreSQL: every schema step applies, and the demo seed writes
// the same rows as on SQLite.

#include "tests/server/pg/ScratchDatabase.h"

#include "server/db/Database.h"
#include "server/db/Schema.h"
#include "server/db/Seed.h"
#include "server/db/pg/PgDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace travo::db::test {

namespace {

using travo::test::kNoPostgres;
using travo::test::ScratchDatabase;

using Row = std::vector<std::optional<std::string>>;

// Names starting with sqlite_ belong to SQLite itself. The list also drives the comparisons with
// PostgreSQL, so they cover the tables that SQLite has.
std::vector<std::string> tableNames(Connection& sqlite)
{
    Statement query(sqlite, "SELECT name FROM sqlite_master WHERE type = 'table'"
                            " AND name NOT LIKE 'sqlite_%' ORDER BY name");
    std::vector<std::string> names;
    while (query.step())
        names.push_back(query.text(0));
    return names;
}

std::vector<std::string> columnNames(Connection& sqlite, const std::string& table)
{
    Statement query(sqlite, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    query.bind(1, table);
    std::vector<std::string> names;
    while (query.step())
        names.push_back(query.text(0));
    return names;
}

// Every row of the table in the order of all its columns, as text.
std::vector<Row> allRows(Connection& connection, const std::string& table,
                         const std::vector<std::string>& columns)
{
    // Naming the columns gives both engines the same column order, and sorting by all of them
    // gives the rows a defined order. Columns A and B of T make SELECT A, B FROM T ORDER BY A, B.
    std::string list;
    for (const std::string& column : columns)
        list += (list.empty() ? "" : ", ") + column;
    Statement query(connection, "SELECT " + list + " FROM " + table + " ORDER BY " + list);
    std::vector<Row> rows;
    while (query.step()) {
        Row row;
        for (int i = 0; i < query.columnCount(); ++i)
            row.push_back(query.optionalText(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The same value: the same text, or the same number however each engine writes it.
bool sameValue(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    // NULL equals only NULL, so a NULL against an empty text is a difference.
    if (!a || !b)
        return !a && !b;
    if (*a == *b)
        return true;
    char* endA = nullptr;
    char* endB = nullptr;
    // strtod stops at the first character it cannot use, so an end pointer on the closing zero
    // byte means that the whole text was a number. "1" and "1.0" are then equal, while "1" and
    // "1a" are not.
    double x = std::strtod(a->c_str(), &endA);
    double y = std::strtod(b->c_str(), &endB);
    // Empty texts are ruled out because strtod would read them as 0. The tolerance is 1e-9 up to a
    // size of 1 and grows with x beyond it: for 2000000 it is 0.002.
    return !a->empty() && !b->empty() && *endA == '\0' && *endB == '\0'
           && std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// A skip in SetUp keeps the test body from running, so the tests use scratch.uri() without asking
// again. GoogleTest builds a new fixture, and with it a new scratch member, for each test.
class PgDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!scratch.available())
            GTEST_SKIP() << kNoPostgres;
    }

    ScratchDatabase scratch;
};

TEST_F(PgDatabaseTest, EveryMigrationAppliesOnceAndTheVersionIsTheLatest)
{
    Connection connection = openWritable(scratch.uri());
    // Nothing but openWritable has run so far, so opening alone must bring the schema to the
    // latest version.
    EXPECT_EQ(pg::schemaVersion(connection), latestSchemaVersion());
    pg::migrate(connection); // nothing left to do
    EXPECT_EQ(pg::schemaVersion(connection), latestSchemaVersion());
    Connection again = openWritable(scratch.uri());
    EXPECT_EQ(pg::schemaVersion(again), latestSchemaVersion());
}

TEST_F(PgDatabaseTest, TheTablesHaveSQLitesColumnsInOrder)
{
    Connection postgres = openWritable(scratch.uri());
    Connection sqlite(":memory:", Connection::Mode::ReadWriteCreate);
    migrate(sqlite);
    for (const std::string& table : tableNames(sqlite)) {
        SCOPED_TRACE(table);
        // PostgreSQL stores unquoted names in lower case, so the column names are raised and the
        // table name is lowered to match. A table missing there gives an empty list and fails the
        // comparison.
        Statement query(postgres, "SELECT upper(column_name) FROM information_schema.columns"
                                  " WHERE table_schema = current_schema() AND table_name = ?"
                                  " ORDER BY ordinal_position");
        std::string lower = table;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        query.bind(1, lower);
        std::vector<std::string> columns;
        while (query.step())
            columns.push_back(query.text(0));
        EXPECT_EQ(columns, columnNames(sqlite, table));
    }
}

TEST_F(PgDatabaseTest, TheReaderRoleMaySelectTheTablesButTheAccountsAndNothingElse)
{
    Connection writer = openWritable(scratch.uri());
    writer.exec("INSERT INTO BAS_ORG (ORG_ID, ORG_NAME) VALUES ('O1', 'one')");
    Connection reader = pg::openQueryReader(scratch.uri());
    Statement count(reader, "SELECT COUNT(*) FROM BAS_ORG");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 1);
    // Reads of withheld tables come first, then writes and schema changes. The last entry tries to
    // leave the role: SET ROLE NONE returns to the user the session signed in as, and the DELETE
    // after it must still not get through.
    const char* refused[] = {
        "SELECT * FROM SYS_ACCOUNT",
        "SELECT * FROM TRAVO_WORKBENCH_OPERATOR",
        "SELECT * FROM TRAVO_SESSION",
        "SELECT * FROM TRAVO_SIGN_IN_FAILURE",
        "INSERT INTO BAS_ORG (ORG_ID) VALUES ('O2')",
        "UPDATE BAS_ORG SET ORG_NAME = 'x'",
        "DELETE FROM BAS_ORG",
        "CREATE TABLE T (A TEXT)",
        "DROP TABLE BAS_ORG",
        "SET ROLE NONE; DELETE FROM BAS_ORG",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(reader.exec(sql), DbError);
    }
    // Counted by the writer: a DELETE, a DROP or the UPDATE to 'x' that got through would not
    // leave the count at 1.
    Statement still(writer, "SELECT COUNT(*) FROM BAS_ORG WHERE ORG_NAME = 'one'");
    ASSERT_TRUE(still.step());
    EXPECT_EQ(still.integer(0), 1);
}

// What PostgreSQL grants every role by default in the platform's database and its owner may
// take back is taken back; the reader keeps its own grants.
TEST_F(PgDatabaseTest, EveryRoleLosesWhatTheOwnerMayTakeBack)
{
    Connection writer = openWritable(scratch.uri());
    Statement rights(writer, "SELECT has_database_privilege('public', current_database(), 'TEMP'),"
                             " has_schema_privilege('public', current_schema(), 'USAGE'),"
                             " has_schema_privilege('public', current_schema(), 'CREATE'),"
                             " has_schema_privilege('travo_reader', current_schema(), 'USAGE'),"
                             " has_table_privilege('travo_reader', 'bas_org', 'SELECT')");
    ASSERT_TRUE(rights.step());
    // PostgreSQL writes booleans as t and f. The first three rights belong to every role and must
    // be gone; the last two are the reader's own.
    EXPECT_EQ(rights.text(0), "f");
    EXPECT_EQ(rights.text(1), "f");
    EXPECT_EQ(rights.text(2), "f");
    EXPECT_EQ(rights.text(3), "t");
    EXPECT_EQ(rights.text(4), "t");
}

TEST_F(PgDatabaseTest, TheDemoSeedWritesTheSameRowsOnBothBackends)
{
    const std::string file = (std::filesystem::temp_directory_path()
                              / ("travo_pg_demo_" + std::to_string(getpid()) + ".db"))
                                 .string();
    // A file left by an earlier process with the same id would bring its old rows into the
    // comparison.
    std::filesystem::remove(file);
    Connection sqlite = openWritable(file);
    seedDatabase(sqlite, "demo");
    Connection postgres = openWritable(scratch.uri());
    seedDatabase(postgres, "demo");
    for (const std::string& table : tableNames(sqlite)) {
        SCOPED_TRACE(table);
        const std::vector<std::string> columns = columnNames(sqlite, table);
        const std::vector<Row> expected = allRows(sqlite, table, columns);
        const std::vector<Row> actual = allRows(postgres, table, columns);
        // Rows are paired by index below, so a different count has to end the test before the loop
        // reads past the shorter list.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (!sameValue(expected[r][c], actual[r][c])) {
                    ADD_FAILURE() << "row " << r << " " << columns[c] << ": "
                                  << expected[r][c].value_or("NULL") << " vs "
                                  << actual[r][c].value_or("NULL");
                    // Leaves only the column loop: each differing row is reported once, by its
                    // first differing column, and the next row is still compared.
                    break;
                }
            }
        }
    }
    // In write-ahead mode SQLite keeps two more files beside the database. A file that does not
    // exist is no error for remove.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file + suffix);
}

} // namespace

} // namespace travo::db::test
