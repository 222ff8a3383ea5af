// travo-server: the platform's query and business servlets over a SQLite file.
#include "server/http/EmbeddedServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: travo-server --db FILE [--seed demo|large|none] [--host ADDRESS] [--port N]\n";

std::optional<travo::server::EmbeddedServer::Options> parseArguments(int argc, char** argv)
{
    travo::server::EmbeddedServer::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc)
            return std::nullopt;
        std::string value = argv[++i];
        if (flag == "--db") {
            options.dbFile = value;
        } else if (flag == "--seed") {
            options.seed = value;
        } else if (flag == "--host") {
            options.host = value;
        } else if (flag == "--port") {
            char* end = nullptr;
            long port = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || port < 0 || port > 65535)
                return std::nullopt;
            options.port = static_cast<int>(port);
        } else {
            return std::nullopt;
        }
    }
    if (options.dbFile.empty())
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    auto options = parseArguments(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    travo::server::EmbeddedServer server(*options);
    try {
        server.start();
    } catch (const std::exception& error) {
        std::cerr << "travo-server: " << error.what() << "\n";
        return 1;
    }
    std::cout << "listening on " << server.url() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
