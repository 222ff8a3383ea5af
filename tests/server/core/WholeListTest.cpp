// Lists read in parts: pages of an order with ties, and a whole list read part by part from
// one snapshot. Both run on SQLite and, as *.Postgres, on PostgreSQL.
#include "ServerClient.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace travo::test {
namespace {

using nlohmann::json;

constexpr int kOrganisations = 600;

// 600 organisations under three names, each in one or two groups: orders by name tie
// 200 ways, and a list of memberships repeats each organisation.
class WholeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string sql;
        for (int i = 0; i < kOrganisations; ++i) {
            const std::string id = "O" + std::to_string(1000 + (i * 7919) % 9000);
            sql += "INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, ORG_TYPE, LAST_OPERATE) VALUES ('" + id
                   + "', 'Org " + std::to_string(i % 3) + "', '" + std::to_string(i % 2)
                   + "', '1');";
            sql += "INSERT INTO UNI_ORG (UNION_ID, ORG_ID, LAST_OPERATE) VALUES ('U1', '" + id
                   + "', '1');";
            if (i % 4 == 0)
                sql += "INSERT INTO UNI_ORG (UNION_ID, ORG_ID, LAST_OPERATE) VALUES ('U2', '" + id
                       + "', '1');";
        }
        server.exec(sql);
    }

    json read(const json& request)
    {
        JsonReply reply = client.post("/VelmoraSelectServlet", request.dump());
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.body;
    }

    // Each row as one text, counted: a row read twice counts 2, a row left out is missing.
    static std::map<std::string, int> counted(const json& rows)
    {
        std::map<std::string, int> seen;
        for (const json& row : rows)
            ++seen[row.dump()];
        return seen;
    }

    TestServer server;
    ServerClient client{server.port(), server.token()};
};

const char* const kStatements[] = {
    "SELECT A.ORG_ID, A.ORG_NAME FROM BAS_ORG A ORDER BY A.ORG_NAME",
    "SELECT A.ORG_ID FROM BAS_ORG A WHERE A.LAST_OPERATE <> 'D'",
    // the driving table repeats the organisation; the organisation is one per membership
    "SELECT B.ORG_NAME, A.UNION_ID, A.ORG_ID FROM UNI_ORG A, BAS_ORG B"
    " WHERE A.ORG_ID = B.ORG_ID ORDER BY B.ORG_NAME",
    "SELECT B.ORG_NAME, A.UNION_ID, B.ORG_ID FROM BAS_ORG B, UNI_ORG A"
    " WHERE A.ORG_ID(+) = B.ORG_ID ORDER BY B.ORG_NAME DESC",
    "SELECT DISTINCT A.ORG_NAME, A.ORG_TYPE FROM BAS_ORG A ORDER BY A.ORG_NAME",
    "SELECT A.ORG_TYPE, A.ORG_ID FROM BAS_ORG A ORDER BY 1",
};

TEST_F(WholeListTest, PagesOfAnOrderWithTiesHoldEveryRowOnceAtEveryPageSize)
{
    for (const char* sql : kStatements) {
        const json all = client.query(sql, 0, 0).body;
        ASSERT_TRUE(all.contains("rows")) << sql;
        const std::map<std::string, int> expected = counted(all["rows"]);
        for (int pageSize : {7, 50, 128}) {
            SCOPED_TRACE(std::string(sql) + ", pages of " + std::to_string(pageSize));
            json rows = json::array();
            const int total = all["total"].get<int>();
            for (int page = 1; (page - 1) * pageSize < total; ++page) {
                const json answer = client.query(sql, page, pageSize).body;
                ASSERT_EQ(answer["total"], total);
                for (const json& row : answer["rows"])
                    rows.push_back(row);
            }
            EXPECT_EQ(rows.size(), all["rows"].size());
            EXPECT_TRUE(counted(rows) == expected);
        }
    }
}

TEST_F(WholeListTest, AWholeListReadInPartsIsTheSnapshotItStartedOn)
{
    const std::string sql = kStatements[2];
    const json before = client.query(sql, 0, 0).body;
    const int total = before["total"].get<int>();
    ASSERT_GT(total, 20 * 25);

    // Opened first: opening sets the database up, which would wait for the reading to end.
    db::Connection writer = db::openWritable(server.dbFile());
    json part = read({{"sql", sql}, {"pageNum", 1}, {"pageSize", 25}, {"cursor", ""}});
    ASSERT_TRUE(part.contains("cursor")) << part.dump().substr(0, 200);
    const std::string cursor = part["cursor"];
    // Changes after the first part are not seen by the later ones.
    writer.exec("DELETE FROM UNI_ORG WHERE UNION_ID = 'U2';"
                "UPDATE BAS_ORG SET ORG_NAME = 'Org 9' WHERE ORG_NAME = 'Org 1';"
                "INSERT INTO BAS_ORG (ORG_ID, ORG_NAME) VALUES ('N1', 'Org 0');"
                "INSERT INTO UNI_ORG (UNION_ID, ORG_ID) VALUES ('U1', 'N1');");
    json rows = part["rows"];
    int parts = 1;
    while (part.contains("cursor")) {
        ASSERT_EQ(part["cursor"], cursor);
        ASSERT_EQ(part["total"], total);
        part = read({{"sql", sql}, {"pageNum", ++parts}, {"pageSize", 25}, {"cursor", cursor}});
        for (const json& row : part["rows"])
            rows.push_back(row);
    }
    EXPECT_EQ(parts, (total + 24) / 25);
    EXPECT_EQ(rows.size(), before["rows"].size());
    EXPECT_TRUE(counted(rows) == counted(before["rows"])); // the rows as they were
    // The reading has ended with its last part.
    JsonReply after = client.post(
        "/VelmoraSelectServlet",
        json{{"sql", sql}, {"pageNum", parts + 1}, {"pageSize", 25}, {"cursor", cursor}}.dump());
    EXPECT_EQ(after.status, 400) << after.text;
}

TEST_F(WholeListTest, AReadingAnswersOnlyItsOwnStatementInTurnAndEndsWhenClosed)
{
    const std::string sql = kStatements[0];
    json first = read({{"sql", sql}, {"pageNum", 1}, {"pageSize", 10}, {"cursor", ""}});
    ASSERT_TRUE(first.contains("cursor"));
    const std::string cursor = first["cursor"];
    struct Case {
        const char* why;
        json request;
    };
    const Case refused[] = {
        {"unknown id", {{"sql", sql}, {"pageNum", 2}, {"pageSize", 10}, {"cursor", "0abc"}}},
        {"another statement",
         {{"sql", kStatements[1]}, {"pageNum", 2}, {"pageSize", 10}, {"cursor", cursor}}},
        {"out of turn", {{"sql", sql}, {"pageNum", 3}, {"pageSize", 10}, {"cursor", cursor}}},
        {"opened past page 1", {{"sql", sql}, {"pageNum", 2}, {"pageSize", 10}, {"cursor", ""}}},
        {"not a text", {{"sql", sql}, {"pageNum", 2}, {"pageSize", 10}, {"cursor", 5}}},
    };
    for (const Case& c : refused) {
        JsonReply reply = client.post("/VelmoraSelectServlet", c.request.dump());
        EXPECT_EQ(reply.status, 400) << c.why << ": " << reply.text;
    }
    // Another operator's session can neither read on nor end it.
    ServerClient other{server.port(),
                       server.signIn({"U2", "u2", "李四", "O2", "第二医院", "第二医院"})};
    for (int pageNum : {2, 0}) {
        JsonReply reply = other.post("/VelmoraSelectServlet", json{{"sql", sql},
                                                                   {"pageNum", pageNum},
                                                                   {"pageSize", pageNum ? 10 : 0},
                                                                   {"cursor", cursor}}
                                                                  .dump());
        EXPECT_EQ(reply.status, pageNum ? 400 : 200) << pageNum << ": " << reply.text;
    }
    // A refused request leaves the reading where it was.
    json second = read({{"sql", sql}, {"pageNum", 2}, {"pageSize", 10}, {"cursor", cursor}});
    EXPECT_EQ(second["rows"], client.query(sql, 2, 10).body["rows"]);

    read({{"sql", sql}, {"pageNum", 0}, {"pageSize", 0}, {"cursor", cursor}});
    JsonReply closed = client.post(
        "/VelmoraSelectServlet",
        json{{"sql", sql}, {"pageNum", 3}, {"pageSize", 10}, {"cursor", cursor}}.dump());
    EXPECT_EQ(closed.status, 400) << closed.text;
}

} // namespace
} // namespace travo::test
