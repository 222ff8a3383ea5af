// Request framing: bodies are limited while they are read whatever their framing, conflicting
// lengths are refused, pipelined requests are answered in order, and a half-closed request is
// answered.
#include "RawConnection.h"
#include "tests/support/TestServer.h"

#include "server/db/Connection.h"
#include "server/db/Database.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace travo::test {
namespace {

using namespace std::chrono_literals;

// The framing tests post queries here; only the half-closed test uses the path below, because it
// needs a request that stores something.
const std::string kQuery = "/VelmoraSelectServlet";
const std::string kBusiness = "/VelmoraServlet";

// Builds a head without a body, leaving the framing to the caller, since jsonPost() always adds a
// correct Content-Length. Each framing line must end in "\r\n"; the "\r\n" added last is then the
// blank line that ends the head.
std::string head(int port, const std::string& token, const std::string& framing)
{
    return "POST " + kQuery + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
           + "\r\nContent-Type: application/json\r\nAuthorization: Bearer " + token + "\r\n"
           + framing + "\r\n";
}

// Frames data as one chunk: ten bytes become "a\r\n", the data and "\r\n", the size being
// hexadecimal. Empty data would give "0\r\n\r\n", which ends the body, so pieces in the middle
// must not be empty.
std::string chunk(const std::string& data)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

// Parsing with exceptions off turns a malformed body into a value that is no object, so bad JSON
// and a missing key both give "" and the test fails on its expectation, not on a throw.
std::string errorOf(const RawAnswer& answer)
{
    auto body = nlohmann::json::parse(answer.body, nullptr, false);
    return body.is_object() ? body.value("error", "") : "";
}

TEST(Framing, AChunkedBodyOverTheLimitIsRefusedWhileItIsRead)
{
    TestServer server;
    RawConnection connection(server.port());
    connection.send(head(server.port(), server.token(), "Transfer-Encoding: chunked\r\n"));
    // 64 KiB is 10000 in hexadecimal, so a piece is 7 + 65536 + 2 = 65545 bytes on the wire.
    const std::string piece = chunk(std::string(64 * 1024, ' '));
    std::size_t sent = 0;
    // A ceiling that ends the loop even if the server never refuses. No closing chunk is sent, so
    // the body is never complete.
    const std::size_t everything = 256u * 1024 * 1024;
    // Looks for an answer before each piece and stops at the first sign of one, since writing on
    // to a closed connection can reset it and lose the answer. Only pieces sent in full are
    // counted.
    while (sent < everything && !connection.readable() && connection.send(piece))
        sent += piece.size();
    std::optional<RawAnswer> answer = connection.readAnswer(10s);
    ASSERT_TRUE(answer) << "no answer after " << sent << " bytes";
    EXPECT_EQ(answer->status, 413) << answer->body;
    EXPECT_FALSE(errorOf(*answer).empty()) << answer->body;
    EXPECT_LT(sent, everything) << "the whole body was read before the answer";
    // The rest of the body was never sent, so no further request could be told apart on this
    // connection.
    EXPECT_TRUE(connection.closedWithin(10s));

    // A fresh connection shows that the refusal left the server able to serve others.
    RawConnection next(server.port());
    next.send(jsonPost(server.port(), kQuery, queryBody("SELECT 1 N FROM DUAL"), server.token()));
    std::optional<RawAnswer> normal = next.readAnswer(10s);
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->status, 200);
}

TEST(Framing, ADeclaredLengthOverTheLimitIsRefusedBeforeTheBody)
{
    TestServer server;
    RawConnection connection(server.port());
    // A billion bytes are announced and none follow, so the answer can only rest on the head.
    connection.send(head(server.port(), server.token(), "Content-Length: 1000000000\r\n"));
    std::optional<RawAnswer> answer = connection.readAnswer(10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413) << answer->body;
    EXPECT_FALSE(errorOf(*answer).empty()) << answer->body;
}

TEST(Framing, AChunkedBodyWithinTheLimitIsServed)
{
    TestServer server;
    RawConnection connection(server.port());
    const std::string body = queryBody("SELECT 5 N FROM DUAL");
    // The split after ten bytes falls inside the JSON text, so neither chunk parses alone and the
    // server has to join them.
    connection.send(head(server.port(), server.token(), "Transfer-Encoding: chunked\r\n")
                    + chunk(body.substr(0, 10)) + chunk(body.substr(10)) + "0\r\n\r\n");
    std::optional<RawAnswer> answer = connection.readAnswer(10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    EXPECT_NE(answer->body.find("[[5]]"), std::string::npos) << answer->body;
}

TEST(Framing, ConflictingLengthsAreRefusedAndNothingRuns)
{
    TestServer server;
    const std::string body = queryBody("SELECT 1 N FROM DUAL");
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    struct Case {
        const char* what;
        std::string framing;
        std::string body;
    };
    // The bodies fit at least one reading of their headers: the first length matches, or the
    // chunks are well formed. A server that quietly picked one header could therefore run the
    // query, which the 400 rules out. "12abc" catches a parser that stops at the 12.
    const Case cases[] = {
        {"two different lengths", length + "Content-Length: 3\r\n", body},
        {"chunked and a length", "Transfer-Encoding: chunked\r\n" + length,
         chunk(body) + "0\r\n\r\n"},
        {"a length and chunked", length + "Transfer-Encoding: chunked\r\n",
         chunk(body) + "0\r\n\r\n"},
        {"chunked twice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n",
         chunk(body) + "0\r\n\r\n"},
        {"a length that is no number", "Content-Length: 12abc\r\n", body},
    };
    for (const Case& c : cases) {
        RawConnection connection(server.port());
        connection.send(head(server.port(), server.token(), c.framing) + c.body);
        std::optional<RawAnswer> answer = connection.readAnswer(10s);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, 400) << c.what << ": " << answer->body;
        EXPECT_FALSE(errorOf(*answer).empty()) << c.what;
        // With the framing in doubt, nobody knows where this request ends, and leftover bytes
        // could be taken for a new request; hence the close.
        EXPECT_TRUE(connection.closedWithin(10s)) << c.what;
    }
}

TEST(Framing, PipelinedRequestsAreAnsweredInOrder)
{
    TestServer server;
    RawConnection connection(server.port());
    std::string requests;
    for (int i = 1; i <= 5; ++i)
        requests +=
            jsonPost(server.port(), kQuery,
                     queryBody("SELECT " + std::to_string(i) + " N FROM DUAL"), server.token());
    // All five go out in one call, so later requests can reach the server before the first is
    // answered.
    connection.send(requests);
    for (int i = 1; i <= 5; ++i) {
        // Each call takes one answer and keeps any bytes behind it for the next, so the third call
        // must find "[[3]]".
        std::optional<RawAnswer> answer = connection.readAnswer(10s);
        ASSERT_TRUE(answer) << "answer " << i << " missing";
        EXPECT_EQ(answer->status, 200);
        EXPECT_NE(answer->body.find("[[" + std::to_string(i) + "]]"), std::string::npos)
            << "answer " << i << ": " << answer->body;
    }
}

TEST(Framing, AHalfClosedPostIsAnsweredOnceItIsCommitted)
{
    TestServer server;
    addRuleOrganisation(server);
    const std::string post = rulePost("HALF_CLOSED");
    for (int round = 0; round < 3; ++round) {
        RawConnection connection(server.port());
        connection.send(jsonPost(server.port(), kBusiness, post, server.token()));
        // Closes only the sending side, after the whole request has gone out; the answer can still
        // be received.
        connection.shutdownWrite();
        std::optional<RawAnswer> answer = connection.readAnswer(10s);
        ASSERT_TRUE(answer) << "round " << round << ": no answer";
        EXPECT_EQ(answer->status, 200) << answer->body;
        EXPECT_NE(answer->body.find(R"(["RESULT_CODE","1"])"), std::string::npos) << answer->body;
    }
    // Opened after the last answer, through a connection separate from the server's, so it counts
    // what the posts committed.
    db::Connection reader = db::openReadOnly(server.dbFile());
    db::Statement count(reader,
                        "SELECT COUNT(*) FROM UNI_ORG_RULE WHERE RULE_CODE = 'HALF_CLOSED'");
    count.step();
    EXPECT_EQ(count.integer(0), 1); // one rule, updated by the later rounds
}

} // namespace
} // namespace travo::test
