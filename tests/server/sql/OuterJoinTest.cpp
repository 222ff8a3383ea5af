// Oracle's (+) joins on data: the cases that break naive rewrites (table order taken from
// predicate order, a table emitted twice, unmarked conditions moved into ON).

#include "tests/server/sql/BackendTest.h"
#include "tests/server/sql/SqliteTestDb.h"

#include <gtest/gtest.h>

namespace travo::sql::test {

namespace {

// Puts a whole result on one line so that it compares with a single literal: columns are joined by
// "|", rows by "; ", and a null prints as NULL. The rows (1, null) and (3, 300) become "1|NULL;
// 3|300", and no rows at all become an empty string.
std::string format(const Rows& rows)
{
    std::string text;
    for (const Row& row : rows) {
        if (!text.empty())
            text += "; ";
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? "|" : "") + row[i].value_or("NULL");
    }
    return text;
}

// Tables whose join rows show each rewrite's mistakes.
const char* const kTables = "CREATE TABLE T1 (A INTEGER, B INTEGER);"
                            "INSERT INTO T1 VALUES (1, 10), (2, 20), (3, 30);"
                            "CREATE TABLE T2 (B INTEGER, C INTEGER);"
                            "INSERT INTO T2 VALUES (20, 200), (30, 300), (40, 400);"
                            "CREATE TABLE A (ID INTEGER);"
                            "INSERT INTO A VALUES (1), (2), (3);"
                            "CREATE TABLE B (ID INTEGER, ID2 INTEGER, K TEXT);"
                            "INSERT INTO B VALUES (1, 1, 'x'), (2, 5, 'y');"
                            "CREATE TABLE C (ID INTEGER, K TEXT);"
                            "INSERT INTO C VALUES (1, 'x'), (9, 'z');"
                            "CREATE TABLE T_A (USER_ID TEXT, NAME TEXT);"
                            "INSERT INTO T_A VALUES ('u1', 'Ann');"
                            "CREATE TABLE T_B (USER_ID TEXT);"
                            "INSERT INTO T_B VALUES ('u1'), ('u2');";

class OuterJoinTest : public ::testing::Test {
protected:
    // The tables double as the translator's catalog, so they must exist before the first
    // translation, even in tests that only compare the generated text.
    void SetUp() override { db.exec(kTables); }

    SqliteTestDb db;
};

class OuterJoinOnData : public BackendTest {
protected:
    void SetUp() override
    {
        // The base class runs first because db is used right after it. A skip raised there returns
        // only from the base SetUp, not from this one, so IsSkipped() has to be asked before db is
        // touched.
        BackendTest::SetUp();
        if (!IsSkipped())
            db->exec(kTables);
    }
};

TRAVO_ON_BOTH_BACKENDS(OuterJoinOnData);

// The rows field is in the notation of format() and is compared as text, so row order counts. A
// case that expects more than one row therefore needs an ORDER BY.
struct JoinCase {
    const char* what;
    const char* oracle;
    const char* rows;
};

TEST_P(OuterJoinOnData, ReturnsTheRowsOracleReturns)
{
    // The first two cases differ in one marker. With T2.C(+)=300 the condition belongs to the
    // join: T1 row 2 finds B=20, but its C is 200, so it stays with a NULL. Without the marker the
    // condition filters joined rows, and only 3|300 is left. In the case with two required tables,
    // A and C pair up to 3 x 2 = 6 rows, and B (1, 1) fits only the pair 1, 1, so the other five
    // show NULL.
    const JoinCase cases[] = {
        {"markers on two columns of the optional table",
         "SELECT T1.A, T2.C FROM T1, T2 WHERE T1.B=T2.B(+) AND T2.C(+)=300 ORDER BY T1.A",
         "1|NULL; 2|NULL; 3|300"},
        {"an unmarked condition on the optional table filters after the join",
         "SELECT T1.A, T2.C FROM T1, T2 WHERE T1.B=T2.B(+) AND T2.C=300 ORDER BY T1.A", "3|300"},
        {"a chain A-B-C written against predicate order",
         "SELECT A.ID, B.ID, C.ID FROM A, B, C WHERE B.K=C.K(+) AND A.ID=B.ID(+) ORDER BY A.ID",
         "1|1|1; 2|2|NULL; 3|NULL|NULL"},
        {"one optional table joined to two required ones",
         "SELECT A.ID, C.ID, B.ID FROM A, B, C WHERE A.ID=B.ID(+) AND C.ID=B.ID2(+) "
         "ORDER BY A.ID, C.ID",
         "1|1|1; 1|9|NULL; 2|1|NULL; 2|9|NULL; 3|1|NULL; 3|9|NULL"},
        {"a marker on the left side, the inner condition kept in WHERE",
         "SELECT A.ID, C.ID, B.ID FROM A, B, C WHERE A.ID=B.ID AND B.ID(+)=C.ID", "1|1|1"},
        {"the marked table first in FROM",
         "SELECT B.USER_ID, A.NAME FROM T_A A, T_B B WHERE A.USER_ID(+)=B.USER_ID "
         "ORDER BY B.USER_ID",
         "u1|Ann; u2|NULL"},
        {"an anti-join keeps the rows without a partner",
         "SELECT T1.A FROM T1, T2 WHERE T1.B = T2.B(+) AND T2.B IS NULL", "1"},
        {"a subquery as the optional side",
         "SELECT T1.A, X.C FROM T1, (SELECT B, C FROM T2 WHERE C > 200) X "
         "WHERE T1.B = X.B(+) ORDER BY T1.A",
         "1|NULL; 2|NULL; 3|300"},
        {"two optional tables hanging off one required table",
         "SELECT A.ID, B.K, C.K FROM A, B, C WHERE A.ID=B.ID(+) AND A.ID=C.ID(+) ORDER BY A.ID",
         "1|x|x; 2|y|NULL; 3|NULL|NULL"},
        {"the marker written with blanks and in lower case",
         "select t1.a, t2.c from t1, t2 where t1.b = t2.b ( + ) order by t1.a",
         "1|NULL; 2|200; 3|300"},
        {"a marked condition on a constant alone is an inner condition",
         "SELECT T2.C FROM T2 WHERE T2.C(+) = 300", "300"},
        {"an unqualified marked column found through the catalog",
         "SELECT T1.A, T2.C FROM T1, T2 WHERE T1.B * 10 = C(+) ORDER BY T1.A",
         "1|NULL; 2|200; 3|300"},
        {"markers inside a subquery are rewritten in that block",
         "SELECT Q.A FROM (SELECT T1.A FROM T1, T2 WHERE T1.B = T2.B(+) AND T2.B IS NULL) Q", "1"},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Translated and run in two steps, so that the generated SQL can be printed on a mismatch
        // and searched below.
        Translation t = db->translate(c.oracle);
        EXPECT_EQ(format(db->query(t.sql)), c.rows) << t.sql;
        // SQLite keeps the written table order for CROSS JOIN instead of choosing one itself. The
        // rows would be the same either way, so only a look at the text can catch it.
        if (onSqlite()) {
            EXPECT_EQ(t.sql.find("CROSS JOIN"), std::string::npos) << t.sql;
        }
    }
}

// Compares the exact text, because a wrong table order or a condition in the wrong clause can
// still give the right rows on small data.
TEST_F(OuterJoinTest, EmitsRequiredTablesFirstAndEachTableOnce)
{
    // T_A comes first in FROM but carries the marker, so T_B must lead and T_A must follow as the
    // joined table.
    EXPECT_EQ(
        translateToSqlite("SELECT B.USER_ID FROM T_A A, T_B B WHERE A.USER_ID(+)=B.USER_ID", db)
            .sql,
        "SELECT B.USER_ID AS \"USER_ID\" FROM T_B B LEFT JOIN T_A A "
        "ON A.USER_ID = B.USER_ID");
    // B is optional towards C only. The unmarked A.ID = B.ID has to stay in WHERE, where it drops
    // the rows in which B was filled with nulls; A and C have no condition between them and stay a
    // plain comma list.
    EXPECT_EQ(
        translateToSqlite("SELECT A.ID FROM A, B, C WHERE A.ID=B.ID AND B.ID(+)=C.ID", db).sql,
        "SELECT A.ID AS \"ID\" FROM A, C LEFT JOIN B ON B.ID = C.ID WHERE A.ID = B.ID");
    // The condition on C is written first, but its ON clause reads B.K, so B must already be
    // joined when C is added.
    EXPECT_EQ(
        translateToSqlite("SELECT A.ID FROM A, B, C WHERE B.K=C.K(+) AND A.ID=B.ID(+)", db).sql,
        "SELECT A.ID AS \"ID\" FROM A LEFT JOIN B ON A.ID = B.ID LEFT JOIN C ON B.K = C.K");
}

TEST_F(OuterJoinTest, RefusesWhatOracleRefuses)
{
    // Each pair holds a statement and a part of the expected message. In the ORA-01416 case T2 is
    // optional to T1 and T1 to T2, so neither could be emitted first. In the ambiguous case A
    // exists only in T1, but B is a column of both T1 and T2.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT T1.A FROM T1, T2 WHERE T1.B(+) = T2.B(+)", "ORA-01468"},
        {"SELECT T1.A FROM T1, T2 WHERE T1.B = T2.B(+) OR T1.A = 1", "ORA-01719"},
        {"SELECT T1.A FROM T1, T2 WHERE T2.B(+) IN (T1.B, 20)", "ORA-01719"},
        {"SELECT T1.A FROM T1, T2 WHERE T1.B = T2.B(+) AND T2.C = T1.A(+)", "ORA-01416"},
        {"SELECT T1.A FROM T1, T2 WHERE A = B(+)", "ambiguous"},
        {"SELECT T1.A FROM T1, T2 WHERE T1.B = X.B(+)", "unknown table or alias X"},
        {"SELECT T1.A(+) FROM T1, T2 WHERE T1.B = T2.B", "only allowed in WHERE"},
    };
    for (const auto& [sql, message] : cases) {
        SCOPED_TRACE(sql);
        try {
            translateToSqlite(sql, db);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "translated";
        } catch (const SqlError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

} // namespace

} // namespace travo::sql::test
