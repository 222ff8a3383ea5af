// Failed sign-ins over real HTTP from several loopback addresses: they are throttled per
// (address, user) pair, never turned into a lock of the operator from elsewhere, and what the
// server keeps of them stays within a fixed budget.
#include "RawConnection.h"
#include "server/auth/Accounts.h"
#include "server/auth/SignInGuard.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <map>
#include <thread>
#include <vector>

namespace travo::test {
namespace {

using namespace std::chrono_literals;

// Two enabled users of one organisation, both with a password.
struct SignInPlatform {
    explicit SignInPlatform(TestServer::Options options) : server(options)
    {
        server.exec(R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, ORG_ABBR, ENABLE_FLAG, LAST_OPERATE)
VALUES ('O1', '合肥医药集中采购服务中心', '合肥采购中心', '1', '1');
INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('U1', 'u1', '张三', 'O1', '1', '1'), ('U2', 'u2', '李四', 'O1', '1', '1');
INSERT INTO TRAVO_WORKBENCH_OPERATOR (USER_ID) VALUES ('U1'), ('U2');
)SQL");
        db::Connection writer = db::openWritable(server.dbFile());
        auth::setPassword(writer, "u1", "secret-1");
        auth::setPassword(writer, "u2", "secret-2");
    }

    // The answer to a sign-in sent from the given loopback address.
    RawAnswer signIn(const std::string& userCode, const std::string& password,
                     const char* from = "127.0.0.1")
    {
        nlohmann::json body = {{"userCode", userCode}, {"password", password}};
        RawConnection connection(server.port(), from);
        connection.send(jsonPost(server.port(), "/session", body.dump(), {}));
        return connection.readAnswer(20s).value_or(RawAnswer{});
    }
    int status(const std::string& userCode, const std::string& password,
               const char* from = "127.0.0.1")
    {
        return signIn(userCode, password, from).status;
    }

    TestServer server;
};

// Two free failures, then a wait far longer than any test runs.
TestServer::Options strictGuard(std::size_t maxRecords = 10000)
{
    TestServer::Options options;
    options.signInLimits.freeFailures = 2;
    options.signInLimits.firstDelay = 60s;
    options.signInLimits.maxDelay = 60s;
    options.signInLimits.maxRecords = maxRecords;
    return options;
}

TEST(SignInThrottle, FailuresSlowOnlyTheirOwnAddressAndUserAndASuccessForgivesThem)
{
    SignInPlatform platform(strictGuard());
    EXPECT_EQ(platform.status("u1", "guess-1"), 401);
    EXPECT_EQ(platform.status("u1", "guess-2"), 401);
    RawAnswer throttled = platform.signIn("u1", "secret-1");
    EXPECT_EQ(throttled.status, 429) << "even the right password must wait its turn";
    EXPECT_EQ(nlohmann::json::parse(throttled.body)["error"], "登录失败次数过多，请60秒后再试");

    EXPECT_EQ(platform.status("u2", "secret-2"), 200) << "the address is not locked";
    EXPECT_EQ(platform.status("u1", "secret-1", "127.0.0.2"), 200)
        << "the account is not locked from elsewhere";
    for (int i = 0; i < 10; ++i) // made-up codes from the same address lock no one else
        platform.status("made-up-" + std::to_string(i), "x", "127.0.0.3");
    EXPECT_EQ(platform.status("u2", "secret-2", "127.0.0.3"), 200);

    // A success starts its pair afresh: two more free failures.
    EXPECT_EQ(platform.status("u2", "guess-1", "127.0.0.4"), 401);
    EXPECT_EQ(platform.status("u2", "secret-2", "127.0.0.4"), 200);
    EXPECT_EQ(platform.status("u2", "guess-2", "127.0.0.4"), 401);
    EXPECT_EQ(platform.status("u2", "guess-3", "127.0.0.4"), 401);
    EXPECT_EQ(platform.status("u2", "secret-2", "127.0.0.4"), 429);
}

TEST(SignInThrottle, ConcurrentTriesShareOneCountAndTheWaitHoldsNoWorker)
{
    TestServer::Options options = strictGuard();
    options.signInLimits.freeFailures = 3;
    SignInPlatform platform(options);
    const std::string token = platform.server.token();
    std::vector<std::future<int>> tries;
    for (int i = 0; i < 16; ++i)
        tries.push_back(std::async(std::launch::async, [&platform, i] {
            return platform.status("u1", "guess-" + std::to_string(i));
        }));
    std::map<int, int> statuses;
    for (auto& attempt : tries)
        ++statuses[attempt.get()];
    EXPECT_EQ(statuses, (std::map<int, int>{{401, 3}, {429, 13}}))
        << "only the free failures are checked, however many come at once";

    // Refused tries answer at once: many of them leave the workers to a signed-in query.
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::future<int>> refused;
    for (int i = 0; i < 32; ++i)
        refused.push_back(std::async(std::launch::async,
                                     [&platform] { return platform.status("u1", "secret-1"); }));
    RawConnection query(platform.server.port());
    query.send(jsonPost(platform.server.port(), "/VelmoraSelectServlet",
                        queryBody("SELECT COUNT(*) N FROM USR_USER"), token));
    std::optional<RawAnswer> answer = query.readAnswer(20s);
    for (auto& attempt : refused)
        EXPECT_EQ(attempt.get(), 429);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "no try sat out its wait";
}

TEST(SignInThrottle, WhatUnsignedClientsLeaveStaysWithinItsBudget)
{
    SignInPlatform platform(strictGuard(4));
    platform.status("u1", "guess-1");
    platform.status("u1", "guess-2");
    ASSERT_EQ(platform.status("u1", "secret-1"), 429);

    // Codes longer than any user's, and throttled tries, are refused before anything is kept:
    // they push no record out, so u1's pair is still throttled.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(platform.status(std::string(2000, 'a' + i), "x"), 401);
        EXPECT_EQ(platform.status("u1", "secret-1"), 429);
    }

    // The table holds four pairs: four new ones push the oldest, u1's, out.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(platform.status("made-up-" + std::to_string(i), "x"), 401);
    EXPECT_EQ(platform.status("u1", "secret-1"), 200);
}

// The timer, not the next try, drops records whose pairs have gone quiet.
TEST(SignInThrottle, QuietRecordsAreDroppedOnATimer)
{
    auth::SignInGuard::Limits limits;
    limits.forgetAfter = 100ms;
    limits.pruneInterval = 20ms;
    auth::MemorySignInGuard guard(limits);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(guard.begin("code-" + std::to_string(i), "127.0.0.1").admitted);
    EXPECT_GE(guard.recordCount(), 1u);
    for (int i = 0; i < 500 && guard.recordCount() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(guard.recordCount(), 0u);
}

} // namespace
} // namespace travo::test
