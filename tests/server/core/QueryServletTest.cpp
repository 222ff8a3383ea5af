// The query servlet end to end: paging, totals, column names and types, limits.
#include "ServerClient.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace travo::test {
namespace {

using nlohmann::json;

// 23 organisations inserted in the reverse of their name order, so that only ORDER BY
// gives the expected sequence.
class PagingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string sql;
        for (int i = 23; i >= 1; --i) {
            // The zero padding makes text order agree with number order; unpadded, 'Org 10' would
            // sort before 'Org 2'.
            std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            sql += "INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, LAST_OPERATE) VALUES ('O" + n
                   + "', 'Org " + n + "', '1');";
        }
        server.exec(sql);
    }

    // Rows arrive as arrays without names, so the statement must select ORG_ID as its first
    // column.
    std::vector<std::string> ids(const json& rows)
    {
        std::vector<std::string> result;
        for (const auto& row : rows)
            result.push_back(row[0].get<std::string>());
        return result;
    }

    // Declared before the client, whose initialiser needs the port and token of the running
    // server.
    TestServer server;
    ServerClient client{server.port(), server.token()};
};

TEST_F(PagingTest, PagesAreSlicesOfTheOrderedStatementWithTheWholeTotal)
{
    const std::string sql = "SELECT ORG_ID, ORG_NAME FROM BAS_ORG ORDER BY ORG_NAME DESC";
    // Page 0 with size 0 asks for the whole answer, which then serves as the reference the pages
    // are cut from.
    JsonReply all = client.query(sql, 0, 0);
    ASSERT_EQ(all.status, 200) << all.text;
    EXPECT_EQ(all.body["total"], 23);
    std::vector<std::string> everything = ids(all.body["rows"]);
    ASSERT_EQ(everything.size(), 23u);
    EXPECT_EQ(everything.front(), "O23");
    EXPECT_EQ(everything.back(), "O01");

    // A page request, and the slice of the whole answer it must equal: the index of its first row
    // and its number of rows.
    struct Case {
        int page, size;
        std::size_t first, count;
    };
    // Page 5 of size 5 starts at (5 - 1) * 5 = 20 and holds the last 3 of 23 rows. Page 6 lies
    // past the end: it is empty but no error, and still reports the total of 23.
    for (Case c : {Case{1, 5, 0, 5}, Case{3, 5, 10, 5}, Case{5, 5, 20, 3}, Case{6, 5, 0, 0},
                   Case{1, 50, 0, 23}}) {
        JsonReply page = client.query(sql, c.page, c.size);
        ASSERT_EQ(page.status, 200) << page.text;
        EXPECT_EQ(page.body["total"], 23) << "page " << c.page;
        std::vector<std::string> expected(everything.begin() + long(c.first),
                                          everything.begin() + long(c.first + c.count));
        EXPECT_EQ(ids(page.body["rows"]), expected) << "page " << c.page << " of " << c.size;
    }
}

TEST_F(PagingTest, PagesOfAStatementWithoutOrderTogetherHoldEveryRowOnce)
{
    const std::string sql = "SELECT ORG_ID FROM BAS_ORG WHERE LAST_OPERATE <> 'D'";
    // A multiset keeps repeats. 23 entries in all and 23 distinct ones together show that no row
    // was lost at a page border and none came twice, which needs a stable order although the
    // statement asks for none.
    std::multiset<std::string> seen;
    for (int page = 1; page <= 3; ++page) {
        JsonReply reply = client.query(sql, page, 10);
        ASSERT_EQ(reply.status, 200) << reply.text;
        EXPECT_EQ(reply.body["total"], 23);
        for (const auto& id : ids(reply.body["rows"]))
            seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 23u);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 23u);
}

TEST_F(PagingTest, TotalsCountTheRowsOuterJoinsGiveWhetherTheyRepeatRowsOrNot)
{
    // O01 gets two users, O02 one, and the other 21 organisations none. Listing organisations with
    // their users thus gives 2 + 1 + 21 = 24 rows, while listing the users gives 3, each matching
    // one organisation at most.
    server.exec("INSERT INTO USR_USER (USER_ID, ORG_ID) VALUES ('U1', 'O01'), ('U2', 'O01'),"
                " ('U3', 'O02');");
    // A total taken from the 23 organisations alone would be wrong for the first statement; for
    // the second the join adds no rows. Here (+) marks the side that may be missing, as in Oracle.
    struct Case {
        const char* sql;
        int total;
    };
    // Users repeat their organisation; the same organisation by its key never does.
    for (Case c : {Case{"SELECT A.ORG_ID, B.USER_ID FROM BAS_ORG A, USR_USER B"
                        " WHERE A.ORG_ID = B.ORG_ID(+) ORDER BY A.ORG_ID, B.USER_ID",
                        24},
                   Case{"SELECT B.USER_ID, A.ORG_NAME FROM USR_USER B, BAS_ORG A"
                        " WHERE B.ORG_ID = A.ORG_ID(+) ORDER BY B.USER_ID",
                        3}}) {
        JsonReply all = client.query(c.sql, 0, 0);
        ASSERT_EQ(all.status, 200) << all.text;
        JsonReply page = client.query(c.sql, 2, 2);
        ASSERT_EQ(page.status, 200) << page.text;
        EXPECT_EQ(all.body["total"], c.total) << c.sql;
        EXPECT_EQ(page.body["total"], c.total) << c.sql;
        // Page 2 of size 2 covers indexes 2 and 3; with a total of 3 just index 2 is left.
        json expected = json::array({all.body["rows"][2], all.body["rows"][3]});
        if (c.total == 3)
            expected = json::array({all.body["rows"][2]});
        EXPECT_EQ(page.body["rows"], expected) << c.sql;
    }
}

TEST(QueryColumns, NamesTypesAndValuesFollowTheDeclarationsAndTheValues)
{
    TestServer server;
    // The second order has a date without a time and a whole number as money: the answer must
    // complete the date with midnight and still call the money column a number.
    server.exec("INSERT INTO TRA_ORDER (ORD_ID, ORD_DATE, ITEM_COUNT, ITEM_MONEY, ORD_REMARK)"
                " VALUES ('X1', '2026-12-01 08:30:00', 3, 12.5, NULL),"
                "        ('X2', '2026-12-02', 4, 7, 'late');");
    ServerClient client(server.port(), server.token());
    // Covers plain columns, a literal and two calculations, whose types cannot be read from a
    // column declaration. The lower-case alias next_count must come back in upper case.
    JsonReply reply = client.query(
        "SELECT A.ORD_ID, A.ORD_DATE, A.ITEM_COUNT, A.ITEM_MONEY, A.ORD_REMARK,"
        " '0' AS SELECTED, NVL(A.ITEM_COUNT, 0) + 1 AS next_count, A.ITEM_MONEY * 2 AS DOUBLED"
        " FROM TRA_ORDER A ORDER BY A.ORD_ID");
    ASSERT_EQ(reply.status, 200) << reply.text;
    json expectedColumns = json::parse(R"([
        {"name": "ORD_ID", "type": "string"}, {"name": "ORD_DATE", "type": "datetime"},
        {"name": "ITEM_COUNT", "type": "integer"}, {"name": "ITEM_MONEY", "type": "number"},
        {"name": "ORD_REMARK", "type": "string"}, {"name": "SELECTED", "type": "string"},
        {"name": "NEXT_COUNT", "type": "integer"}, {"name": "DOUBLED", "type": "number"}])");
    EXPECT_EQ(reply.body["columns"], expectedColumns);
    json expectedRows = json::parse(R"([
        ["X1", "2026-12-01 08:30:00", 3, 12.5, null, "0", 4, 25.0],
        ["X2", "2026-12-02 00:00:00", 4, 7, "late", "0", 5, 14]])");
    EXPECT_EQ(reply.body["rows"], expectedRows);
    // JSON numbers compare by value, so 3 equals 3.0 and the row comparison above would miss a
    // change of type.
    EXPECT_TRUE(reply.body["rows"][0][2].is_number_integer());
    EXPECT_TRUE(reply.body["rows"][0][3].is_number_float());
}

TEST(QueryColumns, RepeatedNamesGetSuffixes)
{
    TestServer server;
    server.exec("INSERT INTO BAS_ORG (ORG_ID, ORG_NAME) VALUES ('1', 'A');");
    JsonReply reply = ServerClient(server.port(), server.token())
                          .query("SELECT A.ORG_NAME, B.ORG_NAME, A.ORG_ID FROM BAS_ORG A, BAS_ORG B"
                                 " WHERE A.ORG_ID = B.ORG_ID");
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.body["columns"][0]["name"], "ORG_NAME");
    EXPECT_EQ(reply.body["columns"][1]["name"], "ORG_NAME_1");
    EXPECT_EQ(reply.body["columns"][2]["name"], "ORG_ID");
}

TEST(QueryLimits, ARunawayStatementIsStoppedAndTheServerGoesOn)
{
    TestServer::Options options;
    options.seed = "demo";
    options.statementTimeout = std::chrono::milliseconds(300);
    TestServer server(options);
    ServerClient client(server.port(), server.token());
    auto started = std::chrono::steady_clock::now();
    JsonReply reply =
        client.query("SELECT COUNT(*) AS N FROM BAS_REGION A, BAS_REGION B, BAS_REGION C", 0, 0);
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(reply.status, 422) << reply.text;
    EXPECT_NE(reply.body.value("error", "").find("300 ms"), std::string::npos) << reply.text;
    // A wide margin over the 300 ms, so that a slow machine does not fail the test while a
    // statement that is never stopped does.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // The limit must end the statement alone: the same client gets an ordinary answer right after.
    EXPECT_EQ(client.query("SELECT COUNT(*) AS N FROM BAS_REGION", 0, 0).status, 200);
}

TEST(QueryLimits, AnAnswerLargerThanTheCapIsRefusedNotCut)
{
    TestServer::Options options;
    options.seed = "demo";
    options.maxRowsPerAnswer = 100;
    TestServer server(options);
    ServerClient client(server.port(), server.token());
    const std::string sql = "SELECT REGION_ID FROM BAS_REGION ORDER BY REGION_CODE";

    JsonReply all = client.query(sql, 0, 0);
    // Without paging, thousands of rows meet a cap of 100: the reply is an error, since a
    // shortened list could pass for a complete one.
    EXPECT_EQ(all.status, 422) << all.text;
    // A page size above the cap is turned down as a bad request with 400, unlike the 422 for an
    // answer that proves too large.
    EXPECT_EQ(client.query(sql, 1, 101).status, 400);

    // A page of exactly 100 is still allowed, and its total counts the whole statement, unaffected
    // by the cap.
    JsonReply page = client.query(sql, 2, 100);
    ASSERT_EQ(page.status, 200) << page.text;
    EXPECT_EQ(page.body["rows"].size(), 100u);
    EXPECT_GT(page.body["total"].get<int>(), 3000);
}

} // namespace
} // namespace travo::test
