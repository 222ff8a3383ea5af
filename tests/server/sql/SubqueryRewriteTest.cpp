// Sub-selects rewritten into semi-joins and anti-joins give the rows of the statement as
// written: each case runs the translation (whole, paged, and its count) beside the same
// query written by hand, on tables with NULLs, duplicates and ties, on both engines.

#include "tests/server/sql/BackendTest.h"
#include "tests/server/sql/SqliteTestDb.h"

#include "server/db/Schema.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace travo::sql::test {

namespace {

// Splits rows by a space and cells by a bar: ('1', 'b') and ('4', NULL) give "1|b 4|NULL". No rows
// give an empty text.
std::string show(const Rows& rows)
{
    std::string text;
    for (const Row& row : rows) {
        text += text.empty() ? "" : " ";
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? "|" : "") + row[i].value_or("NULL");
    }
    return text;
}

// Takes row order out of a comparison but keeps duplicates, so a row returned twice still differs
// from one returned once. An empty optional sorts before any text, so NULLs land in the same place
// on both engines.
Rows sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// What the translation must look like.
enum class Shape {
    SemiJoin, // the DISTINCT sub-select became IN (SELECT ...) without DISTINCT
    SemiJoinOnPostgres, // SQLite keeps the join: the partner is no unique key
    OuterSemiJoin, // PostgreSQL: both sub-selects; SQLite: the one joined to a unique key
    NoDistinct, // an EXISTS block without its DISTINCT
    Kept, // left as written: the DISTINCT stays
    AntiJoin, // NOT IN that PostgreSQL gets as NOT EXISTS
    NotIn, // NOT IN on both engines
};

struct Case {
    const char* why;
    const char* oracle;
    const char* handWritten; // the same query in SQL both engines read
    Shape shape;
};

class SubqueryRewriteTest : public BackendTest {
protected:
    // The tables differ in what the rewrites depend on. ORG.ID is unique through its index yet
    // nullable, with one NULL row; MEMBER.ORG_ID and LOOSE.ORG_ID have neither a unique key nor
    // NOT NULL; SETTING declares both columns NOT NULL; CODED.ID is VARCHAR(10) where
    // MEMBER.ORG_ID is TEXT. Expected rows in the cases rest on these inserts, so changing one row
    // can change several of them.
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is checked here before
        // db is used.
        if (IsSkipped())
            return;
        // Members: organisation 1 in two groups, 2 listed twice, a NULL member, a deleted
        // member, 9 without an organisation row; names tie ('a' twice) and one is NULL.
        db->exec("CREATE TABLE ORG (ID TEXT, NAME TEXT);"
                 "INSERT INTO ORG VALUES ('1', 'b'), ('2', 'a'), ('3', 'a'), ('4', NULL),"
                 " (NULL, 'n');"
                 "CREATE UNIQUE INDEX ORG_KEY ON ORG (ID);"
                 "CREATE TABLE MEMBER (GRP TEXT, ORG_ID TEXT, STATE TEXT);"
                 "INSERT INTO MEMBER VALUES ('g1', '1', '1'), ('g2', '1', '1'), ('g1', '2', '1'),"
                 " ('g1', '2', '1'), ('g2', NULL, '1'), ('g1', '3', 'D'), ('g2', '9', '1'),"
                 " ('g3', '4', NULL);"
                 "CREATE TABLE CODED (ID VARCHAR(10), NAME TEXT);"
                 "INSERT INTO CODED VALUES ('1', 'x'), ('2', 'y'), (NULL, 'z');"
                 "CREATE TABLE SETTING (ORG_ID TEXT NOT NULL, OWNER TEXT NOT NULL);"
                 "INSERT INTO SETTING VALUES ('1', 'o'), ('3', 'o'), ('2', 'p');"
                 "CREATE TABLE LOOSE (ORG_ID TEXT);"
                 "INSERT INTO LOOSE VALUES ('1'), (NULL);"
                 "CREATE TABLE NUM (ID INTEGER);"
                 "INSERT INTO NUM VALUES (1), (2);"
                 "CREATE TABLE CODES (CODE TEXT);"
                 "INSERT INTO CODES VALUES ('1'), ('01'), ('2');");
    }

    // The dialect has to follow the engine behind db, because check runs the text there. db is the
    // catalog too.
    Translation translate(const std::string& oracle, bool paged) const
    {
        return onSqlite() ? translateToSqlite(oracle, *db, paged)
                          : translateToPostgres(oracle, *db, paged);
    }

    // Reads the SQL as plain text. Shapes that differ by engine call this method again with the
    // shape that holds for the current one.
    void expectShape(const std::string& sql, Shape shape) const
    {
        switch (shape) {
        case Shape::SemiJoin:
            EXPECT_EQ(sql.find("DISTINCT"), std::string::npos);
            EXPECT_NE(sql.find(" IN (SELECT "), std::string::npos);
            break;
        case Shape::SemiJoinOnPostgres:
            expectShape(sql, onSqlite() ? Shape::Kept : Shape::SemiJoin);
            break;
        case Shape::OuterSemiJoin:
            if (!onSqlite())
                return expectShape(sql, Shape::SemiJoin);
            // The counts are exact because one rewrite must happen and the other must not: in the
            // stock-add case D meets the unique ORG.ID and becomes IN, while V meets MEMBER.GRP,
            // which repeats, and keeps its DISTINCT.
            EXPECT_EQ(occurrences(sql, " IN (SELECT "), 1u);
            EXPECT_EQ(occurrences(sql, "DISTINCT"), 1u);
            break;
        case Shape::NoDistinct:
            EXPECT_EQ(sql.find("DISTINCT"), std::string::npos);
            break;
        case Shape::Kept:
            EXPECT_NE(sql.find("DISTINCT"), std::string::npos);
            EXPECT_EQ(sql.find(" IN (SELECT "), std::string::npos);
            break;
        case Shape::AntiJoin:
            EXPECT_NE(sql.find(onSqlite() ? " NOT IN (SELECT " : "NOT EXISTS (SELECT 1 "),
                      std::string::npos);
            break;
        case Shape::NotIn:
            EXPECT_NE(sql.find(" NOT IN (SELECT "), std::string::npos);
            EXPECT_EQ(sql.find("EXISTS"), std::string::npos);
            break;
        }
    }

    // Holds the whole and the paged translation against one run of handWritten. In the first
    // semi-join case STATE <> 'D' leaves members 1, 2, 9 and NULL (4 has a NULL state), and ORG
    // knows only 1 and 2, so the rows are "1|b 2|a" and countSql gives "2".
    void check(const Case& c)
    {
        SCOPED_TRACE(c.why);
        const Rows expected = sorted(db->query(c.handWritten));
        for (bool paged : {false, true}) {
            const Translation t = translate(c.oracle, paged);
            SCOPED_TRACE(t.sql);
            expectShape(t.sql, c.shape);
            EXPECT_EQ(show(sorted(db->query(t.sql))), show(expected));
            // Counts rows, not what they hold: the COUNT(*) case returns a single row saying 4, so
            // countSql must give 1.
            EXPECT_EQ(show(db->query(t.countSql)), std::to_string(expected.size()));
        }
    }
};

TRAVO_ON_BOTH_BACKENDS(SubqueryRewriteTest);

// DISTINCT can go in these cases because IN and EXISTS ask only whether a match exists; a second
// equal row adds nothing.
TEST_P(SubqueryRewriteTest, JoinsOntoDistinctSubSelectsBecomeSemiJoins)
{
    // The stock-add case, traced: organisation 1 is in g1 and g2, whose members not deleted are 1,
    // 2, 9 and NULL. ORG leaves 1 and 2, D.ORG_ID <> '1' leaves 2, and 2 has no SETTING row for
    // 'o', so the one row is "2|a". In the LOOSE case MEMBER lists 1 twice, and both of those rows
    // must come out.
    const Case cases[] = {
        {"one row per organisation however often it is a member",
         "SELECT O.ID, O.NAME FROM ORG O, (SELECT DISTINCT M.ORG_ID FROM MEMBER M"
         " WHERE M.STATE <> 'D') D WHERE D.ORG_ID = O.ID ORDER BY O.NAME",
         "SELECT O.ID, O.NAME FROM ORG O JOIN (SELECT DISTINCT M.ORG_ID FROM MEMBER M"
         " WHERE M.STATE <> 'D') D ON D.ORG_ID = O.ID",
         Shape::SemiJoin},
        {"the stock-add shape: nested DISTINCT, the column compared and outer-joined",
         "SELECT O.ID, O.NAME FROM ORG O, (SELECT * FROM SETTING WHERE OWNER = 'o') B,"
         " (SELECT DISTINCT U.ORG_ID FROM MEMBER U, (SELECT DISTINCT GRP FROM MEMBER"
         " WHERE ORG_ID = '1' AND STATE <> 'D') V WHERE U.GRP = V.GRP AND U.STATE <> 'D') D"
         " WHERE D.ORG_ID = O.ID AND D.ORG_ID = B.ORG_ID(+) AND B.ORG_ID IS NULL"
         " AND D.ORG_ID <> '1' ORDER BY O.NAME",
         "SELECT O.ID, O.NAME FROM ORG O JOIN (SELECT DISTINCT U.ORG_ID FROM MEMBER U"
         " JOIN (SELECT DISTINCT GRP FROM MEMBER WHERE ORG_ID = '1' AND STATE <> 'D') V"
         " ON U.GRP = V.GRP WHERE U.STATE <> 'D') D ON D.ORG_ID = O.ID"
         " LEFT JOIN (SELECT * FROM SETTING WHERE OWNER = 'o') B ON D.ORG_ID = B.ORG_ID"
         " WHERE B.ORG_ID IS NULL AND D.ORG_ID <> '1'",
         Shape::OuterSemiJoin},
        {"a partner column with many rows per value",
         "SELECT M.GRP FROM MEMBER M, (SELECT DISTINCT ORG_ID FROM LOOSE) D"
         " WHERE D.ORG_ID = M.ORG_ID",
         "SELECT M.GRP FROM MEMBER M WHERE M.ORG_ID = '1'", Shape::SemiJoinOnPostgres},
        {"a sub-select passing a column of another one on",
         "SELECT O.ID FROM ORG O, (SELECT DISTINCT X.ORG_ID FROM (SELECT ORG_ID FROM MEMBER) X)"
         " D WHERE D.ORG_ID = O.ID",
         "SELECT O.ID FROM ORG O WHERE O.ID IN (SELECT ORG_ID FROM MEMBER)", Shape::SemiJoin},
        {"a count over the join",
         "SELECT COUNT(*) AS N FROM ORG O, (SELECT DISTINCT ORG_ID FROM MEMBER) D"
         " WHERE O.ID = D.ORG_ID",
         "SELECT COUNT(*) FROM (SELECT DISTINCT ORG_ID FROM MEMBER) D JOIN ORG O"
         " ON O.ID = D.ORG_ID",
         Shape::SemiJoin},
        {"DISTINCT inside IN changes no set",
         "SELECT ID FROM ORG WHERE ID IN (SELECT DISTINCT ORG_ID FROM MEMBER)",
         "SELECT ID FROM ORG WHERE ID IN (SELECT ORG_ID FROM MEMBER)", Shape::SemiJoin},
        {"nor inside a correlated EXISTS",
         "SELECT O.ID FROM ORG O WHERE EXISTS (SELECT DISTINCT M.GRP FROM MEMBER M"
         " WHERE M.ORG_ID = O.ID)",
         "SELECT O.ID FROM ORG O WHERE O.ID IN ('1', '2', '3', '4')", Shape::NoDistinct},
    };
    for (const Case& c : cases)
        check(c);
}

// A join can do what IN cannot: repeat an outer row, keep one without a match, or hand on the
// sub-select's column.
TEST_P(SubqueryRewriteTest, JoinsThatASemiJoinWouldChangeStayAsWritten)
{
    // With two columns, DISTINCT keeps both (1, g1) and (1, g2), so the join gives 1, 1, 2, 3, 4
    // where IN would give 1 once. The outer join keeps all five ORG rows, including the NULL ID
    // that IN would drop.
    const Case cases[] = {
        {"the join column differs in type from the sub-select's",
         "SELECT C.ID FROM CODED C, (SELECT DISTINCT ORG_ID FROM MEMBER) D WHERE D.ORG_ID = C.ID",
         "SELECT C.ID FROM CODED C WHERE C.ID IN ('1', '2')", Shape::Kept},
        {"the sub-select's column is shown",
         "SELECT O.ID, D.ORG_ID FROM ORG O, (SELECT DISTINCT ORG_ID FROM MEMBER) D"
         " WHERE D.ORG_ID = O.ID",
         "SELECT O.ID, O.ID FROM ORG O WHERE O.ID IN ('1', '2', '3', '4')", Shape::Kept},
        {"the sub-select is outer-joined",
         "SELECT O.ID FROM ORG O, (SELECT DISTINCT ORG_ID FROM MEMBER) D"
         " WHERE O.ID = D.ORG_ID(+)",
         "SELECT O.ID FROM ORG O", Shape::Kept},
        {"the sub-select gives two columns",
         "SELECT O.ID FROM ORG O, (SELECT DISTINCT ORG_ID, GRP FROM MEMBER) D"
         " WHERE D.ORG_ID = O.ID",
         "SELECT O.ID FROM ORG O JOIN (SELECT DISTINCT ORG_ID, GRP FROM MEMBER) D"
         " ON D.ORG_ID = O.ID",
         Shape::Kept},
        {"the column is read by something other than a comparison",
         "SELECT O.ID FROM ORG O, (SELECT DISTINCT ORG_ID FROM MEMBER) D"
         " WHERE D.ORG_ID = O.ID AND D.ORG_ID || 'x' <> '2x'",
         "SELECT O.ID FROM ORG O WHERE O.ID IN ('1', '3', '4')", Shape::Kept},
    };
    for (const Case& c : cases)
        check(c);
    // SQLite compares a text with an integer as numbers: '1' and '01' are two rows of the
    // DISTINCT that both meet 1, which a semi-join would count once.
    if (onSqlite())
        check({"an integer joined to texts",
               "SELECT N.ID FROM NUM N, (SELECT DISTINCT CODE FROM CODES) D WHERE D.CODE = N.ID",
               "SELECT N.ID FROM NUM N JOIN (SELECT DISTINCT CODE FROM CODES) D"
               " ON D.CODE = N.ID",
               Shape::Kept});
    // Without DISTINCT every member row counts.
    const Translation duplicates = translate(
        "SELECT O.ID FROM ORG O, (SELECT ORG_ID FROM MEMBER) D WHERE D.ORG_ID = O.ID", false);
    EXPECT_EQ(duplicates.sql.find(" IN (SELECT "), std::string::npos) << duplicates.sql;
    // MEMBER lists 1 and 2 twice each. 3 counts although its state is 'D', as nothing filters on
    // STATE here; the NULL and 9 meet no ORG row.
    EXPECT_EQ(show(sorted(db->query(duplicates.sql))), "1 1 2 2 3 4");
}

// The two forms part ways at NULL: a comparison with NULL is unknown, so NOT IN refuses the row,
// while NOT EXISTS finds no match and keeps it. The rewrite therefore needs both sides free of
// NULL, by declaration or by a condition.
TEST_P(SubqueryRewriteTest, NotInBecomesNotExistsOnlyWhereNoNullCanMeetIt)
{
    // LOOSE holds '1' and NULL, so the first case gives no rows where NOT EXISTS would give 2, 3
    // and 4. In the second, SETTING lists 1, 2 and 3: NOT IN gives 4 alone, and NOT EXISTS would
    // add the NULL ID. In the fourth, the sub-select shrinks to '1' and O.ID <> '9' drops the
    // NULL, so both forms give 2, 3 and 4.
    const Case cases[] = {
        {"a NULL in the sub-select makes NOT IN true for no row",
         "SELECT O.ID FROM ORG O WHERE O.ID IS NOT NULL AND O.ID NOT IN"
         " (SELECT L.ORG_ID FROM LOOSE L)",
         "SELECT O.ID FROM ORG O WHERE O.ID IS NOT NULL AND O.ID NOT IN"
         " (SELECT L.ORG_ID FROM LOOSE L)",
         Shape::NotIn},
        {"a NULL operand is never NOT IN a list that has rows",
         "SELECT O.ID FROM ORG O WHERE O.ID NOT IN (SELECT S.ORG_ID FROM SETTING S)",
         "SELECT O.ID FROM ORG O WHERE O.ID NOT IN (SELECT S.ORG_ID FROM SETTING S)", Shape::NotIn},
        {"NOT NULL columns on both sides",
         "SELECT S.ORG_ID FROM SETTING S WHERE S.OWNER = 'p' AND S.ORG_ID NOT IN"
         " (SELECT T.ORG_ID FROM SETTING T WHERE T.OWNER = 'o')",
         "SELECT S.ORG_ID FROM SETTING S WHERE S.OWNER = 'p' AND S.ORG_ID NOT IN"
         " (SELECT T.ORG_ID FROM SETTING T WHERE T.OWNER = 'o')",
         Shape::AntiJoin},
        {"conditions that refuse NULL on either side",
         "SELECT O.ID FROM ORG O WHERE O.ID <> '9' AND O.ID NOT IN (SELECT ORG_ID FROM LOOSE"
         " WHERE ORG_ID > '0')",
         "SELECT O.ID FROM ORG O WHERE O.ID IN ('2', '3', '4')", Shape::AntiJoin},
        {"an empty sub-select keeps even the NULL operand",
         "SELECT O.NAME FROM ORG O WHERE O.ID NOT IN (SELECT ORG_ID FROM LOOSE WHERE ORG_ID ="
         " 'none')",
         "SELECT O.NAME FROM ORG O", Shape::NotIn},
    };
    for (const Case& c : cases)
        check(c);
}

// An outer join on a unique key neither adds nor removes rows, so a count could do without it, but
// here EXISTS names O.ID and the count could not run without ORG. MEMBER has 1 twice and 3 once,
// so the count is 3.
TEST_P(SubqueryRewriteTest, ACountKeepsTheJoinsThatItsSubSelectsRead)
{
    // ORG is joined on its unique key and nothing else reads it: only the EXISTS does.
    check({"an outer-joined table read inside EXISTS",
           "SELECT M.GRP FROM MEMBER M, ORG O WHERE M.ORG_ID = O.ID(+) AND EXISTS"
           " (SELECT 1 FROM SETTING S WHERE S.ORG_ID = O.ID AND S.OWNER = 'o')",
           "SELECT M.GRP FROM MEMBER M WHERE M.ORG_ID IN ('1', '3')", Shape::NoDistinct});
}

// Runs on the tables of the migrations, so the translator sees the schema's own keys. No
// PostgreSQL server is needed, as that translation is only read as text.
TEST(SubqueryRewrite, TheStockAddCandidatesBecomeSemiJoins)
{
    SqliteTestDb db;
    for (const travo::db::Migration& step : travo::db::schemaMigrations())
        db.exec(step.sql);
    // As the stock window's add dialog builds it.
    const std::string candidates =
        " select '0' as selected,a.org_code,a.org_name,a.org_id  from bas_org a, ( select * "
        "from stk_org_set where owner_orgid = 'O1'    and last_operate<> 'D' ) b, (select "
        "distinct u.org_id from uni_org u,     ( select distinct union_id from uni_org where "
        "org_id = 'O1'            and last_operate <> 'D' ) v      where u.union_id = "
        "v.union_id and u.last_operate<> 'D' ) d  where  d.org_id = a.org_id  and d.org_id = "
        "b.org_id(+)  and b.org_id is null and d.org_id <> 'O1' order by a.org_name ";
    const Translation t = translateToSqlite(candidates, db, true);
    // The organisations are searched by their key; the groups' members stay joined.
    EXPECT_EQ(occurrences(t.sql, " IN (SELECT "), 1u) << t.sql;
    EXPECT_EQ(occurrences(t.sql, "SELECT DISTINCT UNION_ID"), 1u) << t.sql;
    EXPECT_NE(t.sql.find("LEFT JOIN (SELECT"), std::string::npos) << t.sql;
    // The statement joins B to D, but D is no longer a table once it is an IN condition. d.org_id
    // = a.org_id makes the two columns equal, so A.ORG_ID takes its place.
    EXPECT_NE(t.sql.find("ON A.ORG_ID = B.ORG_ID"), std::string::npos) << t.sql;
    // The rows are not looked at; the two calls show that SQLite accepts both statements.
    db.query(t.sql);
    db.query(t.countSql);
    const Translation pg = translateToPostgres(candidates, db, true);
    EXPECT_EQ(occurrences(pg.sql, " IN (SELECT "), 2u) << pg.sql;
    EXPECT_EQ(pg.sql.find("DISTINCT"), std::string::npos) << pg.sql;
}

} // namespace
} // namespace travo::sql::test
