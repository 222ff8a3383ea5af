// A server on PostgreSQL whose database goes away under it: queries and posts are answered
// 503 in the operator's words, nothing hangs or crashes, and the server serves again once the
// database is back.

#include "tests/server/core/ServerClient.h"
#include "tests/server/pg/ScratchDatabase.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace travo::test {

namespace {

// Cuts the server's connections to its database and keeps new ones out, until restored.
class DatabaseOutage {
public:
    // The database name is what follows the last slash: a URI ending in "/travo_a" gives
    // "travo_a". It goes into the SQL unquoted in one statement and as a literal in the other, so
    // it must be a plain lower-case identifier.
    explicit DatabaseOutage(const std::string& uri) : name_(uri.substr(uri.rfind('/') + 1))
    {
        // New connections are barred before the existing ones are cut. The other way round, the
        // server could reconnect between the two statements and the outage would not be one.
        ScratchDatabase::execAsAdmin("ALTER DATABASE " + name_ + " ALLOW_CONNECTIONS false");
        ScratchDatabase::execAsAdmin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                     " WHERE datname = '"
                                     + name_ + "'");
    }
    // Covers a test that leaves early; after an explicit `end()` the flag makes this a no-op.
    ~DatabaseOutage() { end(); }
    void end()
    {
        if (!ended_)
            ScratchDatabase::execAsAdmin("ALTER DATABASE " + name_ + " ALLOW_CONNECTIONS true");
        ended_ = true;
    }

private:
    std::string name_;
    bool ended_ = false;
};

TEST(ConnectionLoss, ClientsGetAClearErrorAndTheServerRecovers)
{
    if (!serversOnPostgres())
        GTEST_SKIP() << "a database server that can go away: the PostgreSQL variant only";
    TestServer server("demo");
    ServerClient client(server.port(), server.token());
    const std::string sql = "SELECT COUNT(*) AS N FROM BAS_ORG";
    // The query and the post both succeed once first, so a later 503 can only come from the outage
    // and not from a bad request.
    const JsonReply before = client.query(sql);
    ASSERT_EQ(before.status, 200) << before.text;

    const std::string post =
        R"({"className": "com.business.admin.RuleManager", "methodName": "insertUpdateOrgRule",)"
        R"( "params": [[["ORG_ID", "1000"], ["RULE_CODE", "OUTAGE"], ["RULE_NAME", "outage"],)"
        R"( ["RULE_VALUE", "1"], ["VALUE_TYPE", "B"], ["ENABLE_FLAG", "1"],)"
        R"( ["LAST_OPERATE", "1"], ["LAST_USER", "张三"]]]})";
    const JsonReply posted = client.post("/VelmoraServlet", post);
    ASSERT_EQ(posted.status, 200) << posted.text;

    // Declared after the server and therefore destroyed before it: on an early exit the database
    // takes connections again before the server shuts down.
    DatabaseOutage outage(server.dbFile());
    // Repeated because the attempts may differ: the first can meet a connection that was just cut,
    // later ones a refused attempt to open a new one. All must give the same answer.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const JsonReply during = client.query(sql);
        EXPECT_EQ(during.status, 503) << during.text;
        EXPECT_TRUE(during.body.is_object() && during.body.contains("error")) << during.text;
        EXPECT_NE(during.text.find("无法连接数据库"), std::string::npos) << during.text;
    }
    const JsonReply refused = client.post("/VelmoraServlet", post);
    EXPECT_EQ(refused.status, 503) << refused.text;
    EXPECT_NE(refused.text.find("无法连接数据库"), std::string::npos) << refused.text;
    outage.end();

    // Sent to the same server with the same client and token, so recovery needs neither a restart
    // nor a new sign-in.
    const JsonReply after = client.query(sql);
    ASSERT_EQ(after.status, 200) << after.text;
    EXPECT_EQ(after.body["rows"], before.body["rows"]);
    const JsonReply postedAgain = client.post("/VelmoraServlet", post);
    EXPECT_EQ(postedAgain.status, 200) << postedAgain.text;
}

} // namespace

} // namespace travo::test
