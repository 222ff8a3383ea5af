/*
 * Runs eight clients in parallel against a server and compares what they were told with what the
 * database holds. The clients return one outcome per post, and each key answered with "1" is then
 * looked up in the table named by the outcome's kind. One test lets the run finish and checks
 * exact row counts; the other kills a separate server process midway and reopens its database. The
 * stop flag and the counter of good answers are shared between the test and the client threads.
 */
#include "BusinessTestServer.h"
#include "MixedPosts.h"
#include "PlatformFixture.h"
#include "server/auth/Accounts.h"
#include "server/db/Database.h"
#include "tests/server/pg/ScratchDatabase.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using travo::test::PostOutcome;

// The row counts below write this number out as 8, so they must change with it.
constexpr int kClients = 8;

std::vector<PostOutcome> runClients(const std::string& url, int postsPerClient,
                                    std::atomic<bool>& stop, std::atomic<int>& answeredOk)
{
    std::vector<std::future<std::vector<PostOutcome>>> clients;
    for (int client = 0; client < kClients; ++client)
        clients.push_back(std::async(std::launch::async, [&, client] {
            // The client number is captured by value because the loop variable moves on. The rest
            // is captured by reference, which holds because the futures are all waited for before
            // this function returns.
            return travo::test::runMixedPosts(url, client, postsPerClient, stop, answeredOk);
        }));
    std::vector<PostOutcome> all;
    for (auto& client : clients) {
        auto outcomes = client.get();
        all.insert(all.end(), outcomes.begin(), outcomes.end());
    }
    return all;
}

// Every key answered "1" must be stored, once.
void expectEveryAnsweredKeyStored(travo::db::Connection& db,
                                  const std::vector<PostOutcome>& outcomes)
{
    // An outcome's kind doubles as its table name. UNI_ORG_RULE is left out, so rule posts are
    // skipped here.
    const std::map<std::string, std::string> keyColumn = {{"SYS_AFFICHE", "ID"},
                                                          {"TRA_BUY_CATALOG", "CATALOG_ID"},
                                                          {"UNI_UNION", "UNION_ID"},
                                                          {"PRC_UNI_PRICE_PRODUCT", "PRICE_ID"}};
    for (const PostOutcome& outcome : outcomes) {
        // A post without the answer "1" promises nothing: it may or may not have been stored.
        if (outcome.code != "1" || !keyColumn.count(outcome.kind))
            continue;
        // Table and column names cannot be bound as parameters. The kind has already been found in
        // the fixed map above, and the key itself is bound.
        travo::db::Statement query(db, "SELECT COUNT(*) FROM " + outcome.kind + " WHERE "
                                           + keyColumn.at(outcome.kind) + " = ?1");
        query.bind(1, outcome.key);
        query.step();
        ASSERT_EQ(query.integer(0), 1) << outcome.kind << " " << outcome.key;
    }
}

TEST(BusinessLoad, EightClientsLoseNothingAndShareNoKey)
{
    travo::test::BusinessTestServer server;
    std::atomic<bool> stop{false};
    std::atomic<int> answeredOk{0};
    auto outcomes = runClients(server.url(), 260, stop, answeredOk);
    ASSERT_EQ(outcomes.size(), 8u * 260u);

    std::map<std::string, std::set<std::string>> keys;
    std::set<std::string> priceIds;
    for (const PostOutcome& outcome : outcomes) {
        ASSERT_EQ(outcome.status, 200);
        ASSERT_EQ(outcome.code, "1") << outcome.kind;
        if (outcome.kind == "PRC_UNI_PRICE_PRODUCT") {
            priceIds.insert(outcome.key);
        } else if (outcome.kind != "UNI_ORG_RULE") {
            // insert().second is false when the key is already in the set, so two posts of one
            // kind sharing a key fail here.
            EXPECT_TRUE(keys[outcome.kind].insert(outcome.key).second) << outcome.key;
        }
    }
    // Every client priced the same product: one row, found again by every later post.
    EXPECT_EQ(priceIds.size(), 1u);
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM PRC_UNI_PRICE_PRODUCT"), 1);
    // The first term is the rows already loaded with the fixture. Each client adds 52, so 2 + 8 *
    // 52 gives 418.
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM SYS_AFFICHE"), 2 + 8 * 52);
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM TRA_BUY_CATALOG"), 1 + 8 * 52);
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM UNI_UNION"), 3 + 8 * 52);
    // Each client's rule holds the last value that client posted.
    for (int client = 0; client < kClients; ++client)
        EXPECT_EQ(server.text("SELECT RULE_VALUE FROM UNI_ORG_RULE WHERE RULE_CODE = 'LOAD_"
                              + std::to_string(client) + "'"),
                  "259");
    // One log row per post, 2080 in all, so the repeated price and rule posts are logged as well.
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM SYS_UPDATE_LOG"), 8 * 260);
    travo::db::Connection db = travo::db::openWritable(server.dbFile().string());
    expectEveryAnsweredKeyStored(db, outcomes);
}

// Signs in over HTTP; the address with the session token ("http://:TOKEN@HOST:PORT"), or "".
std::string signIn(const std::string& url, const std::string& userCode, const std::string& password)
{
    httplib::Client client(url);
    nlohmann::json body = {{"userCode", userCode}, {"password", password}};
    auto reply = client.Post("/session", body.dump(), "application/json");
    // The reply is empty when the connection itself failed, so that is tested before the status.
    if (!reply || reply->status != 200)
        return {};
    const std::string token = nlohmann::json::parse(reply->body)["token"];
    return "http://:" + token + "@" + url.substr(std::string("http://").size());
}

TEST(BusinessLoad, KilledServerLeavesASoundDatabaseWithEveryAnsweredPost)
{
    // The process id keeps parallel runs apart; a file left under the same name by an earlier run
    // is removed next.
    std::string dbFile = ::testing::TempDir() + "travo-kill-" + std::to_string(::getpid()) + ".db";
    std::remove(dbFile.c_str());
    // Filled only on Postgres. It lives until the test ends, so the database outlasts the killed
    // server and can be read again.
    std::optional<travo::test::ScratchDatabase> scratch;
    if (travo::test::serversOnPostgres()) {
        scratch.emplace();
        dbFile = scratch->uri();
    }
    {
        // The inner block closes this connection before the server process opens the database.
        travo::db::Connection db = travo::db::openWritable(dbFile);
        travo::test::loadPlatformFixture(db);
        travo::auth::setPassword(db, "u1", "load-test");
        travo::auth::grantWorkbench(db, "u1");
    }
    // Port 0 lets the system pick a free port, which listeningUrl() then reports.
    travo::test::ServerProcess server({"--db", dbFile, "--seed", "none", "--port", "0"});
    const std::string signedIn = signIn(server.listeningUrl(), "u1", "load-test");
    ASSERT_FALSE(signedIn.empty());
    std::atomic<bool> stop{false};
    std::atomic<int> answeredOk{0};
    // The clients run in the background because this thread has to watch the counter and kill the
    // server.
    auto clients =
        std::async(std::launch::async, [&] { return runClients(signedIn, 400, stop, answeredOk); });
    // If the server stalls, the wait ends after 30 seconds and the count check below fails,
    // instead of the test hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answeredOk < 600 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.kill(); // in the middle of the run: posts are in flight
    // Set only after the kill, so that clients are still posting when the server dies; it then
    // spares them the rest of their 400 posts.
    stop = true;
    auto outcomes = clients.get();
    ASSERT_GE(answeredOk.load(), 600);

    travo::db::Connection db = travo::db::openWritable(dbFile);
    // The integrity check is an SQLite command. It answers with the single row "ok" when it finds
    // no damage.
    if (!scratch) {
        travo::db::Statement check(db, "PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), "ok");
    }
    // Posts cut off by the kill carry no "1" and are not checked; those answered before it must
    // all be there.
    expectEveryAnsweredKeyStored(db, outcomes);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((dbFile + suffix).c_str());
}

} // namespace
