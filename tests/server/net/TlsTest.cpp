// TLS: the server answers over HTTPS with its certificate, clients that do not trust it get
// nothing, and travo-server refuses plain HTTP beyond loopback unless told otherwise.
#include "RawConnection.h"
#include "TestCertificates.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestServer.h"

#include "server/auth/Accounts.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <regex>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace travo::test {
namespace {

using namespace std::chrono_literals;

// The certificate object owns the folder behind these paths, so the tests declare it before the
// server: locals are destroyed in reverse order, and the files outlast the server.
TestServer::Options tlsOptions(const TestCertificates& certificates)
{
    TestServer::Options options;
    options.listener.tlsCertFile = certificates.certFile();
    options.listener.tlsKeyFile = certificates.keyFile();
    return options;
}

httplib::Result httpsQuery(int port, const std::string& caFile, const std::string& token)
{
    httplib::SSLClient client("127.0.0.1", port);
    client.enable_server_certificate_verification(true);
    client.set_ca_cert_path(caFile.c_str());
    client.set_read_timeout(10s);
    client.set_bearer_token_auth(token);
    return client.Post("/VelmoraSelectServlet", queryBody("SELECT 3 N FROM DUAL"),
                       "application/json");
}

TEST(Tls, TheServerAnswersOverHttpsToClientsThatTrustItsCertificate)
{
    TestCertificates certificates;
    TestServer server(tlsOptions(certificates));
    EXPECT_EQ(server.url().rfind("https://", 0), 0u) << server.url();

    httplib::Result trusted = httpsQuery(server.port(), certificates.caFile(), server.token());
    ASSERT_TRUE(trusted) << httplib::to_string(trusted.error());
    EXPECT_EQ(trusted->status, 200) << trusted->body;
    // One row with one column comes back as nested arrays, so selecting 3 shows up in the body as
    // [[3]].
    EXPECT_NE(trusted->body.find("[[3]]"), std::string::npos) << trusted->body;

    // Port, token and query are the same as in the call before. The authority file is the one
    // difference, so a failure here comes down to trust.
    httplib::Result stranger =
        httpsQuery(server.port(), certificates.strangerCaFile(), server.token());
    EXPECT_FALSE(stranger) << "answered without a trusted certificate";
    if (!stranger) {
        // Verification must be the cause. A timeout or a refused connection would also leave the
        // result empty, but would prove nothing about the certificate.
        EXPECT_EQ(stranger.error(), httplib::Error::SSLServerVerification);
    }
}

// Sockets that connect and never begin the TLS handshake, from a few addresses, as many as the
// server keeps for clients without a session: an operator still signs in over TLS and queries.
TEST(Tls, SilentSocketsDoNotKeepASignInOut)
{
    TestCertificates certificates;
    TestServer server(tlsOptions(certificates));
    {
        // The writer lives in its own block, so it is gone before the sockets open and the sign-in
        // begins.
        db::Connection writer = db::openWritable(server.dbFile());
        writer.exec(R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, ORG_ABBR, ENABLE_FLAG, LAST_OPERATE)
VALUES ('O1', '合肥医药集中采购服务中心', '合肥采购中心', '1', '1');
INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID, ENABLE_FLAG, LAST_OPERATE)
VALUES ('U1', 'u1', '张三', 'O1', '1', '1');
INSERT INTO TRAVO_WORKBENCH_OPERATOR (USER_ID) VALUES ('U1');
)SQL");
        // The password belongs to the user code u1, the same code and password that the sign-in
        // below posts.
        auth::setPassword(writer, "u1", "secret-1");
    }
    // The vector keeps the sockets open until the test ends: 3 addresses with 200 each make 600
    // silent connections, still there during both the sign-in and the query.
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        for (int i = 0; i < 200; ++i)
            silent.push_back(std::make_unique<RawConnection>(server.port(), from));
    }
    httplib::SSLClient client("127.0.0.1", server.port());
    client.enable_server_certificate_verification(true);
    client.set_ca_cert_path(certificates.caFile().c_str());
    // Connecting gets a long limit as well as reading, since this client has to get in while the
    // silent sockets are waiting.
    client.set_connection_timeout(20s);
    client.set_read_timeout(20s);
    nlohmann::json credentials = {{"userCode", "u1"}, {"password", "secret-1"}};
    httplib::Result signedIn = client.Post("/session", credentials.dump(), "application/json");
    ASSERT_TRUE(signedIn) << "answered at all: " << httplib::to_string(signedIn.error());
    ASSERT_EQ(signedIn->status, 200) << signedIn->body;
    const std::string token = nlohmann::json::parse(signedIn->body)["token"];
    // httpsQuery makes a connection of its own, so the signed-in operator has to get past the
    // silent sockets a second time.
    httplib::Result answered = httpsQuery(server.port(), certificates.caFile(), token);
    ASSERT_TRUE(answered) << httplib::to_string(answered.error());
    EXPECT_EQ(answered->status, 200) << answered->body;
}

TEST(Tls, PlainHttpToATlsPortGetsNoAnswer)
{
    TestCertificates certificates;
    TestServer server(tlsOptions(certificates));
    RawConnection connection(server.port());
    // Path, body and token are those of a normal query, so the missing TLS handshake is what keeps
    // an answer from coming.
    connection.send(jsonPost(server.port(), "/VelmoraSelectServlet",
                             queryBody("SELECT 1 N FROM DUAL"), server.token()));
    EXPECT_FALSE(connection.readAnswer(5s)) << "a plain answer from a TLS port";
}

// Returns a path inside a new folder without creating the database file. The caller removes the
// folder through the path's parent.
std::string temporaryDatabase()
{
    char pattern[] = "/tmp/travo-net-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    return std::string(pattern) + "/platform.db";
}

TEST(Tls, TravoServerRefusesPlainHttpBeyondLoopback)
{
    const std::string db = temporaryDatabase();
    // Port 0 lets the system pick a free port. The empty output line checked below shows that the
    // process ended without announcing an address.
    ServerProcess refused({"--db", db, "--host", "0.0.0.0", "--port", "0"});
    EXPECT_NE(refused.waitForExit(30s), 0);
    EXPECT_EQ(refused.outputLine(), "");
    std::string reason = refused.errorLine();
    EXPECT_NE(reason.find("refusing plain HTTP"), std::string::npos) << reason;
    EXPECT_NE(reason.find("--tls-cert"), std::string::npos) << reason;

    // The same address is accepted once --insecure-http is given, but the server must still warn
    // on standard error before the test looks for its listening line.
    ServerProcess insecure(
        {"--db", db, "--seed", "none", "--host", "0.0.0.0", "--port", "0", "--insecure-http"});
    EXPECT_NE(insecure.errorLine().find("plain HTTP beyond loopback"), std::string::npos);
    EXPECT_NE(insecure.outputLine().find("listening on http://0.0.0.0:"), std::string::npos);
    std::filesystem::remove_all(std::filesystem::path(db).parent_path());
}

// A name is resolved once; the address it resolves to is bound and judged by the TLS rule,
// and requests may still name the server by it. A name that merely begins like a loopback
// address is no address.
TEST(Tls, TravoServerBindsTheAddressANameResolvesTo)
{
    const std::string db = temporaryDatabase();
    ServerProcess named({"--db", db, "--seed", "none", "--host", "localhost", "--port", "0"});
    std::smatch match;
    const std::string line = named.outputLine();
    // The server has to print the resolved address, not the name it was given. The group captures
    // the port that the system chose for port 0.
    const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
    ASSERT_TRUE(std::regex_search(line, match, listening)) << line;
    const int port = std::stoi(match[1]);
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        RawConnection connection(port);
        // The request carries no token, so 401 is the expected end. It shows that the Host value
        // was accepted, whether it was the name or the address.
        connection.send("DELETE /session HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port)
                        + "\r\nContent-Length: 0\r\n\r\n");
        std::optional<RawAnswer> answer = connection.readAnswer(10s);
        ASSERT_TRUE(answer) << host;
        EXPECT_EQ(answer->status, 401) << host << ": screened in, then not signed in";
    }

    // The name starts with 127. but is not an address, so a check on the prefix alone would take
    // it for loopback. The .invalid domain is reserved and never resolves, which makes the lookup
    // fail on any network.
    ServerProcess lookalike(
        {"--db", db, "--seed", "none", "--host", "127.evil.invalid", "--port", "0"});
    EXPECT_NE(lookalike.waitForExit(30s), 0);
    EXPECT_EQ(lookalike.outputLine(), "");
    const std::string reason = lookalike.errorLine();
    EXPECT_NE(reason.find("cannot resolve the host name 127.evil.invalid"), std::string::npos)
        << reason;
    std::filesystem::remove_all(std::filesystem::path(db).parent_path());
}

TEST(Tls, TravoServerServesHttpsBeyondLoopbackWithACertificate)
{
    TestCertificates certificates;
    const std::string db = temporaryDatabase();
    // The demo password reaches the server through the environment, so it must be set before the
    // process starts. It is cleared afterwards so that servers started later do not inherit it.
    setenv("TRAVO_DEMO_PASSWORD", "net-test-password", 1);
    ServerProcess server({"--db", db, "--seed", "demo", "--host", "0.0.0.0", "--port", "0",
                          "--tls-cert", certificates.certFile(), "--tls-key",
                          certificates.keyFile()});
    unsetenv("TRAVO_DEMO_PASSWORD");
    std::smatch match;
    const std::string line = server.outputLine();
    ASSERT_TRUE(
        std::regex_search(line, match, std::regex(R"(listening on https://0\.0\.0\.0:(\d+))")))
        << line;
    const int port = std::stoi(match[1]);
    // Two lines of standard error are joined, so the TLS note may stand in either of them.
    std::string notes = server.errorLine() + server.errorLine();
    EXPECT_NE(notes.find("TLS"), std::string::npos) << notes;

    httplib::SSLClient client("127.0.0.1", port);
    client.enable_server_certificate_verification(true);
    client.set_ca_cert_path(certificates.caFile().c_str());
    client.set_read_timeout(10s);
    nlohmann::json credentials = {{"userCode", "admin"}, {"password", "net-test-password"}};
    httplib::Result signedIn = client.Post("/session", credentials.dump(), "application/json");
    ASSERT_TRUE(signedIn) << httplib::to_string(signedIn.error());
    ASSERT_EQ(signedIn->status, 200) << signedIn->body;
    const std::string token = nlohmann::json::parse(signedIn->body).value("token", "");
    httplib::Result answer = httpsQuery(port, certificates.caFile(), token);
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200) << answer->body;
    std::filesystem::remove_all(std::filesystem::path(db).parent_path());
}

} // namespace
} // namespace travo::test
