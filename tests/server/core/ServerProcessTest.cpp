// travo-server as a program: one listening line, serving, a clean exit on SIGTERM.
#include "ServerClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace travo::test {
namespace {

namespace fs = std::filesystem;

// The program with its standard output on a pipe.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> arguments)
    {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        arguments.insert(arguments.begin(), TRAVO_SERVER_BINARY);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid_, TRAVO_SERVER_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0)
            throw std::runtime_error("cannot start travo-server");
        output_ = fdopen(fds[0], "r");
    }

    ~ServerProcess()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_)
            fclose(output_);
    }

    std::string readLine()
    {
        char line[512] = {};
        if (!fgets(line, sizeof line, output_))
            return {};
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    std::string readRest()
    {
        std::string rest;
        char buffer[512];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, output_))
            rest.append(buffer, n);
        return rest;
    }

    void signal(int number) { kill(pid_, number); }

    // The exit status, or -1 when the program is still running after the timeout.
    int waitForExit(std::chrono::seconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t pid_ = 0;
    bool exited_ = false;
    FILE* output_ = nullptr;
};

// The demo operators' password is a setting the server reads at first start.
const char* const kDemoPassword = "demo-setting-1";

std::string signIn(int port, const std::string& userCode, const std::string& password)
{
    nlohmann::json body = {{"userCode", userCode}, {"password", password}};
    JsonReply reply = ServerClient(port).post("/session", body.dump());
    return reply.status == 200 ? reply.body["token"].get<std::string>() : std::string();
}

TEST(ServerProcess, PrintsOneListeningLineServesAndStopsCleanlyOnSigtermAndSigint)
{
    setenv("TRAVO_DEMO_PASSWORD", kDemoPassword, 1);
    std::string directory = (fs::temp_directory_path() / "travo-proc-XXXXXX").string();
    ASSERT_NE(mkdtemp(directory.data()), nullptr);
    std::string db = directory + "/platform.db";
    for (int stopSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stopSignal == SIGTERM ? "SIGTERM" : "SIGINT");
        ServerProcess server({"--db", db, "--seed", "demo", "--port", "0"});
        std::string line = server.readLine();
        std::smatch match;
        ASSERT_TRUE(
            std::regex_match(line, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))")))
            << line;
        const int port = std::stoi(match[1]);
        ServerClient client(port, signIn(port, "admin", kDemoPassword));
        JsonReply reply = client.query("SELECT COUNT(*) AS N FROM BAS_ORG");
        ASSERT_EQ(reply.status, 200) << reply.text;
        EXPECT_EQ(reply.body["rows"][0][0], 303);

        server.signal(stopSignal);
        EXPECT_EQ(server.waitForExit(std::chrono::seconds(10)), 0);
        EXPECT_EQ(server.readRest(), "");
        // Stopped cleanly: the log was folded back into the file, which the second round
        // opens again without seeding it twice.
        EXPECT_FALSE(fs::exists(db + "-wal"));
        EXPECT_TRUE(fs::exists(db));
    }

    // A new password comes on standard input, never on the command line.
    const std::string command =
        std::string(TRAVO_SERVER_BINARY) + " --db " + db + " --set-password admin >/dev/null";
    FILE* input = popen(command.c_str(), "w");
    ASSERT_NE(input, nullptr);
    std::fputs("changed-pass-2\n", input);
    EXPECT_EQ(pclose(input), 0);
    ServerProcess server({"--db", db, "--port", "0"});
    std::smatch match;
    const std::string line = server.readLine();
    ASSERT_TRUE(std::regex_match(line, match, std::regex(R"(listening on http://[^:]+:(\d+))")));
    EXPECT_TRUE(signIn(std::stoi(match[1]), "admin", kDemoPassword).empty());
    EXPECT_FALSE(signIn(std::stoi(match[1]), "admin", "changed-pass-2").empty());
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitForExit(std::chrono::seconds(10)), 0);
    fs::remove_all(directory);
}

TEST(ServerProcess, WrongArgumentsAreRefused)
{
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

} // namespace
} // namespace travo::test
