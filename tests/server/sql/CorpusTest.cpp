// Every statement the windows send, with realistic values: it parses, prints and reparses to
// the same tree, translates, and SQLite accepts the translation over the platform's tables.

#include "tests/server/sql/SqliteTestDb.h"

#include "server/db/Schema.h"
#include "server/sql/OraclePrinter.h"
#include "server/sql/Parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace travo::sql::test {

namespace {

// A file that cannot be opened gives an empty string and no error; the minimum size checked in the
// first test is what notices it.
std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct CorpusStatement {
    int line;
    std::string sql;
};

// Each line is a whole statement. Lines that are blank or start with # are skipped but still
// counted, so the number matches the file.
std::vector<CorpusStatement> loadCorpus()
{
    std::vector<CorpusStatement> statements;
    std::istringstream lines(readFile(TRAVO_SQL_CORPUS_DIR "/statements.sql"));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.find_first_not_of(' ') == std::string::npos || line[0] == '#')
            continue;
        statements.push_back({number, line});
    }
    return statements;
}

class CorpusTest : public ::testing::Test {
protected:
    // The server's own tables, so the corpus cannot drift from what it runs on.
    void SetUp() override
    {
        // The steps run in the order of the list, since a later one may alter what an earlier one
        // created.
        for (const travo::db::Migration& step : travo::db::schemaMigrations())
            db.exec(step.sql);
    }

    SqliteTestDb db;
};

TEST_F(CorpusTest, EveryStatementTranslatesAndPrepares)
{
    std::vector<CorpusStatement> corpus = loadCorpus();
    ASSERT_GE(corpus.size(), 50u);
    for (const CorpusStatement& statement : corpus) {
        SCOPED_TRACE("statements.sql line " + std::to_string(statement.line));
        // Caught per statement, so one that fails to parse, translate or run is reported with its
        // line and the others are still tried.
        try {
            Translation t = translateToSqlite(statement.sql, db);
            std::vector<std::string> names;
            db.query(t.sql, &names);
            // The names SQLite reports must be the labels the translator promised, in the same
            // order.
            EXPECT_EQ(names, t.columnLabels) << t.sql;
            // SQLite does not reorder the tables of a CROSS JOIN, so one in the translation would
            // take the join order away from its planner.
            EXPECT_EQ(t.sql.find("CROSS JOIN"), std::string::npos);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST_F(CorpusTest, PrintingAndReparsingGivesTheSameStatement)
{
    for (const CorpusStatement& statement : loadCorpus()) {
        SCOPED_TRACE("statements.sql line " + std::to_string(statement.line));
        std::string printed = OraclePrinter().print(*Parser(statement.sql).parseStatement());
        // Trees are compared through their printed text: if the second print equals the first,
        // reparsing lost nothing that the printer shows.
        std::string reprinted = OraclePrinter().print(*Parser(printed).parseStatement());
        EXPECT_EQ(printed, reprinted);
        // Catches what the first print may already have lost, which the two prints alone would
        // agree on.
        EXPECT_EQ(translateToSqlite(printed, db).sql, translateToSqlite(statement.sql, db).sql);
    }
}

TEST_F(CorpusTest, TypicalStatementsTranslateAsExpected)
{
    // The (+) makes A the optional side although it is listed first, so B must lead and A follow
    // the LEFT JOIN. The IS NULL test has to stay in the WHERE: inside the ON it would no longer
    // pick the users without a partner row.
    std::string members =
        translateToSqlite(
            "SELECT B.USER_ID FROM (SELECT USER_ID FROM TRA_USER_BUY_CATALOG WHERE BUY_ORGID = "
            "'O''1' AND LAST_OPERATE <> 'D') A, USR_USER B WHERE A.USER_ID(+) = B.USER_ID "
            "AND A.USER_ID IS NULL",
            db)
            .sql;
    EXPECT_EQ(members,
              "SELECT B.USER_ID AS \"USER_ID\" FROM USR_USER B LEFT JOIN (SELECT USER_ID AS "
              "\"USER_ID\" FROM TRA_USER_BUY_CATALOG WHERE BUY_ORGID = 'O''1' AND LAST_OPERATE "
              "<> 'D') A ON A.USER_ID = B.USER_ID WHERE A.USER_ID IS NULL");
    // MAX(...)+1 is a number, so the default '01' is folded to the number 1. Names come out in
    // upper case whatever the statement wrote.
    std::string code = translateToSqlite(" SELECT nvl(Max(Union_CODE)+1,'01') AS CODE  FROM "
                                         "Uni_Union  WHERE PARENT_ID='U1'",
                                         db)
                           .sql;
    EXPECT_EQ(code, "SELECT COALESCE(MAX(UNION_CODE) + 1, 1) AS \"CODE\" FROM UNI_UNION "
                    "WHERE PARENT_ID = 'U1'");
}

} // namespace

} // namespace travo::sql::test
