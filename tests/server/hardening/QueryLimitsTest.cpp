// Statements that would cost the server far more than they are worth get a 422 that says what
// is too large; statements of the same kind within the limits still run.
#include "ServerClient.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace travo::test {
namespace {

// Sends statements just past and just within the server's limits and compares the status and a
// fragment of the answer. The tests build their SQL with small generators, put it in tables of
// Statement cases and pass these to QueryLimits::expectAnswers, which runs them in order. One
// server serves the whole suite, and its 300 organisations are what the expected totals rest on.
// The tests only read, so they do not depend on each other's order.
std::string repeated(const std::string& item, int count, const std::string& separator = ",")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? separator : "") + item;
    return text;
}

// DECODE(DECODE(... ORG_ID ...)) with 127 searches at each level.
std::string nestedDecode(int depth)
{
    // Each level wraps the expression so far as the first argument of a new DECODE. If that
    // argument is written out once per search, two levels make 127 * 127 = 16,129 copies of ORG_ID
    // and three make 2,048,383.
    std::string e = "ORG_ID";
    for (int level = 0; level < depth; ++level) {
        std::string searches;
        for (int i = 0; i < 127; ++i)
            searches += ",'" + std::to_string(i) + "','" + std::to_string(i) + "'";
        e = "DECODE(" + e + searches + ")";
    }
    return "SELECT " + e + " V FROM BAS_ORG";
}

struct Statement {
    const char* what;
    std::string sql;
    // The expected HTTP status: 422 for a refused statement, 200 for one that runs.
    int status;
    std::string said; // part of the answer's text
};

class QueryLimits : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the server start and the insert are not
    // repeated for each test. The data must stay as inserted, since later tests count on 300 rows.
    static void SetUpTestSuite()
    {
        server = new TestServer();
        // 300 organisations: a self-join gives 90,000 rows.
        std::string values;
        for (int i = 0; i < 300; ++i)
            values += std::string(i ? "," : "") + "('H" + std::to_string(i) + "', 'org', '1')";
        server->exec("INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, LAST_OPERATE) VALUES " + values);
    }
    static void TearDownTestSuite()
    {
        // Deleting here stops the server while the test program is still running normally, not
        // during static destruction.
        delete server;
        server = nullptr;
    }

    // With the default pageSize of 0 the statement is sent as page 0 of size 0, which asks for the
    // whole list; any other size asks for page 1. The checks are EXPECTs, so one failing case does
    // not hide those after it, and messages are cut to 300 characters because an answer can run to
    // megabytes.
    static void expectAnswers(const Statement* begin, const Statement* end, int pageSize = 0)
    {
        ServerClient client(server->port(), server->token());
        for (const Statement* c = begin; c != end; ++c) {
            JsonReply reply = client.query(c->sql, pageSize ? 1 : 0, pageSize);
            EXPECT_EQ(reply.status, c->status) << c->what << ": " << reply.text.substr(0, 300);
            EXPECT_NE(reply.text.find(c->said), std::string::npos)
                << c->what << ": " << reply.text.substr(0, 300);
        }
    }

    static TestServer* server;
};

TestServer* QueryLimits::server = nullptr;

TEST_F(QueryLimits, AnAnswerBeyondItsByteLimitIsRefusedAndSmallerOnesAreWhole)
{
    // The self-join gives 300 * 300 = 90,000 rows. At 1000 bytes each that is 90,000,000 bytes,
    // over 64 MiB (67,108,864); at 100 bytes each it is about 9 MB.
    const std::string kilobyte(1000, 'x');
    const Statement cases[] = {
        {"90 MB of rows", "SELECT '" + kilobyte + "' V FROM BAS_ORG a, BAS_ORG b", 422,
         "larger than 64 MiB"},
        {"9 MB of rows", "SELECT '" + kilobyte.substr(0, 100) + "' V FROM BAS_ORG a, BAS_ORG b",
         200, "\"total\":90000"},
    };
    // A page size of 100,000 is above the 90,000 rows, so the entire result has to fit in one
    // answer.
    expectAnswers(std::begin(cases), std::end(cases), 100000);
}

TEST_F(QueryLimits, ColumnsAreCountedBeforeAnyWorkIsSpentOnThem)
{
    // The stars are few as written but multiply when expanded: 200 of them pass 1000 columns once
    // the table has more than five. The last case sits exactly on the limit, and "1_999" shows
    // that columns of the same name get numbered names.
    const Statement cases[] = {
        {"40,000 columns", "SELECT " + repeated("1", 40000) + " FROM DUAL", 422,
         "at most 1000 columns"},
        {"stars past the limit", "SELECT " + repeated("*", 200) + " FROM BAS_ORG", 422,
         "more than 1000 columns"},
        {"1000 columns", "SELECT " + repeated("1", 1000) + " FROM DUAL", 200, "\"1_999\""},
    };
    expectAnswers(std::begin(cases), std::end(cases));
}

TEST_F(QueryLimits, LengthsThatWouldStallOneCallAreRefused)
{
    // The text holds no 'b', so neither pattern can match, and a matcher may try nearly the whole
    // pattern from each starting position. The work therefore grows with text length times pattern
    // length.
    const std::string text(100000, 'a');
    // No single literal here is too long; the value grows by doubling, from 300,000 to 600,000 to
    // 1,200,000 bytes, and only the last step passes 1 MiB (1,048,576).
    const std::string value(300000, 'v');
    const Statement cases[] = {
        {"long LIKE pattern",
         "SELECT COUNT(*) FROM DUAL WHERE '" + text + "' LIKE '%" + std::string(2000, 'a') + "b'",
         422, "LIKE pattern may be at most 1000 bytes"},
        {"LIKE pattern within the limit",
         "SELECT COUNT(*) FROM DUAL WHERE '" + text + "' LIKE '%" + std::string(900, 'a') + "b'",
         200, "\"total\":1"},
        {"a value past 1 MiB",
         "SELECT B.V || B.V FROM (SELECT A.V || A.V V FROM (SELECT '" + value
             + "' V FROM DUAL) A) B",
         422, "longer than 1 MiB"},
        {"a statement past 2 MiB", "SELECT '" + std::string(2200000, 's') + "' FROM DUAL", 422,
         "longer than 2097152"},
    };
    expectAnswers(std::begin(cases), std::end(cases));
}

TEST_F(QueryLimits, ListsAndExpressionCountsAreBounded)
{
    // One list of exactly 10,000 values is allowed. Eleven of them each respect that limit, yet
    // together hold 110,000 values, so it is the limit on expressions over the statement that
    // refuses them.
    const std::string fullList = "1 IN (" + repeated("1", 10000) + ")";
    const Statement cases[] = {
        {"IN list of 20,000", "SELECT COUNT(*) FROM DUAL WHERE 1 IN (" + repeated("1", 20000) + ")",
         422, "at most 10000 values"},
        {"IN list of 10,000", "SELECT COUNT(*) FROM DUAL WHERE " + fullList, 200, "\"total\":1"},
        {"eleven full lists", "SELECT COUNT(*) FROM DUAL WHERE " + repeated(fullList, 11, " AND "),
         422, "more than 100000 expressions"},
        {"DECODE three deep", nestedDecode(3), 422, "DECODE would repeat"},
        {"DECODE two deep", nestedDecode(2), 200, "\"total\":300"},
    };
    expectAnswers(std::begin(cases), std::end(cases));
}

TEST_F(QueryLimits, UnknownNamesAreErrorsNamingThem)
{
    // SQLite can take an unknown name in double quotes for a string. KEY = 'KEY' would then be
    // true for each row and return a count instead of an error.
    const Statement cases[] = {
        {"unknown column compared with its own name",
         "SELECT COUNT(*) FROM BAS_ORG WHERE KEY = 'KEY'", 422, "unknown column KEY"},
        {"unknown column in the select list", "SELECT A$B FROM DUAL", 422, "unknown column A$B"},
        {"unknown qualified column", "SELECT O.NO_SUCH FROM BAS_ORG O", 422, "NO_SUCH"},
        {"known names still run", "SELECT COUNT(*) FROM BAS_ORG WHERE ORG_NAME = 'org'", 200,
         "[[300]]"},
    };
    expectAnswers(std::begin(cases), std::end(cases));
}

// FROM lists, and so joins, are capped per SELECT and over the statement, so that the
// translator's work stays linear in the statement's length: 100,000 items are refused at
// once (they took the translator minutes), the windows' few still run.
TEST_F(QueryLimits, FromListsAreCappedBeforeTheTranslatorWorksOnThem)
{
    // The aliases are numbered from first, so lists made for different levels do not share a name:
    // tables(2, 16) gives "BAS_ORG T16, BAS_ORG T17".
    auto tables = [](int count, int first = 0) {
        std::string list;
        for (int i = first; i < first + count; ++i)
            list += std::string(i > first ? ", " : "") + "BAS_ORG T" + std::to_string(i);
        return list;
    };
    // Each of the eight levels lists one subquery and 16 tables, 17 items and so under the cap of
    // 32. Over the statement the tables alone make 8 * 16 = 128, and the subqueries take the sum
    // past 128.
    std::string nested = "SELECT COUNT(*) FROM DUAL";
    for (int i = 0; i < 8; ++i)
        nested = "SELECT COUNT(*) FROM (" + nested + ") S" + std::to_string(i) + ", "
                 + tables(16, 16 * i);
    // In the last case T0, T1 and T2 are each pinned to one organisation while T3 is free, so the
    // join counts 300 rows.
    const Statement cases[] = {
        {"100,000 items", "SELECT COUNT(*) FROM " + tables(100000), 422,
         "at most 32 tables or subqueries"},
        {"33 items", "SELECT COUNT(*) FROM " + tables(33), 422, "at most 32 tables"},
        {"too many over the statement", nested, 422, "at most 128 tables or subqueries in all"},
        {"the windows' joins",
         "SELECT COUNT(*) FROM " + tables(4)
             + " WHERE T0.ORG_ID = 'H1'"
               " AND T1.ORG_ID = 'H1' AND T2.ORG_ID = 'H1'",
         200, "[[300]]"},
    };
    // The time limit covers all the cases together, so a refusal that came only after long
    // translation would fail even with the right message.
    const auto started = std::chrono::steady_clock::now();
    expectAnswers(std::begin(cases), std::end(cases));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// Only the platform's own tables can be read: the engines' catalogs are unknown names.
TEST_F(QueryLimits, OnlyThePlatformsTablesCanBeRead)
{
    // Names written in lower case are expected back in upper case. The accounts table is refused
    // with the same "unknown table" wording as the engine catalogs.
    const Statement cases[] = {
        {"PostgreSQL's roles", "SELECT * FROM PG_ROLES", 422, "unknown table PG_ROLES"},
        {"PostgreSQL's settings", "SELECT NAME, SETTING FROM pg_settings", 422,
         "unknown table PG_SETTINGS"},
        {"PostgreSQL's sessions", "SELECT COUNT(*) FROM PG_STAT_ACTIVITY", 422,
         "unknown table PG_STAT_ACTIVITY"},
        {"PostgreSQL's databases", "SELECT X.DATNAME FROM PG_DATABASE X", 422,
         "unknown table PG_DATABASE"},
        {"PostgreSQL's tables", "SELECT COUNT(*) FROM PG_CLASS", 422, "unknown table PG_CLASS"},
        {"the standard catalog", "SELECT COUNT(*) FROM TABLES", 422, "unknown table TABLES"},
        {"SQLite's schema", "SELECT COUNT(*) FROM sqlite_master", 422,
         "unknown table SQLITE_MASTER"},
        {"the accounts", "SELECT COUNT(*) FROM SYS_ACCOUNT", 422, "unknown table SYS_ACCOUNT"},
        {"a platform table", "SELECT COUNT(*) FROM USR_USER", 200, "\"total\":1"},
    };
    expectAnswers(std::begin(cases), std::end(cases));
}

TEST_F(QueryLimits, AnExpressionColumnOfMixedValuesGoesOutAsText)
{
    ServerClient client(server->port(), server->token());
    // H1 yields a text, H2 the number 2.5 and H3 falls to the default 7. The column has one
    // declared type, so the numbers must arrive as "2.5" and "7" to agree with it.
    JsonReply reply = client.query("SELECT DECODE(ORG_ID, 'H1', 'one', 'H2', 2.5, 7) V FROM BAS_ORG"
                                   " WHERE ORG_ID IN ('H1', 'H2', 'H3') ORDER BY ORG_ID");
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.body["columns"][0]["type"], "string");
    EXPECT_EQ(reply.body["rows"], nlohmann::json::parse(R"([["one"], ["2.5"], ["7"]])"));
}

} // namespace
} // namespace travo::test
