// travo-server run as a service runs it: its version, refusals that create nothing, the request
// log, a stop that answers what is under way, and a certificate renewed without a restart.
#include "tests/server/core/ServerClient.h"
#include "tests/server/net/RawConnection.h"
#include "tests/server/net/TestCertificates.h"
#include "tests/support/ServerProcess.h"

#include "server/db/Connection.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/wait.h>

namespace travo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

const char* const kDemoPassword = "ops-demo-pass-1";

struct TempFolder {
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "travo-ops-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string path;
};

// What a program prints on standard output, and its exit status.
std::pair<std::string, int> run(const std::string& command)
{
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    std::string output;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return {output, WEXITSTATUS(pclose(pipe))};
}

int portOf(const std::string& listeningLine)
{
    std::smatch match;
    if (!std::regex_match(listeningLine, match, std::regex(R"(listening on https?://[^:]+:(\d+))")))
        throw std::runtime_error("no listening line: " + listeningLine);
    return std::stoi(match[1]);
}

// Standard error up to the first line holding `text` (that line), or everything to the end.
std::string errorsUpTo(ServerProcess& server, const std::string& text,
                       std::string* before = nullptr)
{
    for (std::string line = server.errorLine(); !line.empty(); line = server.errorLine()) {
        if (line.find(text) != std::string::npos)
            return line;
        if (before)
            *before += line + "\n";
    }
    return {};
}

struct SignedIn {
    std::string token;
    json user;
};

SignedIn signIn(int port)
{
    JsonReply reply = ServerClient(port).post(
        "/session", json{{"userCode", "admin"}, {"password", kDemoPassword}}.dump());
    if (reply.status != 200)
        throw std::runtime_error("sign-in failed: " + reply.text);
    return {reply.body["token"], reply.body["user"]};
}

// A demo server on port 0 as travo-server runs on its own.
struct DemoProcess {
    explicit DemoProcess(const std::string& db, std::vector<std::string> more = {})
        : server((setenv("TRAVO_DEMO_PASSWORD", kDemoPassword, 1), withDb(db, std::move(more))))
    {
        port = portOf(server.outputLine());
    }
    static std::vector<std::string> withDb(const std::string& db, std::vector<std::string> more)
    {
        std::vector<std::string> arguments{"--db", db, "--seed", "demo", "--port", "0"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    ServerProcess server;
    int port = 0;
};

TEST(ServerOps, BothProgramsPrintTheProjectVersion)
{
    for (const char* program : {TRAVO_SERVER_BINARY, TRAVO_HOST_BINARY}) {
        SCOPED_TRACE(program);
        const auto [output, status] = run(std::string(program) + " --version");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(output, fs::path(program).filename().string() + " " + TRAVO_VERSION "\n");
    }
}

// A mistyped path must leave nothing behind: not the file, not its folders.
TEST(ServerOps, AMistypedDatabasePathIsRefusedAndCreatesNothing)
{
    TempFolder folder;
    const std::string server = TRAVO_SERVER_BINARY;
    struct Case {
        const char* what;
        std::string command;
        std::string leftAlone;
    };
    const std::string missingFile = folder.path + "/platfrom.db";
    const std::string missingFolder = folder.path + "/typo/platform.db";
    const Case cases[] = {
        {"set-password, file missing",
         "echo secret-1 | " + server + " --db " + missingFile + " --set-password admin",
         missingFile},
        {"set-password, folder missing",
         "echo secret-1 | " + server + " --db " + missingFolder + " --set-password admin",
         folder.path + "/typo"},
        {"serving, folder missing", server + " --db " + missingFolder + " --port 0",
         folder.path + "/typo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* pipe = popen((c.command + " 2>&1").c_str(), "r");
        char line[512] = {};
        const std::string message = std::fgets(line, sizeof line, pipe) ? line : "";
        EXPECT_NE(pclose(pipe), 0);
        EXPECT_FALSE(fs::exists(c.leftAlone));
        EXPECT_EQ(message.rfind("travo-server: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.leftAlone.substr(folder.path.size())), std::string::npos)
            << message;
    }
}

std::string noticePost(const SignedIn& who, const std::string& unionId, int rows)
{
    json params = json::array();
    for (int i = 0; i < rows; ++i)
        params.push_back(json::array(
            {json::array({"ID", ""}), json::array({"START_DATE", "2026-12-18"}),
             json::array({"AFFICHE_TITLE", "停机通知" + std::to_string(i)}),
             json::array({"UNION_ID", unionId}), json::array({"LAST_USER_ID", who.user["UserId"]}),
             json::array({"LAST_USER", who.user["UserName"]})}));
    return json{{"className", "com.notic.NoticManager"},
                {"methodName", "insertUpdateNotic"},
                {"params", params}}
        .dump();
}

// The head (asking to go on) and the first half of the body; the rest comes later.
struct HalfSent {
    std::string rest;
};

HalfSent sendHalf(RawConnection& connection, const std::string& request)
{
    const std::size_t bodyStart = request.find("\r\n\r\n") + 4;
    const std::size_t half = bodyStart + (request.size() - bodyStart) / 2;
    connection.send(request.substr(0, half));
    return {request.substr(half)};
}

std::string withContinue(int port, const std::string& path, const std::string& body,
                         const std::string& token)
{
    return jsonPost(port, path, body, token, "Expect: 100-continue\r\n");
}

// SIGTERM while a query and a large post are still arriving: no new connection is taken, both
// are read to their end, run and answered, the post is stored, and the server exits 0. The
// log names who did what and how it ended, and never a token, a password or a statement.
TEST(ServerOps, SigtermAnswersTheQueryAndThePostUnderWayThenExits)
{
    TempFolder folder;
    const std::string db = folder.path + "/platform.db";
    DemoProcess demo(db);
    const SignedIn admin = signIn(demo.port);
    ServerClient client(demo.port, admin.token);
    EXPECT_EQ(ServerClient(demo.port)
                  .post("/session", json{{"userCode", "admin"}, {"password", "wrong-1"}}.dump())
                  .status,
              401);
    const JsonReply groups =
        client.query("SELECT UNION_ID FROM UNI_USER_UNION WHERE USER_ID = '"
                     + admin.user["UserId"].get<std::string>() + "' AND LAST_OPERATE = '1'");
    ASSERT_EQ(groups.status, 200) << groups.text;
    ASSERT_FALSE(groups.body["rows"].empty());
    const std::string unionId = groups.body["rows"][0][0];
    const int rows = 3000;

    RawConnection post(demo.port);
    RawConnection query(demo.port);
    HalfSent postRest = sendHalf(post, withContinue(demo.port, "/VelmoraServlet",
                                                    noticePost(admin, unionId, rows), admin.token));
    HalfSent queryRest =
        sendHalf(query, withContinue(demo.port, "/VelmoraSelectServlet",
                                     queryBody("SELECT COUNT(*) AS N FROM BAS_ORG"), admin.token));
    // Each head has been read and screened: both requests are under way.
    for (RawConnection* connection : {&post, &query}) {
        auto goOn = connection->readAnswer(10s);
        ASSERT_TRUE(goOn);
        ASSERT_EQ(goOn->status, 100);
    }

    demo.server.signal(SIGTERM);
    std::string log;
    const std::string stopping = errorsUpTo(demo.server, "stopping:", &log);
    EXPECT_NE(stopping.find("2 request(s) under way"), std::string::npos) << stopping;
    EXPECT_THROW(RawConnection late(demo.port), std::runtime_error) << "a new connection taken";

    ASSERT_TRUE(post.send(postRest.rest));
    ASSERT_TRUE(query.send(queryRest.rest));
    auto postAnswer = post.readAnswer(60s);
    auto queryAnswer = query.readAnswer(60s);
    EXPECT_EQ(demo.server.waitForExit(90s), 0);
    for (std::string line = demo.server.errorLine(); !line.empty(); line = demo.server.errorLine())
        log += line + "\n";
    ASSERT_TRUE(postAnswer) << "the post was not answered\n" << log;
    ASSERT_TRUE(queryAnswer) << "the query was not answered\n" << log;
    EXPECT_EQ(postAnswer->status, 200) << postAnswer->body;
    EXPECT_EQ(json::parse(postAnswer->body)["results"].size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(queryAnswer->status, 200) << queryAnswer->body;
    EXPECT_EQ(json::parse(queryAnswer->body)["rows"][0][0], 303);
    EXPECT_TRUE(postAnswer->closes());

    // The demo seed shows its new password once, by design; the log proper starts after it.
    log.erase(0, log.find('\n', log.find("demo operators' password")) + 1);
    db::Connection stored(db, db::Connection::Mode::ReadOnly);
    db::Statement count(stored,
                        "SELECT COUNT(*) FROM SYS_AFFICHE WHERE AFFICHE_TITLE LIKE '停机通知%'");
    count.step();
    EXPECT_EQ(count.integer(0), rows);

    EXPECT_NE(log.find("stopped: every request answered"), std::string::npos) << log;
    const std::regex postLine(R"(\S+ info request 127\.0\.0\.1 user=admin POST /VelmoraServlet )"
                              R"(com\.notic\.NoticManager\.insertUpdateNotic 200 \d+ms)");
    const std::regex queryLine(
        R"(\S+ info request 127\.0\.0\.1 user=admin POST /VelmoraSelectServlet 200 \d+ms)");
    EXPECT_TRUE(std::regex_search(log, postLine)) << log;
    EXPECT_TRUE(std::regex_search(log, queryLine)) << log;
    EXPECT_NE(log.find("user=- POST /session 401"), std::string::npos) << log;
    for (const std::string& secret :
         {admin.token, std::string(kDemoPassword), std::string("wrong-1"), std::string("BAS_ORG"),
          std::string("停机通知"), unionId}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log:\n" << log;
    }
}

TEST(ServerOps, TheErrorLevelLogsNoRequestsThatSucceed)
{
    TempFolder folder;
    DemoProcess demo(folder.path + "/platform.db", {"--log-level", "error"});
    ServerClient client(demo.port, signIn(demo.port).token);
    ASSERT_EQ(client.query("SELECT 1 N FROM DUAL").status, 200);
    demo.server.signal(SIGTERM);
    EXPECT_EQ(demo.server.waitForExit(30s), 0);
    std::string log;
    errorsUpTo(demo.server, "\x01", &log);
    EXPECT_EQ(log.find(" info "), std::string::npos) << log;
}

// Standard error a pipe whose reader has gone (a log shipper that died): the log lines are
// lost, the server goes on answering.
TEST(ServerOps, AClosedLogPipeDoesNotEndTheServer)
{
    TempFolder folder;
    setenv("TRAVO_DEMO_PASSWORD", kDemoPassword, 1);
    // The shell prints its process id, then becomes the server with standard error on a pipe
    // that nobody reads from.
    const std::string command = "bash -c 'echo $$; exec \"$0\" --db \"$1\" --seed demo --port 0"
                                " 2> >(exec 0<&-; true)' "
                                + std::string(TRAVO_SERVER_BINARY) + " " + folder.path
                                + "/platform.db";
    FILE* server = popen(command.c_str(), "r");
    ASSERT_NE(server, nullptr);
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, server));
    const pid_t pid = std::stoi(line);
    ASSERT_TRUE(std::fgets(line, sizeof line, server));
    std::string listening = line;
    listening.pop_back();
    const int port = portOf(listening);
    for (int round = 0; round < 3; ++round) {
        ServerClient client(port, signIn(port).token);
        EXPECT_EQ(client.query("SELECT 1 N FROM DUAL").status, 200) << "round " << round;
    }
    kill(pid, SIGTERM);
    const int status = pclose(server);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

httplib::Result httpsQuery(int port, const std::string& caFile)
{
    httplib::SSLClient client("127.0.0.1", port);
    client.enable_server_certificate_verification(true);
    client.set_ca_cert_path(caFile.c_str());
    client.set_read_timeout(10s);
    return client.Post("/VelmoraSelectServlet", queryBody("SELECT 1 N FROM DUAL"),
                       "application/json");
}

// Answered over TLS by a server its client trusts (the status does not matter here).
bool trustedBy(int port, const TestCertificates& authority)
{
    return static_cast<bool>(httpsQuery(port, authority.caFile()));
}

// SIGHUP after a renewal: new connections see the new certificate; a pair that does not load
// keeps the one in use, says why, and the server goes on.
TEST(ServerOps, SighupReloadsTheCertificateAndKeepsTheOldOneWhenTheNewPairIsBad)
{
    TempFolder folder;
    TestCertificates first;
    TestCertificates renewed;
    const std::string cert = folder.path + "/server.pem";
    const std::string key = folder.path + "/server.key";
    fs::copy_file(first.certFile(), cert);
    fs::copy_file(first.keyFile(), key);
    DemoProcess demo(folder.path + "/platform.db", {"--tls-cert", cert, "--tls-key", key});
    ASSERT_TRUE(trustedBy(demo.port, first));
    ASSERT_FALSE(trustedBy(demo.port, renewed));

    // The renewed certificate with the old key: refused, the old pair stays.
    fs::copy_file(renewed.certFile(), cert, fs::copy_options::overwrite_existing);
    demo.server.signal(SIGHUP);
    const std::string refused = errorsUpTo(demo.server, "TLS reload");
    EXPECT_NE(refused.find("TLS reload failed, the certificate in use stays"), std::string::npos)
        << refused;
    EXPECT_NE(refused.find("does not belong"), std::string::npos) << refused;
    EXPECT_TRUE(trustedBy(demo.port, first));

    fs::copy_file(renewed.keyFile(), key, fs::copy_options::overwrite_existing);
    demo.server.signal(SIGHUP);
    const std::string reloaded = errorsUpTo(demo.server, "TLS certificate reloaded");
    EXPECT_NE(reloaded.find(cert), std::string::npos) << reloaded;
    EXPECT_TRUE(trustedBy(demo.port, renewed));
    EXPECT_FALSE(trustedBy(demo.port, first));

    demo.server.signal(SIGTERM);
    EXPECT_EQ(demo.server.waitForExit(30s), 0);
}

} // namespace
} // namespace travo::test
