// Anything outside the SELECT subset is refused with a position and a message naming it.

#include "tests/server/sql/SqliteTestDb.h"

#include <gtest/gtest.h>

#include <tuple>

namespace travo::sql::test {

namespace {

// A statement and the refusal it must meet. position is an offset from 0 into sql, which is a
// std::string because one case carries a NUL character inside it.
struct Refusal {
    std::string sql;
    std::size_t position;
    const char* message; // a part of the message
};

// Translates each statement against a table X with the columns A and B and expects a SqlError with
// the given text and offset. Names such as Z, C and NOPE are refused because this database doesn't
// have them, so adding them to X would change what the cases test.
TEST(RefusalTest, RefusesWithPositionAndConstruct)
{
    SqliteTestDb db;
    db.exec("CREATE TABLE X (A TEXT, B TEXT)");
    // Positions point at the offending token: in "SELECT 1; DELETE FROM X" the second statement
    // starts at 10, after the semicolon at 8 and a space. A statement that ends too early is
    // reported at its length, as in "SELECT A FROM X WHERE" with 21. The NUL case passes its
    // length of 31 explicitly, since a string built from the bare literal would stop at the NUL,
    // at offset 28.
    const Refusal cases[] = {
        {"INSERT INTO X VALUES ('1', '2')", 0, "INSERT statements are not supported"},
        {"  update X set A = '1'", 2, "UPDATE statements are not supported"},
        {"DELETE FROM X", 0, "DELETE statements are not supported"},
        {"DROP TABLE X", 0, "DROP statements are not supported"},
        {"ATTACH DATABASE 'evil.db' AS E", 0, "ATTACH statements are not supported"},
        {"PRAGMA writable_schema = 1", 0, "PRAGMA statements are not supported"},
        {"SELECT 1; DELETE FROM X", 10, "near \"DELETE\": only one statement is allowed"},
        {"SELECT A FROM X; SELECT B FROM X", 17, "only one statement"},
        {"SELECT load_extension('/tmp/x.so') FROM X", 7, "function LOAD_EXTENSION is not"},
        {"SELECT A FROM X WHERE randomblob(9) = A", 22, "function RANDOMBLOB is not"},
        {"SELECT A FROM X GROUP BY A", 16, "GROUP clause is not supported"},
        {"SELECT A FROM X UNION SELECT B FROM X", 16, "UNION clause is not supported"},
        {"SELECT A FROM X A LEFT JOIN X B ON A.A = B.A", 18, "LEFT joins are not supported"},
        {"SELECT A FROM X WHERE A IN (SELECT A, B FROM X)", 28, "ORA-00913"},
        {"SELECT A FROM X WHERE A IN (SELECT * FROM X)", 28, "ORA-00913"},
        {"SELECT A FROM X WHERE A IN (SELECT B FROM X ORDER BY B)", 53, "ORA-00907"},
        {"SELECT 1 + EXISTS (SELECT B FROM X) FROM X", 11, "EXISTS is a condition"},
        {"SELECT A FROM X Y WHERE EXISTS (SELECT B FROM X WHERE Z.A = B)", 54,
         "unknown table or alias Z"},
        {"SELECT A FROM X Y WHERE EXISTS (SELECT B FROM X WHERE Y.C = B)", 54,
         "unknown column Y.C"},
        {"SELECT A FROM X Y WHERE A IN (SELECT B FROM X WHERE X.B(+) = Y.A)", 61, "ORA-01705"},
        {"SELECT (SELECT B FROM X) FROM X", 8, "subqueries inside expressions"},
        {"SELECT A FROM X WHERE A = :id", 26, "near \":\": syntax error"},
        {"SELECT A FROM X WHERE A = 'open", 26, "unterminated string"},
        {"SELECT A FROM X WHERE A == 1", 25, "near \"=\": syntax error, expected an expression"},
        {"SELECT A FROM X WHERE", 21, "at end of statement: syntax error, expected an expr"},
        {"SELECT A, FROM X", 10, "near \"FROM\": syntax error, expected an expression"},
        {"SELECT A FROM X ORDER A", 22, "near \"A\": syntax error, expected BY"},
        {"SELECT \"A\" FROM X", 7, "quoted names are not supported"},
        {"SELECT A FROM main.X", 18, "schema are not supported"},
        {"SELECT A FROM X WHERE ROWNUM <= 10", 22, "ROWNUM is only supported in the select"},
        {"SELECT CAST(A AS DATE) FROM X", 7, "CAST to DATE is not supported"},
        {"SELECT A FROM X, X", 17, "appears twice in FROM"},
        {"SELECT NVL(A) FROM X", 7, "wrong number of arguments to NVL"},
        {"SELECT MAX(A), B FROM X", 15, "not a single-group group function"},
        {"SELECT A FROM X WHERE MAX(A) = 1", 22, "aggregate functions are not allowed in"},
        {"SELECT Z.A FROM X", 7, "unknown table or alias Z"},
        {"SELECT X.C FROM X", 7, "unknown column X.C"},
        {"SELECT * FROM NOPE", 14, "unknown table NOPE"},
        {"SELECT COUNT(*) FROM PG_ROLES", 21, "unknown table PG_ROLES"},
        {"SELECT name FROM sqlite_master", 17, "unknown table SQLITE_MASTER"},
        {std::string("SELECT A FROM X WHERE A = 'a\0b'", 31), 28, "NUL character"},
    };
    // A statement that translates is recorded as a failure and the loop goes on, so one run
    // reports all wrong cases. An exception of another type isn't caught here and ends the test.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            Translation t = translateToSqlite(c.sql, db);
            ADD_FAILURE() << "translated into " << t.sql;
        } catch (const SqlError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            EXPECT_EQ(error.position(), c.position) << error.what();
        }
    }
}

// Running out of stack would kill the whole test process instead of failing one test, so nesting
// has to be refused with an ordinary SqlError while parsing.
TEST(RefusalTest, RefusesDeepNestingBeforeTheStackRunsOut)
{
    SqliteTestDb db;
    db.exec("CREATE TABLE X (A TEXT)");
    const char* const deep = "nesting deeper than";
    // Each case holds a beginning, a piece to repeat and the expected message. Chains without
    // brackets, such as 1 + 1 + 1, are expected to meet the same limit as opened brackets.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"SELECT A FROM X WHERE ", "(", deep},
        {"SELECT A FROM X WHERE ", "NOT ", deep},
        {"SELECT A FROM X WHERE ", "- ", deep},
        {"SELECT A FROM X WHERE ", "NVL(", deep},
        // Subqueries in FROM meet the cap on FROM items first.
        {"SELECT A FROM ", "(SELECT A FROM ", "tables or subqueries in all"},
        {"SELECT A FROM X WHERE 1", " + 1", deep},
        {"SELECT A FROM X WHERE A = '1'", " AND A = '1'", deep},
        {"SELECT A FROM X WHERE A = '1'", " OR A = '1'", deep},
        {"SELECT 'a'", " || 'a'", deep},
        {"SELECT 2", " * 2", deep},
    };
    for (const auto& [prefix, open, refusal] : cases) {
        std::string sql = prefix;
        // The repeated pieces are never closed or completed. For " + 1" this makes 400,000
        // characters after a beginning of 23.
        for (int i = 0; i < 100000; ++i)
            sql += open;
        SCOPED_TRACE(open);
        try {
            translateToSqlite(sql, db);
            ADD_FAILURE() << "translated";
        } catch (const SqlError& error) {
            EXPECT_NE(std::string(error.what()).find(refusal), std::string::npos) << error.what();
            // The refusal must come after the first select item, which starts at offset 7, and
            // before the end of the text. The upper bound shows that the translator gave up on the
            // way rather than after reading all 100,000 pieces.
            EXPECT_GT(error.position(), 7u);
            EXPECT_LT(error.position(), sql.size());
        }
    }
}

} // namespace

} // namespace travo::sql::test
