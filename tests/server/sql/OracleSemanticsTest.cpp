// The Oracle value, ordering and naming rules the translator relies on, each shown on data.

#include "tests/server/sql/BackendTest.h"

#include <gtest/gtest.h>

namespace travo::sql::test {

namespace {

// Writes the first column of the rows as one text that a case can state as a literal: the values 1
// and NULL give "1,NULL", and no rows give "".
std::string column(const Rows& rows)
{
    std::string text;
    for (const Row& row : rows)
        text += (text.empty() ? "" : ",") + row.at(0).value_or("NULL");
    return text;
}

// The rows of D cover the ways F and G can meet: equal in row 1, one of them NULL in row 2, both
// NULL in row 3, different in row 4. The dates are text that sorts by time and mark the first and
// last second of October and the start of November.
class OracleSemanticsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // When the backend is skipped db is null, and the base SetUp() cannot end this function.
        if (IsSkipped())
            return;
        db->exec("CREATE TABLE D (ID INTEGER, F TEXT, G TEXT, NAME TEXT, DT TEXT);"
                 "INSERT INTO D VALUES (1, '1', '1', 'Abc', '2011-10-01 00:00:00'),"
                 " (2, '2', NULL, 'abc', '2011-10-31 23:59:59'),"
                 " (3, NULL, NULL, 'a*b', '2011-11-01 00:00:00'),"
                 " (4, '3', '4', 'a_b', NULL);"
                 "CREATE TABLE CODES (CODE TEXT, PARENT_ID TEXT);"
                 "INSERT INTO CODES VALUES ('0003', NULL), ('0012', NULL), ('000101', '7');");
    }

    std::string run(const std::string& oracle) { return column(db->queryOracle(oracle)); }
};

TRAVO_ON_BOTH_BACKENDS(OracleSemanticsTest);

// The expected values are in the form column() writes, so "" stands for a statement that returns
// no rows.
struct ValueCase {
    const char* what;
    const char* oracle;
    const char* values;
};

TEST_P(OracleSemanticsTest, ValuesAsOracleComputesThem)
{
    // Some results need a trace. DECODE(F, G) gives "same" in row 3 because both are NULL, where =
    // would not hold. The highest code without a parent is '0012', so plus one it is the number 13
    // without its zeros. In the NOT case, row 1 fails on F, rows 2 and 4 on ID, and row 3 because
    // a comparison with NULL is unknown and NOT leaves it so. 10 - (4 - 1) * 2 is 10 - 6, so 4
    // shows that the brackets survived.
    const ValueCase cases[] = {
        {"DECODE matches NULL with NULL and has no default",
         "SELECT DECODE(F, NULL, '0', '1', F) FROM D ORDER BY ID", "1,NULL,0,NULL"},
        {"DECODE against a column treats two NULLs as equal",
         "SELECT DECODE(F, G, 'same', 'diff') FROM D ORDER BY ID", "same,diff,same,diff"},
        {"'' is NULL in a cast", "SELECT CAST('' AS CHAR(10)) FROM D WHERE ID = 1", "NULL"},
        {"x <> '' is never true", "SELECT ID FROM D WHERE F <> ''", ""},
        {"x = '' is never true either", "SELECT ID FROM D WHERE NVL(F, '') = ''", ""},
        {"CHAR(n) pads with blanks", "SELECT CAST('ab' AS CHAR(4)) || '|' FROM D WHERE ID = 1",
         "ab  |"},
        {"CHAR(n) of a column pads too, and keeps NULL",
         "SELECT CAST(F AS CHAR(3)) || '|' FROM D ORDER BY ID", "1  |,2  |,|,3  |"},
        {"VARCHAR2 keeps a blank", "SELECT CAST(' ' AS VARCHAR2(100)) || '|' FROM D WHERE ID = 1",
         " |"},
        {"NULLs last going up", "SELECT F FROM D ORDER BY F", "1,2,3,NULL"},
        {"NULLs first going down", "SELECT F FROM D ORDER BY F DESC", "NULL,3,2,1"},
        {"explicit NULLS FIRST is kept", "SELECT F FROM D ORDER BY F NULLS FIRST", "NULL,1,2,3"},
        {"LIKE is case-sensitive", "SELECT NAME FROM D WHERE NAME LIKE 'a%' ORDER BY ID",
         "abc,a*b,a_b"},
        {"LIKE on an upper-cased column", "SELECT ID FROM D WHERE UPPER(NAME) like '%BC%'", "1,2"},
        {"GLOB's own wildcards are plain characters in LIKE",
         "SELECT NAME FROM D WHERE NAME LIKE 'a*%'", "a*b"},
        {"_ matches one character; ESCAPE makes it literal",
         "SELECT NAME FROM D WHERE NAME LIKE 'a\\_b' ESCAPE '\\'", "a_b"},
        {"NOT LIKE", "SELECT ID FROM D WHERE NAME NOT LIKE 'a%' ORDER BY ID", "1"},
        {"a backslash is a plain character without ESCAPE",
         "SELECT NAME FROM D WHERE NAME LIKE 'a\\_b'", ""},
        {"LIKE reads a number as its text", "SELECT ID FROM D WHERE ID LIKE '3%'", "3"},
        {"a number compared with a text column", "SELECT ID FROM D WHERE F = 2", "2"},
        {"arithmetic on a text column", "SELECT F * 2 FROM D WHERE ID = 4", "6"},
        {"|| turns numbers into text", "SELECT ID || '-' || F FROM D ORDER BY ID",
         "1-1,2-2,3-,4-3"},
        {"NVL of a text column with a number default", "SELECT NVL(F, 0) FROM D ORDER BY ID",
         "1,2,0,3"},
        {"AVG of whole numbers", "SELECT AVG(ID) FROM D", "2.5"},
        {"DECODE with number results beside a text column",
         "SELECT DECODE(F, '1', 10, F) FROM D ORDER BY ID", "10,2,NULL,3"},
        {"MAX of a text code plus one is a number",
         "SELECT NVL(MAX(CODE)+1,'1') AS CODE FROM CODES WHERE PARENT_ID IS NULL", "13"},
        {"no code yet gives the default, converted to a number as NVL does",
         "SELECT nvl(Max(CODE)+1,'01') AS CODE FROM CODES WHERE PARENT_ID='none'", "1"},
        {"ROWNUM numbers the rows", "SELECT ROWNUM AS KEY_ID, F FROM D", "1,2,3,4"},
        {"|| skips NULL operands", "SELECT 'a' || F || 'b' FROM D ORDER BY ID", "a1b,a2b,ab,a3b"},
        {"|| of NULLs only is NULL", "SELECT F || G FROM D ORDER BY ID", "11,2,NULL,34"},
        {"to_date of constants compares with stored dates",
         "SELECT ID FROM D WHERE DT between to_date('2011-10-01 00:00:00','yyyy-mm-dd HH24:MI:SS')"
         " and to_date('2011-10-31 23:59:59','yyyy-mm-dd HH24:MI:SS') ORDER BY ID",
         "1,2"},
        {"to_date with a short format",
         "SELECT ID FROM D WHERE DT >= to_date('2011-11-01',"
         "'YYYY-MM-DD')",
         "3"},
        {"IN lists and BETWEEN",
         "SELECT ID FROM D WHERE F IN ('1', '3') OR ID BETWEEN 2 AND 2 "
         "ORDER BY ID DESC",
         "4,2,1"},
        {"NOT binds weaker than the comparison",
         "SELECT ID FROM D WHERE NOT F = '1' AND NOT (ID = 2 OR ID = 4)", ""},
        {"nested arithmetic keeps its grouping", "SELECT 10 - (4 - 1) * 2 FROM D WHERE ID = 1",
         "4"},
        {"division is exact", "SELECT 7 / 2 FROM D WHERE ID = 1", "3.5"},
        {"DISTINCT", "SELECT DISTINCT G FROM D ORDER BY G", "1,4,NULL"},
        {"CASE", "SELECT CASE WHEN F IS NULL THEN 'none' ELSE F END FROM D ORDER BY ID",
         "1,2,none,3"},
        {"CAST to NUMBER(p,s) rounds", "SELECT CAST('2.345' AS NUMBER(10,2)) FROM D WHERE ID = 1",
         "2.35"},
        {"COUNT", "SELECT COUNT(*) FROM D WHERE G IS NOT NULL", "2"},
        {"DUAL has one row", "SELECT NVL(MAX(DUMMY), 'none') || '!' FROM DUAL", "X!"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the try so that the failure message can show it; it is empty when the
        // translation itself threw.
        std::string sql;
        try {
            sql = db->translate(c.oracle).sql;
            EXPECT_EQ(column(db->query(sql)), c.values) << sql;
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what() << " / " << sql;
        }
    }
}

TEST_P(OracleSemanticsTest, LikeWithAColumnPatternNeedsCaseSensitiveLike)
{
    // The pattern comes from a column, so its text is not known when the statement is translated,
    // and on SQLite the comparison relies on this setting. The pattern is 'Abc'; ignoring case,
    // 'abc' in row 2 would match too and the answer would be "1,2". PostgreSQL's LIKE respects
    // case without a setting.
    if (onSqlite())
        db->exec("PRAGMA case_sensitive_like = 1");
    EXPECT_EQ(run("SELECT A.ID FROM D A, D B WHERE B.ID = 1 AND A.NAME LIKE B.NAME"), "1");
}

TEST_P(OracleSemanticsTest, LabelsAreUpperCaseUniqueAndExpandStars)
{
    db->exec("CREATE TABLE ORG (ORG_ID TEXT, ORG_NAME TEXT)");
    Translation t = db->translate(
        "select a.*, b.org_name, '0' as Selected, nvl(a.org_id, 'x'), b.org_name Org_Name_1 "
        "from org a, org b");
    // The star already gives ORG_NAME, so b.org_name needs a suffix. It gets _2 and not _1,
    // because ORG_NAME_1 is an alias the statement itself gives further on. An expression without
    // an alias is labelled with its own text in upper case and without the blank, even inside the
    // quoted 'x'.
    std::vector<std::string> expected = {"ORG_ID",   "ORG_NAME",          "ORG_NAME_2",
                                         "SELECTED", "NVL(A.ORG_ID,'X')", "ORG_NAME_1"};
    EXPECT_EQ(t.columnLabels, expected);
    std::vector<std::string> names;
    // The table is empty, so this is about the names alone: the backend must report the labels
    // that the translation announced.
    db->query(t.sql, &names);
    EXPECT_EQ(names, expected) << t.sql;
}

TEST_P(OracleSemanticsTest, StarOverASubqueryUsesItsColumns)
{
    Translation t = db->translate(
        "SELECT A.* FROM (SELECT ID, F AS FLAG FROM D) A WHERE 1=1 ORDER BY A.ID DESC");
    // The star takes the subquery's select list and not the columns of D, so F appears under its
    // alias FLAG, and NAME and DT do not appear.
    EXPECT_EQ(t.columnLabels, (std::vector<std::string>{"ID", "FLAG"}));
    EXPECT_EQ(column(db->query(t.sql)), "4,3,2,1");
}

TEST_P(OracleSemanticsTest, ToDateFoldsIntoTheStoredForm)
{
    Translation t = db->translate(
        "SELECT ID FROM D WHERE DT >= to_date('2011-10-20 06:29:32','yyyy-mm-dd HH24:MI:SS')");
    // The call is worked out during translation and leaves a literal in the form the dates are
    // stored in, so the comparison is one between two texts.
    EXPECT_NE(t.sql.find("'2011-10-20 06:29:32'"), std::string::npos) << t.sql;
    // February has no 30th day, so the statement is refused during translation and never reaches
    // the database.
    EXPECT_THROW(db->translate("SELECT ID FROM D WHERE DT >= "
                               "to_date('2011-02-30 00:00:00','yyyy-mm-dd HH24:MI:SS')"),
                 SqlError);
    // A column's value is not known during translation and cannot be folded into a literal, so
    // to_date of a column is an error too.
    EXPECT_THROW(db->translate("SELECT ID FROM D WHERE DT >= to_date(F,'yyyy-mm-dd')"), SqlError);
}

} // namespace

} // namespace travo::sql::test
