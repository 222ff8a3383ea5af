// Idle, slow and greedy clients hold no worker: a normal query is still answered, slow heads
// and bodies are cut off at their deadlines, and connections are capped.
#include "RawConnection.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace travo::test {
namespace {

using namespace std::chrono_literals;

// Opens raw connections that stall, drip bytes or exceed a cap, and checks that the server closes
// or refuses them while ordinary queries are still answered. The requests are built as text and
// sent piece by piece, so a test decides exactly where a head or body stops. Tests of a limit
// first set it low in the listener options, then reach it and, in most cases, finish with a normal
// query to show that the server has recovered.
const std::string kQuery = "/VelmoraSelectServlet";

// Answers the query on a fresh connection, or nothing within the time.
std::optional<RawAnswer> queryOnce(TestServer& server, std::chrono::milliseconds within)
{
    // The connection is local, so it closes on return and does not count against a cap in later
    // steps.
    RawConnection connection(server.port());
    connection.send(
        jsonPost(server.port(), kQuery, queryBody("SELECT 7 N FROM DUAL"), server.token()));
    return connection.readAnswer(within);
}

// Sends one more byte to each connection every `every` until stopped.
class Dripper {
public:
    // The vector is captured by reference and read from the thread, so it must outlive the Dripper
    // and must not be changed while one runs. The byte and the interval are copied.
    Dripper(std::vector<std::unique_ptr<RawConnection>>& connections, std::string byte,
            std::chrono::milliseconds every)
        : thread_([&connections, byte, every, this] {
              while (!stop_) {
                  for (auto& connection : connections)
                      connection->send(byte);
                  std::this_thread::sleep_for(every);
              }
          })
    {
    }
    ~Dripper()
    {
        // The flag must be set before the join or the loop would not end. The thread may be
        // asleep, so destruction can take up to one interval.
        stop_ = true;
        thread_.join();
    }

private:
    // Declared before thread_ so that it is initialised before the thread starts reading it;
    // members are initialised in declaration order.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The blank line that ends a head is left out, so the server has to go on waiting for more header
// lines.
std::string partialHead(int port)
{
    return "POST " + kQuery + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

// The head is complete and promises 100,000 bytes of body but brings none, so dripping a byte at a
// time leaves the request unfinished.
std::string headOfALongBody(int port, const std::string& token)
{
    return partialHead(port) + "Content-Type: application/json\r\nAuthorization: Bearer " + token
           + "\r\nContent-Length: 100000\r\n\r\n";
}

TEST(Availability, AQueryIsAnsweredWhileIdleAndSlowClientsHoldConnections)
{
    TestServer server;
    const int port = server.port();
    // Together 300 idle connections, 25 unfinished heads and 25 unfinished bodies make 350 open
    // connections, all kept until the test ends.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 300; ++i)
        idle.push_back(std::make_unique<RawConnection>(port));
    std::vector<std::unique_ptr<RawConnection>> slowHeads;
    std::vector<std::unique_ptr<RawConnection>> slowBodies;
    for (int i = 0; i < 25; ++i) {
        slowHeads.push_back(std::make_unique<RawConnection>(port));
        slowHeads.back()->send(partialHead(port));
        slowBodies.push_back(std::make_unique<RawConnection>(port));
        slowBodies.back()->send(headOfALongBody(port, server.token()));
    }
    // The drippers are declared after the vectors they use, so they are destroyed first and their
    // threads have ended before the connections go away.
    Dripper heads(slowHeads, "X", 1s);
    Dripper bodies(slowBodies, " ", 1s);

    std::optional<RawAnswer> answer = queryOnce(server, 10s);
    ASSERT_TRUE(answer) << "no answer within 10 s";
    EXPECT_EQ(answer->status, 200) << answer->body;
    EXPECT_NE(answer->body.find("[[7]]"), std::string::npos) << answer->body;
}

struct Stall {
    const char* what;
    // A function and not a text, because the port and token are known only once the test's server
    // is running.
    std::function<std::string(int port, const std::string& token)> opening;
    std::string drip; // "" sends nothing more
};

TEST(Availability, SlowHeadsSlowBodiesAndIdleConnectionsAreClosedAtTheirDeadlines)
{
    TestServer::Options options;
    // The dripping cases send something about every 100 ms, well inside the 500 ms idle timeout.
    // They are closed only if the head and body deadlines count from the start and are not renewed
    // by each new byte.
    options.listener.headDeadline = 500ms;
    options.listener.bodyDeadline = 500ms;
    options.listener.idleTimeout = 500ms;
    TestServer server(options);
    auto answered = [](int port, const std::string& token) {
        return jsonPost(port, kQuery, queryBody("SELECT 1 N FROM DUAL"), token);
    };
    const Stall stalls[] = {
        {"a head sent a line at a time",
         [](int port, const std::string&) { return partialHead(port); }, "X-Slow: 1\r\n"},
        {"a body sent a byte at a time", headOfALongBody, " "},
        {"a connection that sends nothing", [](int, const std::string&) { return ""; }, ""},
        {"a keep-alive connection after its answer", answered, ""},
    };
    for (const Stall& stall : stalls) {
        RawConnection connection(server.port());
        connection.send(stall.opening(server.port(), server.token()));
        bool closed = false;
        // Up to 100 rounds of 100 ms give each stall about 10 s to be closed, far more than the
        // 500 ms limits, so a slow machine does not fail the test.
        for (int i = 0; i < 100 && !closed; ++i) {
            if (!stall.drip.empty())
                connection.send(stall.drip);
            closed = connection.closedWithin(100ms);
        }
        EXPECT_TRUE(closed) << stall.what << " still open after 10 s";
    }
    std::optional<RawAnswer> answer = queryOnce(server, 10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST(Availability, ConnectionsAreCappedOverallAndPerAddress)
{
    struct Cap {
        const char* what;
        std::size_t overall;
        std::size_t perAddress;
    };
    // In each pass the other cap is 100, so with four connections from one address only the cap
    // under test can be the one reached.
    for (const Cap cap : {Cap{"overall", 3, 100}, Cap{"per address", 100, 3}}) {
        TestServer::Options options;
        options.listener.maxConnections = cap.overall;
        options.listener.maxConnectionsPerAddress = cap.perAddress;
        TestServer server(options);
        const int port = server.port();
        const std::string request =
            jsonPost(port, kQuery, queryBody("SELECT 1 N FROM DUAL"), server.token());
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<RawConnection>(port));
            held.back()->send(request);
            // Waiting for each answer proves that the connection has been admitted and counted
            // before the next one opens. All three stay open afterwards and fill the cap.
            std::optional<RawAnswer> answer = held.back()->readAnswer(10s);
            ASSERT_TRUE(answer && answer->status == 200) << cap.what << " connection " << i;
        }
        RawConnection extra(port);
        extra.send(request);
        std::optional<RawAnswer> refused = extra.readAnswer(10s);
        if (refused) { // the refusal may be lost to the close; an answer must not come
            EXPECT_EQ(refused->status, 503) << cap.what << ": " << refused->body;
        }
        EXPECT_TRUE(extra.closedWithin(10s)) << cap.what;

        held.pop_back(); // frees a place
        std::optional<RawAnswer> later;
        // The server may notice the closed connection only a little later, so an early attempt can
        // still be refused; it is repeated until one gets a 200.
        for (int i = 0; i < 100 && !(later && later->status == 200); ++i) {
            std::this_thread::sleep_for(20ms);
            RawConnection next(port);
            next.send(request);
            later = next.readAnswer(10s);
        }
        ASSERT_TRUE(later) << cap.what;
        EXPECT_EQ(later->status, 200) << cap.what;
    }
}

TEST(Availability, TheBodiesHeldAtOnceAreBounded)
{
    TestServer::Options options;
    // The budget is 102,400 bytes. One body of 80 KiB plus its short query fits, two do not.
    options.listener.maxHeldBodyBytes = 100 * 1024;
    TestServer server(options);
    // Leading blanks are valid JSON: 80 KiB bodies that are still a query.
    const std::string body = std::string(80 * 1024, ' ') + queryBody("SELECT 1 N FROM DUAL");
    const std::string request = jsonPost(server.port(), kQuery, body, server.token());
    // The body ends the request, so cutting 30 KiB off the end leaves the head and a little over
    // 50 KiB of body in the first part.
    const std::size_t split = request.size() - 30 * 1024;
    RawConnection first(server.port());
    RawConnection second(server.port());
    first.send(request.substr(0, split)); // 50 KiB of body each: together over the budget
    second.send(request.substr(0, split));
    // Gives the server time to take in both first parts, so that the two bodies are held at the
    // same moment.
    std::this_thread::sleep_for(200ms);
    first.send(request.substr(split));
    second.send(request.substr(split));
    std::optional<RawAnswer> answers[] = {first.readAnswer(10s), second.readAnswer(10s)};
    ASSERT_TRUE(answers[0] && answers[1]);
    // Either request may be the one refused, so the statuses are compared without regard to order.
    std::multiset<int> statuses = {answers[0]->status, answers[1]->status};
    EXPECT_EQ(statuses, (std::multiset<int>{200, 503}));

    // This body fits only if the earlier ones have been released: 50 KiB still counted plus 80 KiB
    // would be over the 100 KiB budget.
    RawConnection later(server.port());
    later.send(request);
    std::optional<RawAnswer> answer = later.readAnswer(10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << "the refused body's bytes were not given back";
}

TEST(Availability, AKeepAliveConnectionIsClosedAfterItsRequestCount)
{
    TestServer::Options options;
    options.listener.maxRequestsPerConnection = 3;
    TestServer server(options);
    RawConnection connection(server.port());
    const std::string request =
        jsonPost(server.port(), kQuery, queryBody("SELECT 1 N FROM DUAL"), server.token());
    for (int i = 1; i <= 3; ++i) {
        connection.send(request);
        std::optional<RawAnswer> answer = connection.readAnswer(10s);
        ASSERT_TRUE(answer) << "request " << i;
        EXPECT_EQ(answer->status, 200);
        // The last permitted request is still answered in full, and its answer announces the
        // close; the first two must not, or a client would give up the connection too early.
        EXPECT_EQ(answer->closes(), i == 3) << "request " << i;
    }
    EXPECT_TRUE(connection.closedWithin(10s));
}

} // namespace
} // namespace travo::test
