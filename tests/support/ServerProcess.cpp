/*
 * Starts the server binary with its standard output and error on two pipes and reads them as
 * streams. A positive pid_ means the child has not been reaped yet; kill and waitForExit set it to
 * -1 once they have collected the child, which turns later signals into no-ops. Reads block until
 * the child writes or closes its end.
 */
#include "tests/support/ServerProcess.h"

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace travo::test {

ServerProcess::ServerProcess(std::vector<std::string> arguments)
{
    int out[2];
    int err[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    // The program name goes in before the pointers are taken, since an insertion can move the
    // strings argv points into.
    arguments.insert(arguments.begin(), TRAVO_SERVER_BINARY);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int rc =
        posix_spawn(&pid_, TRAVO_SERVER_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends, or reads would never see the end of the stream after
    // the child exits.
    close(out[1]);
    close(err[1]);
    output_ = fdopen(out[0], "r");
    errors_ = fdopen(err[0], "r");
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start travo-server");
    }
}

ServerProcess::~ServerProcess()
{
    kill();
    if (output_)
        std::fclose(output_);
    if (errors_)
        std::fclose(errors_);
}

std::string ServerProcess::readLine(FILE* stream)
{
    // A line longer than 4095 characters comes back in pieces over several calls.
    char line[4096] = {};
    if (!stream || !std::fgets(line, sizeof line, stream))
        return {};
    std::string text = line;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string ServerProcess::readRest()
{
    std::string rest;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, output_))
        rest.append(buffer, n);
    return rest;
}

std::string ServerProcess::listeningUrl()
{
    const std::string line = outputLine();
    const std::string lead = "listening on ";
    if (line.rfind(lead, 0) != 0)
        throw std::runtime_error("travo-server did not start: '" + line + "' " + errorLine());
    return line.substr(lead.size());
}

void ServerProcess::signal(int number)
{
    if (pid_ > 0)
        ::kill(pid_, number);
}

void ServerProcess::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    // Reaping leaves no zombie, and clearing pid_ keeps a later signal from hitting a process that
    // reuses the number.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int ServerProcess::waitForExit(std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A child that exits with 3 gives 3; one ended by SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Also returned at once when the child was already reaped by kill or an earlier wait.
    return -1;
}

} // namespace travo::test
