// The count a pager asks for: the statement's own number of rows, without its ORDER BY, its
// select list, or outer joins that can neither drop nor repeat a row.

#include "tests/server/sql/BackendTest.h"

#include <gtest/gtest.h>

namespace travo::sql::test {

namespace {

// Gives each test four small tables whose keys differ, so that whether a join can be left out of
// the count depends on the key alone.
class CountStatementTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip in the base SetUp() returns only from that function, so without this check the
        // code below would use a null db.
        if (IsSkipped())
            return;
        // P has a primary key, U a unique code, M neither: two of its rows share a key.
        db->exec("CREATE TABLE T (ID TEXT, PID TEXT, CODE TEXT, FLAG TEXT);"
                 "INSERT INTO T VALUES ('t1', 'p1', 'c1', '1'), ('t2', 'p2', 'c9', '1'),"
                 " ('t3', NULL, 'c2', '0'), ('t4', 'p9', NULL, '1');"
                 "CREATE TABLE P (PID TEXT PRIMARY KEY, NAME TEXT, LIVE TEXT);"
                 "INSERT INTO P VALUES ('p1', 'one', '1'), ('p2', 'two', 'D');"
                 "CREATE TABLE U (CODE TEXT, NAME TEXT);"
                 "CREATE UNIQUE INDEX U_CODE ON U (CODE);"
                 "INSERT INTO U VALUES ('c1', 'first'), ('c2', 'second');"
                 "CREATE TABLE M (PID TEXT, NAME TEXT);"
                 "INSERT INTO M VALUES ('p1', 'a'), ('p1', 'b'), ('p2', 'c');");
    }
    // Runs the count statement, which must give one row with one value. A NULL becomes "-1", which
    // std::stoul turns into the largest unsigned value, so it cannot pass for a real count.
    std::size_t counted(const Translation& translation)
    {
        Rows rows = db->query(translation.countSql);
        EXPECT_EQ(rows.size(), 1u);
        return std::stoul(rows.at(0).at(0).value_or("-1"));
    }
};

TRAVO_ON_BOTH_BACKENDS(CountStatementTest);

struct CountCase {
    const char* what;
    const char* oracle;
    bool joinKept; // the count still joins the second table
};

TEST_P(CountStatementTest, CountsTheStatementsRowsAndDropsOnlyWhatCannotChangeThem)
{
    // T has four rows. The outer join to P keeps four, since t3 and t4 simply find no partner, so
    // P can go. The one to M gives five, because p1 occurs twice there. The inner join keeps only
    // t1 and t2, and the test for a NULL name only t3 and t4, so in both P decides the rows and
    // must stay.
    const CountCase cases[] = {
        {"an outer join onto a primary key",
         "SELECT T.ID, P.NAME FROM T, P "
         "WHERE T.PID = P.PID(+) ORDER BY P.NAME",
         false},
        {"onto a unique index, partner rows narrowed",
         "SELECT T.ID, U.NAME FROM T, U WHERE U.CODE(+) = T.CODE AND U.NAME(+) <> 'x'", false},
        {"onto a key with a live flag",
         "SELECT T.ID FROM T, P WHERE T.PID = P.PID(+)"
         " AND P.LIVE(+) <> 'D' AND T.FLAG = '1'",
         false},
        {"onto a column that repeats", "SELECT T.ID, M.NAME FROM T, M WHERE T.PID = M.PID(+)",
         true},
        {"read by the WHERE", "SELECT T.ID FROM T, P WHERE T.PID = P.PID(+) AND P.NAME IS NULL",
         true},
        {"an inner join onto a key", "SELECT T.ID FROM T, P WHERE T.PID = P.PID", true},
        {"DISTINCT decides the rows",
         "SELECT DISTINCT T.FLAG, P.NAME FROM T, P"
         " WHERE T.PID = P.PID(+) ORDER BY 1",
         true},
        {"an aggregate gives one row", "SELECT COUNT(*) FROM T, M WHERE T.PID = M.PID(+)", true},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Translation translation = db->translate(c.oracle);
        // The reference is the number of rows the full statement really returns, so the cases need
        // not list any counts.
        EXPECT_EQ(counted(translation), db->query(translation.sql).size());
        EXPECT_EQ(translation.countSql.find("ORDER BY"), std::string::npos) << translation.countSql;
        // An inner join may be written as a comma list instead of a JOIN, so the second table is
        // also looked for after a comma, unquoted or in the quoted lower-case form used for
        // PostgreSQL.
        EXPECT_EQ(translation.countSql.find("JOIN") != std::string::npos
                      || translation.countSql.find(", P") != std::string::npos
                      || translation.countSql.find(", \"p\"") != std::string::npos,
                  c.joinKept)
            << translation.countSql;
    }
}

TEST_P(CountStatementTest, ThePlainListCountsNoColumnsAndKeepsItsConditions)
{
    const Translation translation =
        db->translate("SELECT T.*, NVL(P.NAME, '-') AS NAME FROM T, P WHERE T.PID = P.PID(+)"
                      " AND T.CODE LIKE 'c%' ORDER BY NAME DESC");
    // P is gone because its primary key allows at most one partner, and NVL and the ORDER BY go
    // with it. The LIKE stays since it filters: GLOB on SQLite, and on PostgreSQL a LIKE whose
    // empty ESCAPE makes a backslash a plain character.
    const std::string expected =
        onSqlite() ? "SELECT COUNT(*) FROM (SELECT 1 AS \"1\" FROM T WHERE T.CODE GLOB 'c*')"
                   : "SELECT COUNT(*) FROM (SELECT 1 AS \"1\" FROM \"t\" WHERE CAST(\"t\".\"code\""
                     " AS TEXT) LIKE 'c%' ESCAPE '') AS n";
    EXPECT_EQ(translation.countSql, expected);
    // The codes c1, c9 and c2 match, and the NULL code of t4 does not.
    EXPECT_EQ(counted(translation), 3u);
}

} // namespace

} // namespace travo::sql::test
