// A paged statement ordered by a column an index leads with is read by walking that index:
// the same rows on every page as without the walk, on tables with NULLs, repeated names and
// ties, and on SQLite a plan that sorts no more than the rest of the order.

#include "server/query/ReadOnlyConnection.h"
#include "server/query/SchemaCatalog.h"
#include "tests/server/sql/BackendTest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

namespace travo::sql::test {

namespace {

// The scratch database's tables, with the indexes the fixture creates.
class IndexedCatalog : public Catalog {
public:
    IndexedCatalog(const TestDb& db, bool knowsIndexes) : db_(db), knowsIndexes_(knowsIndexes) { }
    std::optional<std::vector<std::string>> columns(const std::string& table) const override
    {
        return db_.columns(table);
    }
    std::vector<std::vector<std::string>> uniqueKeys(const std::string& table) const override
    {
        return db_.uniqueKeys(table);
    }
    bool leadsIndex(const std::string& table, const std::string& column) const override
    {
        static const std::set<std::pair<std::string, std::string>> leading{
            {"G", "ID"},   {"G", "NAME"}, {"O", "ID"}, {"O", "BUYER"},
            {"O", "CODE"}, {"I", "ID"},   {"I", "OID"}};
        return knowsIndexes_ && leading.count({table, column}) > 0;
    }

private:
    const TestDb& db_;
    bool knowsIndexes_;
};

class IndexWalkTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // Buyers' names repeat and two are NULL; order codes tie; g9 buys nothing.
        db->exec(
            "CREATE TABLE G (ID TEXT PRIMARY KEY, NAME TEXT, TYPE TEXT);"
            "CREATE INDEX G_NAME ON G (NAME);"
            "INSERT INTO G VALUES ('g1', 'b', '1'), ('g2', 'a', '1'), ('g3', NULL, '2'),"
            " ('g4', 'a', '2'), ('g5', NULL, '1'), ('g6', 'c', '1'), ('g9', 'a', '1');"
            "CREATE TABLE O (ID TEXT PRIMARY KEY, BUYER TEXT, CODE TEXT, LIVE TEXT);"
            "CREATE INDEX O_BUYER ON O (BUYER);"
            "CREATE INDEX O_CODE ON O (CODE);"
            "INSERT INTO O VALUES ('o1', 'g1', 'k2', '1'), ('o2', 'g2', 'k1', '1'),"
            " ('o3', 'g3', 'k1', '1'), ('o4', 'g4', NULL, '1'), ('o5', 'g5', 'k3', 'D'),"
            " ('o6', 'g6', 'k1', '1'), ('o7', 'g2', 'k1', '1'), ('o8', 'gx', 'k4', '1'),"
            " ('o9', 'g5', 'k2', '1'), ('o10', 'g1', NULL, '1');"
            "CREATE TABLE I (ID TEXT PRIMARY KEY, OID TEXT, QTY TEXT);"
            "CREATE INDEX I_OID ON I (OID);"
            "INSERT INTO I VALUES ('i1', 'o1', '1'), ('i2', 'o1', '2'), ('i3', 'o2', '1'),"
            " ('i4', 'o3', '5'), ('i5', 'o4', '1'), ('i6', 'o6', '2'), ('i7', 'o7', '1'),"
            " ('i8', 'o9', '3'), ('i9', 'o10', '1'), ('i10', 'o10', '4'), ('i11', 'o8', '1');");
    }

    Translation paged(const std::string& oracle, bool knowsIndexes)
    {
        IndexedCatalog catalog(*db, knowsIndexes);
        return onSqlite() ? translateToSqlite(oracle, catalog, true)
                          : translateToPostgres(oracle, catalog, true);
    }

    // Every page of three rows, read the way the servlet reads a page.
    Rows pages(const std::string& sql)
    {
        Rows all;
        for (int offset = 0;; offset += 3) {
            Rows page = db->query(sql + " LIMIT 3 OFFSET " + std::to_string(offset));
            all.insert(all.end(), page.begin(), page.end());
            if (page.size() < 3)
                return all;
        }
    }
};

TRAVO_ON_BOTH_BACKENDS(IndexWalkTest);

struct WalkCase {
    const char* what;
    const char* oracle;
    bool walks; // the ordered table drives the join
};

TEST_P(IndexWalkTest, PagesHoldTheRowsOfTheUnwalkedStatementInItsOrder)
{
    const std::string select = "SELECT G.NAME, O.CODE, I.ID, I.QTY FROM O, I, G"
                               " WHERE O.ID = I.OID AND O.BUYER = G.ID AND O.LIVE <> 'D'";
    const WalkCase cases[] = {
        {"names going up, NULLs last", "ORDER BY G.NAME, O.CODE, I.ID", true},
        {"names going down, NULLs first", "ORDER BY G.NAME DESC, O.CODE DESC, I.ID", true},
        {"NULLs placed as written", "ORDER BY G.NAME NULLS FIRST, O.CODE, I.ID", true},
        {"another table's indexed constant filter", "AND O.CODE = 'k1' ORDER BY G.NAME, I.ID",
         false},
        {"the walked table's own filter", "AND G.TYPE = '1' ORDER BY G.NAME, O.CODE, I.ID", true},
        {"no index leads with the first key", "ORDER BY I.QTY, I.ID", false},
        {"an expression first", "ORDER BY NVL(G.NAME, 'z'), I.ID", false},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string oracle = select + " " + c.oracle;
        const Translation walked = paged(oracle, true);
        const Translation plain = paged(oracle, false);
        EXPECT_EQ(walked.sql != plain.sql, c.walks) << walked.sql;
        const Rows expected = pages(plain.sql);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(pages(walked.sql), expected);
        EXPECT_EQ(db->query(walked.countSql), db->query(plain.countSql));
    }
}

TEST_P(IndexWalkTest, AnOuterJoinedTableNeverDrives)
{
    // G outer-joined: orders of a buyer not in G (o8) still show, with an empty name.
    const std::string oracle = "SELECT G.NAME, O.ID FROM O, G WHERE O.BUYER = G.ID(+)"
                               " ORDER BY G.NAME, O.ID";
    const Translation walked = paged(oracle, true);
    EXPECT_EQ(walked.sql, paged(oracle, false).sql);
    const Rows rows = pages(walked.sql);
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), Row{std::nullopt, "o8"}) != rows.end());
}

TEST_P(IndexWalkTest, SqliteWalksTheIndexInsteadOfSortingEveryRow)
{
    if (!onSqlite())
        GTEST_SKIP() << "the plan's wording is SQLite's";
    const Translation walked =
        paged("SELECT G.NAME, O.CODE, I.ID FROM I, O, G WHERE O.ID = I.OID AND O.BUYER = G.ID"
              " ORDER BY G.NAME, O.CODE",
              true);
    Rows plan = db->query("EXPLAIN QUERY PLAN " + walked.sql + " LIMIT 20");
    std::string steps;
    for (const Row& step : plan)
        steps += step.back().value_or("") + "\n";
    EXPECT_EQ(steps.rfind("SCAN G USING", 0), 0u) << steps;
    // Right under the walk the table its rows lead to, not one it has nothing to do with.
    EXPECT_NE(steps.find("\nSEARCH O USING"), std::string::npos) << steps;
    EXPECT_LT(steps.find("\nSEARCH O"), steps.find("\nSEARCH I")) << steps;
    EXPECT_EQ(steps.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos) << steps;
    // The count lets the engine start where it likes.
    EXPECT_EQ(walked.countSql.find("CROSS JOIN"), std::string::npos) << walked.countSql;
}

// The server's catalog reads which columns lead an index from the database itself.
TEST(SchemaCatalogIndexes, KnowsTheFirstColumnOfEveryFullIndex)
{
    const auto file = std::filesystem::temp_directory_path()
                      / ("travo-index-walk-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE BAS_ORG (ORG_ID TEXT PRIMARY KEY, ORG_NAME TEXT,"
                           " ORG_TYPE TEXT, REGION_ID TEXT);"
                           "CREATE INDEX X1 ON BAS_ORG (ORG_NAME, ORG_TYPE);"
                           "CREATE INDEX X2 ON BAS_ORG (REGION_ID) WHERE ORG_TYPE = '1';"
                           "CREATE INDEX X3 ON BAS_ORG (lower(ORG_TYPE));",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    {
        travo::query::ReadOnlyConnection connection(file.string());
        travo::query::SchemaCatalog catalog(connection);
        EXPECT_TRUE(catalog.leadsIndex("BAS_ORG", "ORG_ID")); // the key's own index
        EXPECT_TRUE(catalog.leadsIndex("BAS_ORG", "ORG_NAME"));
        EXPECT_FALSE(catalog.leadsIndex("BAS_ORG", "ORG_TYPE")); // second, or in an expression
        EXPECT_FALSE(catalog.leadsIndex("BAS_ORG", "REGION_ID")); // partial: lacks rows
        EXPECT_FALSE(catalog.leadsIndex("NO_SUCH_TABLE", "ORG_ID"));
    }
    std::filesystem::remove(file);
}

} // namespace

} // namespace travo::sql::test
