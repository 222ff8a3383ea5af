// Several servers on one PostgreSQL database posting to the same announcement at once: the
// losers of each collision run again, and no post is lost.
#include "ServerClient.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/EmbeddedServer.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace travo::test {
namespace {

using nlohmann::json;

// The rounds of 2 and 4 servers thus make 80 and 160 posts.
constexpr int kPostsPerServer = 40;

// The least the post needs: an organisation, a user, a group, the user's membership in it, and
// announcement N1, which every post then updates.
const char* const kAnnouncement = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, ENABLE_FLAG, LAST_OPERATE) VALUES ('O1', '第一医院', '1', '1');
INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID, ENABLE_FLAG, LAST_OPERATE)
VALUES ('U1', 'u1', '张三', 'O1', '1', '1');
INSERT INTO UNI_UNION (UNION_ID, UNION_CODE, UNION_NAME, MASTER_ORGID, ENABLE_FLAG, LAST_OPERATE)
VALUES ('G1', '0001', '北京采购联盟', 'O1', '1', '1');
INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_OPERATE) VALUES ('U1', 'G1', '1');
INSERT INTO SYS_AFFICHE (ID, AFFICHE_TYPE, AFFICHE_TITLE, UNION_ID, START_DATE, ENABLE_FLAG,
                         CREATE_USER, CREATE_DATE, LAST_OPERATE)
VALUES ('N1', '1', '通知', 'G1', '2026-12-01 00:00:00', '0', '张三', '2026-12-01 08:00:00', '1');
)SQL";

// The row is an array of name and value pairs, as the servlet takes it. Only the title varies, so
// that each post is a real change to N1; the ID being filled in makes it an update rather than a
// new announcement.
std::string titlePost(const std::string& title)
{
    const json row =
        json::array({json::array({"ID", "N1"}), json::array({"START_DATE", "2026-12-18"}),
                     json::array({"END_DATE", ""}), json::array({"AFFICHE_TYPE", "1"}),
                     json::array({"AFFICHE_TITLE", title}),
                     json::array({"AFFICHE_CONTENT", "内容"}), json::array({"UNION_ID", "G1"}),
                     json::array({"PUBLIC_FLAG", "1"}), json::array({"SALER_FLAG", "0"}),
                     json::array({"BUYER_FLAG", "1"}), json::array({"LAST_USER_ID", "U1"}),
                     json::array({"LAST_USER", "张三"}), json::array({"ENABLE_FLAG", "0"})});
    return json{{"className", "com.notic.NoticManager"},
                {"methodName", "insertUpdateNotic"},
                {"params", json::array({row})}}
        .dump();
}

// Counts the log entries for N1. The log is the evidence that a post took effect, because the
// announcement row itself shows only the last title written.
std::int64_t changesLogged(const std::string& dbFile)
{
    db::Connection connection = db::openWritable(dbFile);
    db::Statement count(connection, "SELECT COUNT(*) FROM SYS_UPDATE_LOG"
                                    " WHERE TABLE_NAME = 'SYS_AFFICHE' AND KEY_ID1 = 'N1'");
    count.step();
    return count.integer(0);
}

TEST(ContendedPosts, ServersWritingTheSameAnnouncementLoseNoPost)
{
    if (!serversOnPostgres())
        GTEST_SKIP() << "one SQLite file has one writer; servers contend on PostgreSQL";
    TestServer first;
    first.exec(kAnnouncement);
    const auth::Operator writer{"U1", "u1", "张三", "O1", "第一医院", "第一医院"};
    // Taken as a baseline and carried across both rounds: it grows by 80 after the first and by
    // another 160 after the second.
    std::int64_t expected = changesLogged(first.dbFile());
    for (int servers : {2, 4}) {
        SCOPED_TRACE(std::to_string(servers) + " servers");
        std::vector<std::unique_ptr<server::EmbeddedServer>> others;
        std::vector<ServerClient> clients{ServerClient(first.port(), first.signIn(writer))};
        // Starts at 1 because the fixture's server already counts as one: two servers mean one
        // more, four mean three more. They live in the loop body and so stop at the end of each
        // round.
        for (int s = 1; s < servers; ++s) {
            server::EmbeddedServer::Options options;
            options.dbFile = first.dbFile();
            // The database is already filled by the first server, so the others must add nothing.
            options.seed = "none";
            others.push_back(std::make_unique<server::EmbeddedServer>(options));
            const int port = others.back()->start();
            // The session is opened on the server that will receive the posts, one for each
            // client.
            clients.emplace_back(port, others.back()->openSession(writer));
        }
        // One slot per server, sized up front. Each thread appends to its own slot alone, so no
        // lock is needed; growing the outer vector while they run would break that.
        std::vector<std::vector<JsonReply>> replies{static_cast<std::size_t>(servers)};
        std::vector<std::thread> threads;
        for (int s = 0; s < servers; ++s)
            threads.emplace_back([&, s] {
                for (int i = 0; i < kPostsPerServer; ++i)
                    replies[std::size_t(s)].push_back(clients[std::size_t(s)].post(
                        "/VelmoraServlet", titlePost(std::to_string(s) + "-" + std::to_string(i))));
            });
        for (std::thread& thread : threads)
            thread.join();
        int refused = 0;
        // Read only after every thread has joined. Status 200 is not enough: the first pair of the
        // first result row must also be RESULT_CODE 1. The body is looked at only when the status
        // is 200, as an error reply has no results.
        for (const auto& answers : replies)
            for (const JsonReply& reply : answers)
                refused += reply.status != 200
                           || reply.body["results"][0][0] != json::array({"RESULT_CODE", "1"});
        EXPECT_EQ(refused, 0);
        expected += servers * kPostsPerServer;
        // Equality catches both directions: too few entries mean a lost post, too many mean that a
        // repeated attempt left its first log entry behind.
        EXPECT_EQ(changesLogged(first.dbFile()), expected); // each post logged once
    }
}

} // namespace
} // namespace travo::test
