// The server's connections, bodies, workers and unsent answers are shared so that a few
// addresses without a password, or one greedy session, cannot take them from everyone else:
// a signed-in operator's query is still answered while each attack runs.
#include "RawConnection.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace travo::test {
namespace {

using namespace std::chrono_literals;

const std::string kQuery = "/VelmoraSelectServlet";

std::optional<RawAnswer> queryFrom(TestServer& server, const std::string& sql,
                                   const std::string& token, const char* from = "127.0.0.1")
{
    RawConnection connection(server.port(), from);
    connection.send(jsonPost(server.port(), kQuery, queryBody(sql), token));
    return connection.readAnswer(20s);
}

std::string head(int port, const std::string& path, std::size_t contentLength,
                 const std::string& token = {})
{
    std::string text = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
                       + "\r\nContent-Type: application/json\r\n";
    if (!token.empty())
        text += "Authorization: Bearer " + token + "\r\n";
    return text + "Content-Length: " + std::to_string(contentLength) + "\r\n\r\n";
}

// Sockets that send a byte and then nothing, as many as the address's whole allowance: the
// operator on the same address still gets in, because such sockets give way to newcomers.
TEST(SharedBudgets, SilentSocketsCannotKeepAnyoneOut)
{
    TestServer::Options options;
    options.listener.maxConnectionsPerAddress = 200;
    TestServer server(options);
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
        for (int i = 0; i < 200; ++i) {
            silent.push_back(std::make_unique<RawConnection>(server.port(), from));
            silent.back()->send("P");
        }
    }
    std::optional<RawAnswer> answer = queryFrom(server, "SELECT 1 N FROM DUAL", server.token());
    ASSERT_TRUE(answer) << "answered at all";
    EXPECT_EQ(answer->status, 200) << answer->body;

    nlohmann::json signIn = {{"userCode", "nobody"}, {"password", "x"}};
    RawConnection signingIn(server.port());
    signingIn.send(jsonPost(server.port(), "/session", signIn.dump(), {}));
    std::optional<RawAnswer> refused = signingIn.readAnswer(20s);
    ASSERT_TRUE(refused) << "a sign-in is answered too";
    EXPECT_EQ(refused->status, 401);

    std::size_t stillOpen = 0;
    for (auto& connection : silent)
        stillOpen += connection->closedWithin(20ms) ? 0 : 1;
    EXPECT_LE(stillOpen, options.listener.maxUnsignedConnections);
}

// Without a session a request may bring only a small body, and one that names no live session
// on a servlet is refused from its head: unfinished bodies hold nothing for long.
TEST(SharedBudgets, BodiesWithoutASessionAreSmallAndScreenedFirst)
{
    TestServer server;
    const int port = server.port();
    std::vector<std::unique_ptr<RawConnection>> unfinished;
    for (int i = 0; i < 40; ++i) {
        unfinished.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
        unfinished.back()->send(head(port, "/session", 7 * 1024 * 1024) + std::string(1024, ' '));
    }
    for (auto& connection : unfinished) {
        std::optional<RawAnswer> answer = connection->readAnswer(20s);
        ASSERT_TRUE(answer) << "answered after the head, not at the body deadline";
        EXPECT_EQ(answer->status, 413);
    }

    RawConnection stranger(port, "127.0.0.3");
    stranger.send(head(port, kQuery, 1024 * 1024)); // and never the body
    std::optional<RawAnswer> notSignedIn = stranger.readAnswer(20s);
    ASSERT_TRUE(notSignedIn);
    EXPECT_EQ(notSignedIn->status, 401);

    // A signed-in operator's large body is still welcome.
    const std::string body = std::string(1024 * 1024, ' ') + queryBody("SELECT 2 N FROM DUAL");
    RawConnection operatorConnection(port);
    operatorConnection.send(jsonPost(port, kQuery, body, server.token()));
    std::optional<RawAnswer> answer = operatorConnection.readAnswer(20s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
}

// One session's slow statements take only its share of the workers: another operator's query
// is answered while every one of them is still running.
TEST(SharedBudgets, OneSessionCannotHoldEveryWorker)
{
    TestServer::Options options;
    options.seed = "demo";
    options.statementTimeout = 2s;
    options.listener.workerThreads = 3;
    options.listener.maxConcurrentPerSession = 2;
    TestServer server(options);
    const std::string greedy = server.token();
    const std::string other = server.signIn(TestServer::testOperator());
    std::vector<std::future<std::optional<RawAnswer>>> slow;
    for (int i = 0; i < 4; ++i)
        slow.push_back(std::async(std::launch::async, [&] {
            return queryFrom(server,
                             "SELECT COUNT(*) N FROM BAS_REGION A, BAS_REGION B,"
                             " BAS_REGION C",
                             greedy);
        }));
    std::this_thread::sleep_for(300ms); // they are under way
    std::optional<RawAnswer> answer = queryFrom(server, "SELECT 1 N FROM DUAL", other);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    std::size_t unanswered = 0;
    for (auto& query : slow)
        unanswered += query.wait_for(0s) == std::future_status::ready ? 0 : 1;
    EXPECT_EQ(unanswered, slow.size()) << "answered before any of the slow statements ended";
    for (auto& query : slow) {
        std::optional<RawAnswer> stopped = query.get();
        ASSERT_TRUE(stopped);
        EXPECT_EQ(stopped->status, 422) << "each ran, in turn, until its deadline";
    }
}

// A session whose large answers lie unread gets nothing more until its client reads them;
// other sessions go on, and once read the session is served again.
TEST(SharedBudgets, AnswersASessionLeavesUnreadAreBounded)
{
    TestServer::Options options;
    options.listener.maxPendingAnswerBytesPerSession = 8 * 1024 * 1024;
    TestServer server(options);
    std::string values;
    for (int i = 0; i < 300; ++i)
        values += std::string(i ? "," : "") + "('H" + std::to_string(i) + "', 'org', '1')";
    server.exec("INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, LAST_OPERATE) VALUES " + values);
    const std::string large =
        "SELECT '" + std::string(230, 'x') + "' V FROM BAS_ORG A, BAS_ORG B"; // about 22 MB
    const std::string token = server.token();

    RawConnection unread(server.port());
    unread.send(jsonPost(server.port(), kQuery, queryBody(large), token));
    for (int i = 0; i < 2000 && !unread.readable(); ++i)
        std::this_thread::sleep_for(10ms); // its answer is being written
    ASSERT_TRUE(unread.readable());

    std::optional<RawAnswer> refused = queryFrom(server, large, token);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_NE(refused->body.find("尚未取走的查询结果过多"), std::string::npos) << refused->body;
    std::optional<RawAnswer> other =
        queryFrom(server, "SELECT 1 N FROM DUAL", server.signIn(TestServer::testOperator()));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);

    std::optional<RawAnswer> taken = unread.readAnswer(30s);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 200);
    std::optional<RawAnswer> again = queryFrom(server, "SELECT 1 N FROM DUAL", token);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
}

} // namespace
} // namespace travo::test
