/*
 * Starts the server binary with two pipes and lets a test read its output, signal it and collect
 * its exit status. Standard output is read on the caller's thread, while a reader thread moves
 * standard error into a queue guarded by errorMutex_. pid_ is positive while there is a child
 * still to be waited for and -1 otherwise. listeningUrl takes the next output line, so it belongs
 * before other reads of standard output.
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
        // The destructor does not run when a constructor throws, so the first pipe is closed by
        // hand.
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
    // Inserted before the pointers below are taken, because inserting moves the strings. By
    // convention the first argument is the program itself.
    arguments.insert(arguments.begin(), TRAVO_SERVER_BINARY);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, TRAVO_SERVER_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up the write ends, or its reads would never see the end of the streams
    // after the child exits.
    close(out[1]);
    close(err[1]);
    output_ = fdopen(out[0], "r");
    errors_ = fdopen(err[0], "r");
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start travo-server");
    }
    // Started last: a throw after this point would destroy a joinable thread and terminate the
    // program.
    errorReader_ = std::thread([this] { readErrors(); });
}

void ServerProcess::readErrors()
{
    for (;;) {
        char line[4096] = {};
        // Read outside the lock, since fgets can block for long and errorLine needs the mutex. A
        // line over 4095 characters arrives in pieces.
        const bool got = errors_ && std::fgets(line, sizeof line, errors_);
        std::lock_guard lock(errorMutex_);
        if (!got) {
            errorsEnded_ = true;
            errorArrived_.notify_all();
            return;
        }
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        errorLines_.push_back(std::move(text));
        errorArrived_.notify_all();
    }
}

std::string ServerProcess::errorLine()
{
    std::unique_lock lock(errorMutex_);
    // Lines queued before the stream ended are still handed out; after them the result is empty,
    // just as for a blank line.
    errorArrived_.wait(lock, [this] { return !errorLines_.empty() || errorsEnded_; });
    if (errorLines_.empty())
        return {};
    std::string line = std::move(errorLines_.front());
    errorLines_.pop_front();
    return line;
}

ServerProcess::~ServerProcess()
{
    // The kill comes first so that the reader thread meets the end of its pipe and can be joined;
    // errors_ is closed after that because the thread reads from it.
    kill();
    if (errorReader_.joinable())
        errorReader_.join(); // the pipe ends with the process
    if (output_)
        std::fclose(output_);
    if (errors_)
        std::fclose(errors_);
}

std::string ServerProcess::readLine(FILE* stream)
{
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
    // Blocks until standard output closes, so the server should be on its way out.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, output_))
        rest.append(buffer, n);
    return rest;
}

std::string ServerProcess::listeningUrl()
{
    const std::string line = outputLine();
    const std::string lead = "listening on ";
    // rfind at position 0 tests whether the line starts with lead. On a mismatch errorLine waits
    // for the first error line to add to the message.
    if (line.rfind(lead, 0) != 0)
        throw std::runtime_error("travo-server did not start: '" + line + "' " + errorLine());
    return line.substr(lead.size());
}

void ServerProcess::signal(int number)
{
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0)
        ::kill(pid_, number);
}

void ServerProcess::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    // Reaps the child before pid_ is cleared, so no zombie stays behind.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int ServerProcess::waitForExit(std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG gives 0 while the child runs. Exit code 3 returns 3, SIGKILL (9) returns 137.
        // The status can be collected once; later calls return -1 at once.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

} // namespace travo::test
