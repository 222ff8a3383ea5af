// The order a paged statement is given: its own keys, then what tells its rows apart.
#include "tests/server/sql/SqliteTestDb.h"

#include "server/db/Schema.h"

#include <gtest/gtest.h>

namespace travo::sql::test {
namespace {

// Takes the last ORDER BY, so one in an earlier sub-select is passed over when the statement has
// its own; 10 is the length of " ORDER BY ". Without any, the text is empty, as the aggregate case
// expects.
std::string orderOf(const std::string& sql)
{
    const std::size_t at = sql.rfind(" ORDER BY ");
    return at == std::string::npos ? "" : sql.substr(at + 10);
}

TEST(TotalOrder, PagedStatementsEndWithTheKeysThatTellTheirRowsApart)
{
    // The schema has to be in place before translating, because the keys to add are looked up in
    // this catalog.
    SqliteTestDb db;
    for (const travo::db::Migration& step : travo::db::schemaMigrations())
        db.exec(step.sql);
    struct Case {
        const char* why;
        const char* oracle;
        const char* order; // as printed for SQLite
    };
    // In the CREATE_DATE case the last own key is DESC NULLS FIRST, so the added ORG_ID runs that
    // way too. UNI_ORG joined on ORG_ID alone can match several rows per organisation, so UNION_ID
    // and ORG_ID are both added. BUY_ORGID meets the whole key of BAS_ORG, which gives at most one
    // row, so only ORD_ID is added there. For DISTINCT the added keys are the result column
    // positions, 1 and 2.
    const Case cases[] = {
        {"the driving table's key after the own keys",
         "SELECT A.ORG_ID FROM BAS_ORG A ORDER BY A.ORG_NAME",
         "A.ORG_NAME NULLS LAST, A.ORG_ID NULLS LAST"},
        {"a statement without ORDER BY", "SELECT ORG_NAME FROM BAS_ORG",
         "BAS_ORG.ORG_ID NULLS LAST"},
        {"the keys run as the last own key runs: newest first keeps the later row first",
         "SELECT A.ORG_ID FROM BAS_ORG A ORDER BY A.ORG_NAME, A.CREATE_DATE DESC",
         "A.ORG_NAME NULLS LAST, A.CREATE_DATE DESC NULLS FIRST, A.ORG_ID DESC NULLS FIRST"},
        {"a key already ordered by is not repeated",
         "SELECT A.ORG_ID FROM BAS_ORG A ORDER BY A.ORG_ID DESC", "A.ORG_ID DESC NULLS FIRST"},
        {"a table joined on its whole key adds nothing",
         "SELECT A.ORD_ID FROM TRA_ORDER A, BAS_ORG D WHERE A.BUY_ORGID = D.ORG_ID"
         " ORDER BY D.ORG_NAME, A.ORD_CODE",
         "D.ORG_NAME NULLS LAST, A.ORD_CODE NULLS LAST, A.ORD_ID NULLS LAST"},
        {"a table joined on part of its key adds its key",
         "SELECT B.ORG_NAME FROM BAS_ORG B, UNI_ORG A WHERE A.ORG_ID(+) = B.ORG_ID"
         " ORDER BY B.ORG_NAME",
         "B.ORG_NAME NULLS LAST, B.ORG_ID NULLS LAST, A.UNION_ID NULLS LAST,"
         " A.ORG_ID NULLS LAST"},
        {"a subquery by its columns",
         "SELECT S.ORG_ID FROM (SELECT DISTINCT ORG_ID FROM UNI_ORG) S", "S.ORG_ID NULLS LAST"},
        {"DISTINCT by its result columns",
         "SELECT DISTINCT A.ORG_NAME, A.ORG_TYPE FROM BAS_ORG A ORDER BY A.ORG_NAME",
         "A.ORG_NAME NULLS LAST, 1 NULLS LAST, 2 NULLS LAST"},
        {"one row of aggregates keeps its order", "SELECT COUNT(*) AS N FROM BAS_ORG", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Translation paged = translateToSqlite(c.oracle, db, true);
        EXPECT_EQ(orderOf(paged.sql), c.order) << paged.sql;
        db.query(paged.sql); // the engine takes it
    }
    // A whole list keeps the statement's own order.
    EXPECT_EQ(orderOf(translateToSqlite(cases[0].oracle, db).sql), "A.ORG_NAME NULLS LAST");
}

} // namespace
} // namespace travo::sql::test
