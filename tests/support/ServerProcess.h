#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace travo::test {

// travo-server as a child process with its standard output and error on pipes; killed with
// SIGKILL when the fixture goes if it is still running. Standard error is read all along (the
// request log would otherwise fill its pipe and hold the server up) and kept for errorLine().
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // One line without its line break; empty at the end of the stream.
    std::string outputLine() { return readLine(output_); }
    std::string errorLine();
    // Everything still to come on standard output, up to its end.
    std::string readRest();
    // The address of the "listening on URL" line, read as the next line; throws without one.
    std::string listeningUrl();

    void signal(int number);
    void kill();
    // The exit status (128 + the signal's number when killed), or -1 when still running
    // after the timeout.
    int waitForExit(std::chrono::seconds timeout);

private:
    static std::string readLine(FILE* stream);
    void readErrors();

    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    FILE* errors_ = nullptr;
    std::mutex errorMutex_;
    std::condition_variable errorArrived_;
    std::deque<std::string> errorLines_;
    bool errorsEnded_ = false;
    std::thread errorReader_;
};

} // namespace travo::test
