// travo-server as a program: one listening line, serving, a clean exit on SIGTERM.
#include "tests/support/ServerProcess.h"
#include "ServerClient.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace travo::test {
namespace {

namespace fs = std::filesystem;

// The demo operators' password is a setting the server reads at first start.
const char* const kDemoPassword = "demo-setting-1";

// Signs in without a token and gives back the session's token. Any status but 200 gives an empty
// string, so a caller checks for a refusal with empty(); which refusal it was is lost here.
std::string signIn(int port, const std::string& userCode, const std::string& password)
{
    nlohmann::json body = {{"userCode", userCode}, {"password", password}};
    JsonReply reply = ServerClient(port).post("/session", body.dump());
    return reply.status == 200 ? reply.body["token"].get<std::string>() : std::string();
}

// Two rounds start the server on one database with the same arguments, the first stopped by
// SIGTERM and the second by SIGINT, so the second also shows that the first left a usable file. A
// third start, without the seed, then serves the change of password.
TEST(ServerProcess, PrintsOneListeningLineServesAndStopsCleanlyOnSigtermAndSigint)
{
    // Set before the first start, which reads it; the last argument replaces a value the
    // environment may already hold.
    setenv("TRAVO_DEMO_PASSWORD", kDemoPassword, 1);
    std::string directory = (fs::temp_directory_path() / "travo-proc-XXXXXX").string();
    // mkdtemp writes the directory's real name over the six X's in place, so the string must be
    // modifiable. Each run gets a directory of its own.
    ASSERT_NE(mkdtemp(directory.data()), nullptr);
    std::string db = directory + "/platform.db";
    for (int stopSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stopSignal == SIGTERM ? "SIGTERM" : "SIGINT");
        // Port 0 lets the system choose a free port, so the real one is known only from the
        // listening line.
        ServerProcess server({"--db", db, "--seed", "demo", "--port", "0"});
        std::string line = server.outputLine();
        std::smatch match;
        // regex_match wants the whole line to fit. The match points into the string it searched,
        // so line must be a named variable that lives as long as match is read.
        ASSERT_TRUE(
            std::regex_match(line, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))")))
            << line;
        const int port = std::stoi(match[1]);
        ServerClient client(port, signIn(port, "admin", kDemoPassword));
        JsonReply reply = client.query("SELECT COUNT(*) AS N FROM BAS_ORG");
        ASSERT_EQ(reply.status, 200) << reply.text;
        // Both rounds must count the same 303 organisations: rows added by a second seeding would
        // raise the number.
        EXPECT_EQ(reply.body["rows"][0][0], 303);

        server.signal(stopSignal);
        EXPECT_EQ(server.waitForExit(std::chrono::seconds(10)), 0);
        // The listening line was already taken and the process has ended, so an empty rest means
        // that nothing else was printed.
        EXPECT_EQ(server.readRest(), "");
        // Stopped cleanly: the log was folded back into the file, which the second round
        // opens again without seeding it twice.
        EXPECT_FALSE(fs::exists(db + "-wal"));
        EXPECT_TRUE(fs::exists(db));
    }

    // A new password comes on standard input, never on the command line; given while the
    // server runs, it ends the sessions opened with the old one.
    ServerProcess server({"--db", db, "--port", "0"});
    std::smatch match;
    const std::string line = server.outputLine();
    ASSERT_TRUE(std::regex_match(line, match, std::regex(R"(listening on http://[^:]+:(\d+))")));
    const int port = std::stoi(match[1]);
    ServerClient before(port, signIn(port, "admin", kDemoPassword));
    // Shows the session working under the old password, so that the 401 below can be put down to
    // the change.
    ASSERT_EQ(before.query("SELECT 1 N FROM DUAL").status, 200);
    const std::string command =
        std::string(TRAVO_SERVER_BINARY) + " --db " + db + " --set-password admin >/dev/null";
    FILE* input = popen(command.c_str(), "w");
    ASSERT_NE(input, nullptr);
    std::fputs("changed-pass-2\n", input);
    // pclose ends the command's input and waits for its exit, so the new password is stored before
    // the checks below. It gives 0 only when the command itself exited with 0.
    EXPECT_EQ(pclose(input), 0);
    EXPECT_EQ(before.query("SELECT 1 N FROM DUAL").status, 401);
    EXPECT_TRUE(signIn(port, "admin", kDemoPassword).empty());
    EXPECT_FALSE(signIn(port, "admin", "changed-pass-2").empty());
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitForExit(std::chrono::seconds(10)), 0);
    fs::remove_all(directory);
}

// Only users given the workbench right sign in; --grant-workbench and --revoke-workbench
// change it in the database of a running server, and a taken right ends the session at once.
TEST(ServerProcess, TheWorkbenchRightIsGivenAndTakenOnTheCommandLine)
{
    setenv("TRAVO_DEMO_PASSWORD", kDemoPassword, 1);
    std::string directory = (fs::temp_directory_path() / "travo-proc-XXXXXX").string();
    ASSERT_NE(mkdtemp(directory.data()), nullptr);
    const std::string db = directory + "/platform.db";
    ServerProcess server({"--db", db, "--seed", "demo", "--port", "0"});
    std::smatch match;
    const std::string line = server.outputLine();
    ASSERT_TRUE(std::regex_match(line, match, std::regex(R"(listening on http://[^:]+:(\d+))")));
    const int port = std::stoi(match[1]);
    // A hospital's buyer: enabled, with the demo password, but no operator.
    std::string member;
    {
        // The block closes the statement and then this second connection before the commands below
        // write to the database.
        db::Connection reader = db::openReadOnly(db);
        // The user and the organisation are both enabled, so the 403 below comes from the missing
        // right alone; the order makes the choice the same on every run.
        db::Statement find(reader, "SELECT U.USER_CODE FROM USR_USER U JOIN BAS_ORG O"
                                   " ON O.ORG_ID = U.ORG_ID WHERE O.ORG_TYPE = '4'"
                                   " AND U.ENABLE_FLAG = '1' AND O.ENABLE_FLAG = '1'"
                                   " AND O.LAST_OPERATE = '1' ORDER BY U.USER_ID LIMIT 1");
        ASSERT_TRUE(find.step());
        member = find.text(0);
    }
    // Gives the whole reply, unlike signIn, because the status and the message tell a missing
    // right from other refusals.
    auto signInStatus = [&] {
        nlohmann::json body = {{"userCode", member}, {"password", kDemoPassword}};
        return ServerClient(port).post("/session", body.dump());
    };
    // Runs one command to its end on the given database and compares its exit code and its entire
    // standard output. A failing command must also explain itself on the error stream; rfind from
    // position 0 checks only how that line begins.
    auto run = [&](const std::string& dbFile, const std::string& flag, const std::string& code,
                   int exitCode, const std::string& output) {
        SCOPED_TRACE(flag + " " + code);
        ServerProcess command({"--db", dbFile, flag, code});
        EXPECT_EQ(command.waitForExit(std::chrono::seconds(10)), exitCode);
        EXPECT_EQ(command.readRest(), output);
        if (exitCode != 0) {
            EXPECT_EQ(command.errorLine().rfind("travo-server: no ", 0), 0u);
        }
    };

    JsonReply refused = signInStatus();
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["error"], "该用户没有运营管理工作台的使用权限，请联系平台管理员开通");

    run(db, "--grant-workbench", member, 0, "workbench right granted to " + member + "\n");
    JsonReply granted = signInStatus();
    ASSERT_EQ(granted.status, 200) << granted.text;
    // Keeps the token obtained while the right was held, to see below that taking the right ends
    // this very session.
    ServerClient session(port, granted.body["token"].get<std::string>());
    EXPECT_EQ(session.query("SELECT 1 N FROM DUAL").status, 200);

    run(db, "--revoke-workbench", member, 0, "workbench right revoked from " + member + "\n");
    // The open session is now unknown (401), while a new sign-in with the correct password is
    // refused for want of the right (403).
    EXPECT_EQ(session.query("SELECT 1 N FROM DUAL").status, 401);
    EXPECT_EQ(signInStatus().status, 403);

    run(db, "--grant-workbench", "nobody-here", 1, "");
    run(db, "--revoke-workbench", "nobody-here", 1, "");
    // The user code exists in the seeded database, so here it is the file that is missing; the
    // command must fail without creating it.
    run(directory + "/missing.db", "--grant-workbench", "admin", 1, "");
    EXPECT_FALSE(fs::exists(directory + "/missing.db"));
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitForExit(std::chrono::seconds(10)), 0);
    fs::remove_all(directory);
}

TEST(ServerProcess, WrongArgumentsAreRefused)
{
    // The first element's type is written out because bare braces have none from which the loop
    // could deduce its list.
    for (std::vector<std::string> arguments : {std::vector<std::string>{},
                                               {"--db"},
                                               {"--db", "x.db", "--port", "http"},
                                               {"--db", "x.db", "--seed", "huge"},
                                               {"--db", "x.db", "--host", "0.0.0.0"},
                                               {"--verbose", "1"}}) {
        ServerProcess server(arguments);
        EXPECT_NE(server.waitForExit(std::chrono::seconds(10)), 0);
        EXPECT_EQ(server.readRest(), "");
    }
}

// The demo password is set here too, so the failed sign-in shows that the setting alone creates no
// account.
TEST(ServerProcess, ANewDatabaseGetsNoDemoAccountsUnlessTheSeedIsAskedFor)
{
    setenv("TRAVO_DEMO_PASSWORD", kDemoPassword, 1);
    std::string directory = (fs::temp_directory_path() / "travo-proc-XXXXXX").string();
    ASSERT_NE(mkdtemp(directory.data()), nullptr);
    ServerProcess server({"--db", directory + "/production.db", "--port", "0"});
    std::smatch match;
    const std::string line = server.outputLine();
    ASSERT_TRUE(std::regex_match(line, match, std::regex(R"(listening on http://[^:]+:(\d+))")));
    EXPECT_TRUE(signIn(std::stoi(match[1]), "admin", kDemoPassword).empty());
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitForExit(std::chrono::seconds(10)), 0);
    EXPECT_EQ(server.readRest(), "");
    fs::remove_all(directory);
}

TEST(ServerProcess, HelpGoesToStandardOutputAndAnUnknownOptionIsNamed)
{
    ServerProcess help({"--help"});
    EXPECT_EQ(help.waitForExit(std::chrono::seconds(10)), 0);
    EXPECT_EQ(help.readRest().rfind("usage: travo-server", 0), 0u);

    // The unknown option stands last, without a value, and must still be reported as unknown, with
    // exit code 2.
    ServerProcess unknown({"--db", "x.db", "--verbose"});
    EXPECT_EQ(unknown.waitForExit(std::chrono::seconds(10)), 2);
    EXPECT_EQ(unknown.errorLine(), "travo-server: unknown option --verbose");
}

} // namespace
} // namespace travo::test
