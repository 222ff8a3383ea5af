// Page totals: a page that ends the rows gives the total without a count, every other page
// counts; both must give the number of the whole statement's rows, also when the same text is
// asked again after the rows have changed.
#include "ServerClient.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

using nlohmann::json;

// 12 organisations in 3 kinds of 4 (LAST_OPERATE 1, 2, 3), so that DISTINCT and a filter give
// fewer rows than the table holds.
class PageTotalsTest : public ::testing::Test {
protected:
    void SetUp() override { addOrganisations(1, 12); }

    void addOrganisations(int from, int to)
    {
        std::string sql;
        for (int i = from; i <= to; ++i) {
            std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            sql += "INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, LAST_OPERATE) VALUES ('O" + n
                   + "', 'Org " + n + "', '" + std::to_string(1 + (i - 1) % 3) + "');";
        }
        server.exec(sql);
    }

    TestServer server;
    ServerClient client{server.port(), server.token()};
};

TEST_F(PageTotalsTest, EveryPageGivesTheWholeStatementsTotalAndItsSlice)
{
    struct Case {
        const char* sql;
        int page, size;
    };
    const char* const all = "SELECT ORG_ID FROM BAS_ORG ORDER BY ORG_ID";
    const char* const kinds = "SELECT DISTINCT LAST_OPERATE FROM BAS_ORG ORDER BY LAST_OPERATE";
    const char* const lastFive =
        "SELECT ORG_ID FROM BAS_ORG WHERE ORG_ID > 'O07' ORDER BY ORG_ID DESC";
    const char* const none = "SELECT ORG_ID FROM BAS_ORG WHERE ORG_ID = 'none'";
    // Partial first and last pages, full pages (a count), a full last page, pages past the end.
    for (Case c :
         {Case{all, 1, 50}, Case{all, 1, 5}, Case{all, 3, 5}, Case{all, 2, 6}, Case{all, 3, 6},
          Case{all, 4, 5}, Case{kinds, 1, 2}, Case{kinds, 2, 2}, Case{kinds, 1, 3},
          Case{kinds, 3, 2}, Case{lastFive, 1, 20}, Case{lastFive, 2, 3}, Case{lastFive, 1, 5},
          Case{none, 1, 20}, Case{none, 2, 20}}) {
        JsonReply whole = client.query(c.sql, 0, 0);
        ASSERT_EQ(whole.status, 200) << whole.text;
        const json& rows = whole.body["rows"];
        JsonReply page = client.query(c.sql, c.page, c.size);
        ASSERT_EQ(page.status, 200) << page.text;
        const std::size_t first = std::size_t(c.page - 1) * std::size_t(c.size);
        json expected = json::array();
        for (std::size_t i = first; i < rows.size() && i < first + std::size_t(c.size); ++i)
            expected.push_back(rows[i]);
        EXPECT_EQ(page.body["total"], rows.size()) << c.sql << " page " << c.page;
        EXPECT_EQ(page.body["rows"], expected) << c.sql << " page " << c.page;
    }
}

TEST_F(PageTotalsTest, TheSameTextAskedAgainSeesTheRowsAsTheyAreNow)
{
    const std::string sql = "SELECT ORG_ID FROM BAS_ORG WHERE LAST_OPERATE <> 'D' ORDER BY ORG_ID";
    struct Step {
        const char* change;
        int total;
    };
    for (Step step :
         {Step{"", 12}, Step{"INSERT", 15}, Step{"DELETE FROM BAS_ORG WHERE ORG_ID > 'O04'", 4},
          Step{"DELETE FROM BAS_ORG", 0}}) {
        if (std::string(step.change) == "INSERT")
            addOrganisations(13, 15);
        else if (*step.change)
            server.exec(step.change);
        // Page 1 of 20 ends the rows; page 1 of 4 is full (but at the end) and counts them.
        JsonReply ending = client.query(sql, 1, 20);
        ASSERT_EQ(ending.status, 200) << ending.text;
        EXPECT_EQ(ending.body["total"], step.total) << step.change;
        EXPECT_EQ(ending.body["rows"].size(), std::size_t(step.total)) << step.change;
        JsonReply counted = client.query(sql, 1, 4);
        ASSERT_EQ(counted.status, 200) << counted.text;
        EXPECT_EQ(counted.body["total"], step.total) << step.change;
    }
}

// PostgreSQL refuses to cast a name to a number while the page's rows are read, after the
// count has run in the same round trip; SQLite reads it as 0. Either way the reading
// connections serve the next statements as before.
TEST_F(PageTotalsTest, AStatementFailingAfterItsCountLeavesTheReadersFitForTheNext)
{
    const std::string failing = "SELECT CAST(ORG_NAME AS NUMBER) N FROM BAS_ORG ORDER BY ORG_ID";
    const std::string sound = "SELECT ORG_ID FROM BAS_ORG ORDER BY ORG_ID";
    for (int round = 0; round < 3; ++round) {
        JsonReply failed = client.query(failing, 1, 5);
        EXPECT_EQ(failed.status, serversOnPostgres() ? 422 : 200) << failed.text;
        JsonReply next = client.query(sound, 1, 5);
        ASSERT_EQ(next.status, 200) << next.text;
        EXPECT_EQ(next.body["total"], 12);
        EXPECT_EQ(next.body["rows"].front().front(), "O01");
    }
}

} // namespace
} // namespace travo::test
