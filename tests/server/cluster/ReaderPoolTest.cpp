// A server's reading connections on PostgreSQL: as many are kept as its requests ran on at
// once, so that a steady load beyond a fixed few does not open and close one per request.
#include "StandbyCluster.h"

#include "server/db/Connection.h"
#include "server/http/EmbeddedServer.h"
#include "tests/server/core/ServerClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace travo::test {
namespace {

const auth::Operator kOperator{"1000", "admin", "系统管理员", "1000", "", ""};

int readers(const std::string& uri, const std::string& condition = "true")
{
    return std::stoi(pgValue(uri, "SELECT count(*) FROM pg_stat_activity"
                                  " WHERE application_name = 'travo-server-reader' AND "
                                      + condition));
}

bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// More queries at once than the server used to keep readers for: a lock on the table holds
// every one of them in the database until all have their reader, then lets them through.
TEST(ReaderPoolTest, KeepsTheReadersItsRequestsRanOnAtOnce)
{
    StandbyCluster* cluster = StandbyCluster::shared();
    if (!cluster)
        GTEST_SKIP() << "no PostgreSQL server on this machine";
    const std::string& primary = cluster->primaryUri();
    // Readers of servers that earlier tests stopped are gone first.
    ASSERT_TRUE(waitUntil([&] { return readers(primary) == 0; }));

    constexpr int kAtOnce = 24;
    server::EmbeddedServer::Options options;
    options.dbFile = primary;
    options.seed = "none";
    options.statementTimeout = std::chrono::seconds(60);
    options.listener.workerThreads = kAtOnce + 8;
    server::EmbeddedServer server(options);
    const int port = server.start();

    db::Connection blocker = db::Connection::openPostgres(primary);
    blocker.exec("BEGIN; LOCK TABLE uni_union IN ACCESS EXCLUSIVE MODE");
    std::vector<int> statuses(kAtOnce);
    std::vector<std::thread> clients;
    for (int c = 0; c < kAtOnce; ++c) {
        const std::string token = server.openSession(kOperator); // a session's share is bounded
        clients.emplace_back([&statuses, port, token, c] {
            statuses[c] = ServerClient(port, token).query("SELECT UNION_ID FROM UNI_UNION").status;
        });
    }
    const bool allWaiting =
        waitUntil([&] { return readers(primary, "wait_event_type = 'Lock'") == kAtOnce; });
    blocker.exec("COMMIT");
    for (std::thread& client : clients)
        client.join();
    ASSERT_TRUE(allWaiting);
    EXPECT_EQ(statuses, std::vector<int>(kAtOnce, 200));
    EXPECT_EQ(readers(primary), kAtOnce);
}

} // namespace
} // namespace travo::test
