// PostgreSQL's readers keep each statement's plan: a plan that outlived its table's columns is
// made again, and the list answers as before.
#include "ServerClient.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

TEST(KeptPlans, AColumnsNewTypeIsPlannedAfreshAndTheListAnswers)
{
    if (!serversOnPostgres())
        GTEST_SKIP() << "SQLite's readers keep no plan across a change of a column's type";
    TestServer server;
    server.exec("INSERT INTO SYS_AFFICHE (ID, AFFICHE_TITLE) VALUES ('A1', '停诊通知'),"
                " ('A2', '新药通知')");
    ServerClient client(server.port(), server.token());
    const std::string sql = "SELECT ID, AFFICHE_TITLE FROM SYS_AFFICHE ORDER BY ID";
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(client.query(sql, 1, 1).status, 200);
    server.exec("ALTER TABLE SYS_AFFICHE ALTER COLUMN AFFICHE_TITLE TYPE VARCHAR(200)");
    JsonReply reply = client.query(sql, 1, 1);
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.body["total"], 2);
    EXPECT_EQ(reply.body["rows"], nlohmann::json::parse(R"([["A1", "停诊通知"]])"));
}

} // namespace
} // namespace travo::test
