#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace travo::business {
class BusinessRegistry;
}
namespace travo::query {
class QueryServlet;
}

namespace travo::server {

namespace detail {
struct ServerParts;
}

// The platform server in-process: the host's embedded mode, travo-server and the tests.
class EmbeddedServer {
public:
    struct Options {
        std::string dbFile;
        std::string seed = "demo"; // "demo", "large" or "none"; only a new or empty db is seeded
        std::string host = "127.0.0.1";
        int port = 0; // 0: any free port
        std::chrono::milliseconds statementTimeout{10000};
        std::size_t maxRowsPerAnswer = 100000;
    };

    explicit EmbeddedServer(Options options);
    ~EmbeddedServer(); // stops and joins
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // Opens, migrates and seeds the database, binds and serves on a thread; returns the port.
    // Throws std::runtime_error.
    int start();
    void stop();
    std::string url() const; // "http://HOST:PORT"

private:
    Options options_;
    int port_ = 0;
    std::unique_ptr<detail::ServerParts> parts_;
};

} // namespace travo::server
