// An operator stops their session's running query (DELETE /session/running): the statement
// ends as cancelled, not at its deadline, and the session's next query answers.
#include "ServerClient.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>

namespace travo::test {
namespace {

// Billions of rows to count: it runs until stopped.
constexpr const char* kEndlessCount =
    "SELECT COUNT(*) FROM BAS_REGION A, BAS_REGION B, BAS_REGION C";

int cancelRunning(int port, const std::string& token)
{
    httplib::Client client("127.0.0.1", port);
    if (!token.empty())
        client.set_bearer_token_auth(token);
    auto result = client.Delete("/session/running");
    return result ? result->status : 0;
}

TEST(StatementCancel, StopsTheSessionsRunningQueryAndTheNextQueryAnswers)
{
    TestServer::Options options;
    options.seed = "demo";
    options.statementTimeout = std::chrono::minutes(2); // the deadline must not be what stops it
    TestServer server(options);
    const std::string token = server.token();
    const ServerClient client(server.port(), token);

    EXPECT_EQ(cancelRunning(server.port(), ""), 401);
    EXPECT_EQ(cancelRunning(server.port(), token), 204) << "nothing under way is no error";

    std::future<JsonReply> slow =
        std::async(std::launch::async, [&client] { return client.query(kEndlessCount); });
    // The cancel may come before the statement starts; it is sent until the answer comes.
    for (int tries = 0; tries < 2000; ++tries) {
        if (slow.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready)
            break;
        ASSERT_EQ(cancelRunning(server.port(), token), 204);
    }
    ASSERT_EQ(slow.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const JsonReply stopped = slow.get();
    EXPECT_EQ(stopped.status, 422) << stopped.text;
    EXPECT_NE(stopped.text.find("statement cancelled by its operator"), std::string::npos)
        << stopped.text;

    const JsonReply next = client.query("SELECT COUNT(*) AS N FROM BAS_REGION");
    ASSERT_EQ(next.status, 200) << next.text;
    EXPECT_GT(next.body["rows"][0][0].get<long long>(), 3000);
}

} // namespace
} // namespace travo::test
