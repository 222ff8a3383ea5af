// What a web page in the operator's browser could send is refused before anything runs: a body
// that is not JSON, a foreign Origin, a Host name that is not the server's.
#include "RawConnection.h"
#include "tests/support/TestServer.h"

#include "server/db/Connection.h"
#include "server/db/Database.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace travo::test {
namespace {

using namespace std::chrono_literals;

// One row of a test table: the header values request() writes and the status the server must
// answer with. The rows are filled by position, so a new field has to go where the existing
// initialisers still fit; what only labels failure messages.
struct Sender {
    const char* what;
    std::string host; // "" sends none
    std::string origin; // "" sends none
    std::string contentType; // "" sends none
    int status;
};

// Writes the request by hand because jsonPost() always sends a matching Host and the JSON type,
// while these cases need them wrong or absent. The token goes into every request, so a refusal
// cannot be blamed on a missing Authorization header.
std::string request(const std::string& path, const Sender& sender, const std::string& token,
                    const std::string& body)
{
    std::string text = "POST " + path + " HTTP/1.1\r\n";
    if (!sender.host.empty())
        text += "Host: " + sender.host + "\r\n";
    if (!sender.origin.empty())
        text += "Origin: " + sender.origin + "\r\n";
    if (!sender.contentType.empty())
        text += "Content-Type: " + sender.contentType + "\r\n";
    text += "Authorization: Bearer " + token + "\r\n";
    // The length is taken from the body itself, so the framing stays correct in every case; an
    // empty body gives "Content-Length: 0".
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Counts in the database file through its own read-only connection, so the test checks what was
// stored and not what the answer says. COUNT(*) yields one row even when nothing matches, so a
// single step() is enough.
std::int64_t rulesNamed(const TestServer& server, const std::string& code)
{
    db::Connection reader = db::openReadOnly(server.dbFile());
    db::Statement count(reader, "SELECT COUNT(*) FROM UNI_ORG_RULE WHERE RULE_CODE = ?");
    count.bind(1, code);
    count.step();
    return count.integer(0);
}

// The port is known only once the server runs, so the table is built at run time. The names must
// be the ones the server was configured with, since each is expected to get 200.
std::vector<Sender> senders(int port, const std::vector<std::string>& names)
{
    const std::string own = "127.0.0.1:" + std::to_string(port);
    const std::string json = "application/json";
    // The last row breaks two rules at once, a foreign origin and a text type, and expects 403 and
    // not 415: the origin outranks the type. An empty origin sends no header at all, while "null"
    // is sent as that literal word.
    std::vector<Sender> cases = {
        {"the workbench", own, "", json, 200},
        {"a charset", own, "", "application/json; charset=utf-8", 200},
        {"localhost", "localhost:" + std::to_string(port), "", json, 200},
        {"its own origin", own, "http://" + own, json, 200},
        {"a text post", own, "", "text/plain", 415},
        {"a form post", own, "", "application/x-www-form-urlencoded", 415},
        {"no type", own, "", "", 415},
        {"a foreign origin", own, "http://attacker.example", json, 403},
        {"another port's origin", own, "http://127.0.0.1:1", json, 403},
        {"an opaque origin", own, "null", json, 403},
        {"https for an http server", own, "https://" + own, json, 403},
        {"a rebound name", "attacker.example:" + std::to_string(port), "", json, 421},
        {"another address", "10.0.0.1:" + std::to_string(port), "", json, 421},
        {"another loopback address", "127.0.0.2:" + std::to_string(port), "", json, 200},
        {"the loopback address in brackets", "[::1]:" + std::to_string(port), "", json, 200},
        {"a name that begins like loopback", "127.evil.example:" + std::to_string(port), "", json,
         421},
        {"loopback with a domain after it", "127.0.0.1.nip.io:" + std::to_string(port), "", json,
         421},
        {"a short form of loopback", "127.1:" + std::to_string(port), "", json, 421},
        {"an origin that begins like loopback", own,
         "http://127.evil.example:" + std::to_string(port), json, 403},
        {"no host", "", "", json, 400},
        {"a foreign text post", own, "http://attacker.example", "text/plain", 403},
    };
    for (const std::string& name : names)
        cases.push_back({"a configured name", name + ":" + std::to_string(port),
                         "http://" + name + ":" + std::to_string(port), json, 200});
    return cases;
}

TEST(BrowserRequests, ForeignPagesAreRefusedAndRunNothing)
{
    TestServer::Options options;
    // Must be set before the server is constructed from the options; the same list then feeds
    // senders().
    options.listener.serverNames = {"workbench.example"};
    TestServer server(options);
    addRuleOrganisation(server);
    int index = 0;
    for (const Sender& sender : senders(server.port(), options.listener.serverNames)) {
        // A code of its own for each case, BROWSER_0, BROWSER_1 and so on, keeps a rule stored by
        // an accepted case from being counted for a later one.
        const std::string code = "BROWSER_" + std::to_string(index++);
        RawConnection connection(server.port());
        connection.send(request("/VelmoraServlet", sender, server.token(), rulePost(code)));
        std::optional<RawAnswer> answer = connection.readAnswer(10s);
        // Ends the test when no answer came, because the lines below dereference the optional.
        ASSERT_TRUE(answer) << sender.what;
        EXPECT_EQ(answer->status, sender.status) << sender.what << ": " << answer->body;
        // Counted after the answer has arrived, so an accepted rule must already be visible to
        // another connection by then.
        EXPECT_EQ(rulesNamed(server, code), sender.status == 200 ? 1 : 0) << sender.what;
        if (sender.status != 200) {
            EXPECT_NE(answer->body.find("\"error\""), std::string::npos) << sender.what;
        }
    }
}

TEST(BrowserRequests, SignInAndSignOutAreScreenedLikeTheServlets)
{
    TestServer server;
    const std::string own = "127.0.0.1:" + std::to_string(server.port());
    // A request that passes the screening ends in 401 for these credentials, which sets it apart
    // from the screening's own 403, 415 and 421.
    const std::string signIn = R"({"userCode": "nobody", "password": "x"})";
    struct Case {
        Sender sender;
        std::string method;
    };
    // The DELETE rows send neither a type nor a body, and the 204 shows that a sign-out needs no
    // JSON type, though its origin is still checked.
    const Case cases[] = {
        {{"a text sign-in", own, "", "text/plain", 415}, "POST"},
        {{"a foreign sign-in", own, "http://attacker.example", "application/json", 403}, "POST"},
        {{"a rebound sign-in", "attacker.example", "", "application/json", 421}, "POST"},
        {{"a wrong password", own, "", "application/json", 401}, "POST"},
        {{"a foreign sign-out", own, "http://attacker.example", "", 403}, "DELETE"},
        {{"a sign-out", own, "", "", 204}, "DELETE"},
    };
    for (const Case& c : cases) {
        std::string text =
            request("/session", c.sender, server.token(), c.method == "POST" ? signIn : "");
        // The text from request() starts with the four letters POST, so replacing four characters
        // turns "POST /session" into "DELETE /session" and leaves a POST as it was.
        text.replace(0, 4, c.method);
        RawConnection connection(server.port());
        connection.send(text);
        std::optional<RawAnswer> answer = connection.readAnswer(10s);
        ASSERT_TRUE(answer) << c.sender.what;
        EXPECT_EQ(answer->status, c.sender.status) << c.sender.what << ": " << answer->body;
    }
}

} // namespace
} // namespace travo::test
