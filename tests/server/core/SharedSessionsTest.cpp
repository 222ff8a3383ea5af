// Several servers over one PostgreSQL database: every server knows every session and every
// sign-in failure, and a restart signs nobody out.
#include "ServerClient.h"
#include "server/auth/Accounts.h"
#include "server/auth/Secrets.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/EmbeddedServer.h"
#include "tests/server/pg/ScratchDatabase.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>

namespace travo::test {
namespace {

const char* const kPlatform = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, ENABLE_FLAG, LAST_OPERATE)
VALUES ('O1', 'P01', '合肥医药集中采购服务中心', '合肥采购中心', '6', '1', '1');
INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('U1', 'u1', '张三', 'O1', '1', '1'), ('U2', 'u2', '李四', 'O1', '1', '1');
INSERT INTO TRAVO_WORKBENCH_OPERATOR (USER_ID) VALUES ('U1'), ('U2');
)SQL";

// Each test has a scratch database of its own, and that database is all its servers share. The
// servers are locals of the test body, so they are gone before the fixture and its scratch member
// are destroyed.
class SharedSessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so nothing below
        // touches a database that is not there.
        if (!scratch.available())
            GTEST_SKIP() << kNoPostgres;
        db::Connection writer = db::openWritable(scratch.uri());
        writer.exec(kPlatform);
        // The users must exist first, as the password is set by user code.
        auth::setPassword(writer, "u1", "secret-1");
        auth::setPassword(writer, "u2", "secret-2");
    }

    // Each call makes another server on the same database, so a test can run two side by side or
    // replace one. The caller owns it, and destroying it takes that server down.
    std::unique_ptr<server::EmbeddedServer> startServer(auth::SignInGuard::Limits limits = {})
    {
        server::EmbeddedServer::Options options;
        options.dbFile = scratch.uri();
        options.seed = "none";
        options.signInLimits = limits;
        auto server = std::make_unique<server::EmbeddedServer>(options);
        server->start();
        return server;
    }

    static JsonReply signIn(server::EmbeddedServer& server, const std::string& userCode,
                            const std::string& password)
    {
        nlohmann::json body = {{"userCode", userCode}, {"password", password}};
        return ServerClient(port(server)).post("/session", body.dump());
    }
    static std::string tokenOf(server::EmbeddedServer& server, const std::string& userCode,
                               const std::string& password)
    {
        JsonReply reply = signIn(server, userCode, password);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.status == 200 ? reply.body["token"].get<std::string>() : std::string();
    }
    static int queryStatus(server::EmbeddedServer& server, const std::string& token)
    {
        return ServerClient(port(server), token).query("SELECT 1 N FROM DUAL").status;
    }
    static int port(server::EmbeddedServer& server)
    {
        const std::string url = server.url();
        return std::stoi(url.substr(url.rfind(':') + 1));
    }
    std::int64_t count(const std::string& sql)
    {
        db::Connection reader = db::openReadOnly(scratch.uri());
        db::Statement statement(reader, sql);
        statement.step();
        return statement.integer(0);
    }

    ScratchDatabase scratch;
};

TEST_F(SharedSessions, ATokenWorksOnEveryServerOutlivesARestartAndEndsEverywhere)
{
    auto first = startServer();
    auto second = startServer();
    const std::string token = tokenOf(*first, "u1", "secret-1");
    // The token was issued by the first server and is new to the second, which can know it only
    // through the database.
    EXPECT_EQ(queryStatus(*second, token), 200);
    // Only a fingerprint of the token is kept.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAVO_SESSION WHERE TOKEN_HASH = '" + token + "'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAVO_SESSION WHERE TOKEN_HASH = '"
                    + auth::fingerprint(token) + "'"),
              1);

    // The old server is destroyed before its replacement starts. The replacement has no memory of
    // the sign-in, so its 200 comes from the stored session.
    first.reset();
    first = startServer();
    EXPECT_EQ(queryStatus(*first, token), 200);

    httplib::Client client("127.0.0.1", port(*second));
    client.set_bearer_token_auth(token);
    auto signedOut = client.Delete("/session");
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->status, 204);
    // Signing out went to the second server, while this one accepted the token a moment ago. A
    // server that remembered that answer instead of asking the database would fail here.
    EXPECT_EQ(queryStatus(*first, token), 401);
    EXPECT_EQ(queryStatus(*second, token), 401);
}

// The right is taken in the database (as --revoke-workbench does): the session ends on every
// server at its next call, and no server lets the user in again.
TEST_F(SharedSessions, TakingTheWorkbenchRightEndsTheSessionOnEveryServer)
{
    auto first = startServer();
    auto second = startServer();
    const std::string ended = tokenOf(*first, "u1", "secret-1");
    const std::string other = tokenOf(*second, "u2", "secret-2");
    // Both servers are checked after the revocation, and this call shows that the session, opened
    // on the first, was live on the second until then.
    ASSERT_EQ(queryStatus(*second, ended), 200);
    {
        db::Connection writer = db::openWritable(scratch.uri());
        ASSERT_EQ(auth::revokeWorkbench(writer, "u1"), 1);
    }
    EXPECT_EQ(queryStatus(*second, ended), 401);
    EXPECT_EQ(queryStatus(*first, ended), 401);
    EXPECT_EQ(signIn(*second, "u1", "secret-1").status, 403);
    EXPECT_EQ(queryStatus(*first, other), 200);
}

// Failures through one server count on the other: trying each server in turn gains nothing,
// and another user's pair is not slowed.
TEST_F(SharedSessions, SignInFailuresAreCountedOncePerPairAcrossServers)
{
    auth::SignInGuard::Limits limits;
    // One failure is free, so the wrong password gets a plain 401 and the very next try for u1 is
    // held back. The minute's delay is far longer than the test, so it cannot run out between the
    // calls.
    limits.freeFailures = 1;
    limits.firstDelay = std::chrono::minutes(1);
    auto first = startServer(limits);
    auto second = startServer(limits);
    EXPECT_EQ(signIn(*first, "u1", "wrong-1").status, 401);
    JsonReply throttled = signIn(*second, "u1", "secret-1");
    EXPECT_EQ(throttled.status, 429);
    // rfind with position 0 finds the text only at the very start, so this checks the beginning of
    // the message and leaves the rest open.
    EXPECT_EQ(throttled.body["error"].get<std::string>().rfind("登录失败次数过多，请", 0), 0u);
    EXPECT_EQ(signIn(*first, "u1", "secret-1").status, 429);
    EXPECT_EQ(signIn(*second, "u2", "secret-2").status, 200);
    // Only the one wrong password left a record: the two held-back tries for u1 and u2's
    // successful sign-in added none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAVO_SIGN_IN_FAILURE"), 1);
}

// Made-up codes fill the shared table no further than its bound: the longest quiet go.
TEST_F(SharedSessions, TheSharedFailureRecordsAreBounded)
{
    auth::SignInGuard::Limits limits;
    limits.maxRecords = 5;
    auto first = startServer(limits);
    auto second = startServer(limits);
    // Odd numbers go to the first server and even ones to the second, so both add to the table.
    // Each code is new and fails just once, so every answer is 401 and none is held back.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(signIn(i % 2 ? *first : *second, "made-up-" + std::to_string(i), "x").status,
                  401);
    // Twelve failures against a bound of five: seven records must have been removed, and the
    // newest, made-up-11, must be among those kept.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAVO_SIGN_IN_FAILURE"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAVO_SIGN_IN_FAILURE WHERE USER_CODE = 'made-up-11'"),
              1);
}

} // namespace
} // namespace travo::test
