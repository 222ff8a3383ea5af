// Reads served by a hot standby: what a post's author sees, what the standby refuses, and
// reads that go on when the standby stops.
#include "ClusterCalls.h"
#include "StandbyCluster.h"

#include "server/http/EmbeddedServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace travo::test {
namespace {

// A server that posts and one whose queries go to the standby, as two machines behind a
// balancer would be; each signs the demo's administrator in on its own.
class ReadRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cluster = StandbyCluster::shared();
        if (!cluster)
            GTEST_SKIP() << "no PostgreSQL server on this machine";
        writing = startServer({});
        reading = startServer({cluster->standbyUri()});
    }

    std::unique_ptr<server::EmbeddedServer> startServer(std::vector<std::string> readDbs)
    {
        server::EmbeddedServer::Options options;
        options.dbFile = cluster->primaryUri();
        options.seed = "none";
        options.readDbs = std::move(readDbs);
        auto started = std::make_unique<server::EmbeddedServer>(options);
        started->start();
        return started;
    }

    static SignedIn signInLocally(server::EmbeddedServer& server)
    {
        auto session = server.signInLocally("admin");
        return {session.token, session.user.userId, session.user.userName};
    }

    static int port(const server::EmbeddedServer& server)
    {
        return std::stoi(server.url().substr(server.url().rfind(':') + 1));
    }

    // Reading connections that have run a statement on the standby (the query servlet's
    // connections name themselves; each idle one last said COMMIT).
    int standbyReaders() const
    {
        return std::stoi(
            pgValue(cluster->standbyUri(), std::string("SELECT count(*) FROM pg_stat_activity"
                                                       " WHERE application_name = '")
                                               + kReaderName + "' AND query LIKE 'SELECT %'"));
    }

    static constexpr const char* kReaderName = "travo-server-reader";
    StandbyCluster* cluster = nullptr;
    std::unique_ptr<server::EmbeddedServer> writing;
    std::unique_ptr<server::EmbeddedServer> reading;
};

TEST_F(ReadRoutingTest, StandbyRefusesWritesAndItsReaderRoleStaysReadOnly)
{
    const std::string standby = cluster->standbyUri();
    EXPECT_NE(pgFailure(standby, "UPDATE sys_affiche SET affiche_title = 'x'")
                  .find("read-only transaction"),
              std::string::npos);
    EXPECT_NE(pgFailure(standby, "CREATE TABLE intruder (x int)").find("read-only transaction"),
              std::string::npos);
    for (const char* right : {"INSERT", "UPDATE", "DELETE"})
        EXPECT_EQ(pgValue(standby, std::string("SELECT has_table_privilege('travo_reader',"
                                               " 'sys_affiche', '")
                                       + right + "')"),
                  "f")
            << right;
    // And through the query servlet on the standby, as ever: only reading runs.
    const ServerClient client(port(*reading), signInLocally(*reading).token);
    EXPECT_EQ(client.query("DELETE FROM SYS_AFFICHE").status, 422);
}

TEST_F(ReadRoutingTest, AQueryThroughAnotherServerAtOnceSeesThePost)
{
    const SignedIn author = signInLocally(*writing);
    const ServerClient poster(port(*writing), author.token);
    const ServerClient reader(port(*reading), signInLocally(*reading).token);
    for (int i = 0; i < 25; ++i) {
        const std::string title = "读己之写" + std::to_string(i);
        ASSERT_EQ(poster.post("/VelmoraServlet", announcementPost(author, title)).status, 200);
        EXPECT_EQ(announcementsTitled(reader, title), 1) << title;
    }
    EXPECT_GE(standbyReaders(), 1) << "the standby served none of the reads";

    // A standby that stops replaying is not waited for beyond a moment: the primary answers.
    pgValue(cluster->standbyUri(), "SELECT pg_wal_replay_pause()");
    const std::string late = "回放暂停时的公告";
    ASSERT_EQ(poster.post("/VelmoraServlet", announcementPost(author, late)).status, 200);
    EXPECT_EQ(announcementsTitled(reader, late), 1);
    pgValue(cluster->standbyUri(), "SELECT pg_wal_replay_resume()");
}

TEST_F(ReadRoutingTest, QueriesGoOnWhileTheStandbyStops)
{
    const std::string token = signInLocally(*reading).token;
    constexpr int kClients = 4, kQueriesEach = 40;
    std::atomic<int> answered{0}, failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            const ServerClient client(port(*reading), token);
            for (int i = 0; i < kQueriesEach; ++i) {
                const JsonReply reply =
                    client.query("SELECT a.ID, u.UNION_NAME FROM SYS_AFFICHE a, UNI_UNION u"
                                 " WHERE a.UNION_ID = u.UNION_ID ORDER BY a.ID",
                                 1, 20);
                (reply.status == 200 ? answered : failed)++;
            }
        });
    }
    while (answered < kClients * kQueriesEach / 4 && failed == 0)
        std::this_thread::yield();
    cluster->stopStandby();
    for (std::thread& client : clients)
        client.join();
    cluster->restartStandby();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(answered, kClients * kQueriesEach);
}

} // namespace
} // namespace travo::test
