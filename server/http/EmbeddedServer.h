#pragma once

#include "server/auth/Operator.h"
#include "server/auth/SignInGuard.h"
#include "server/db/WriterPool.h"
#include "server/http/ListenerSettings.h"
#include "server/http/ServerLog.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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
        std::size_t maxAnswerBytes = 64 * 1024 * 1024; // the JSON text of one query answer
        std::chrono::seconds sessionIdleTimeout{30 * 60};
        auth::SignInGuard::Limits signInLimits{};
        // The demo operators' password when the demo seed runs; empty: a random one.
        std::string demoPassword;
        // TLS, host names, connection caps and deadlines.
        http::ListenerSettings listener;
        // The log on standard error: travo-server asks for info; embedded, only failures.
        http::LogLevel logLevel = http::LogLevel::Error;
        // How long a graceful stop waits for the requests under way.
        std::chrono::seconds stopGrace{60};
        // PostgreSQL: hot standbys that serve the query servlet, and the posts run at once.
        std::vector<std::string> readDbs;
        std::size_t writerConnections = db::defaultWriterConnections();
    };

    explicit EmbeddedServer(Options options);
    ~EmbeddedServer(); // stops and joins
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // Opens, migrates and seeds the database, binds and serves on a thread; returns the port.
    // Throws std::runtime_error.
    int start();
    void stop();
    // Stops accepting, lets every request under way be read, run and answered (within
    // stopGrace), then stops; each step is logged. True when nothing was cut off.
    bool shutdown();
    // Loads the TLS certificate and key again for new connections; a pair that does not load
    // leaves the old one in use. Logs the outcome; never throws.
    bool reloadTls();
    http::ServerLog& log() { return log_; }
    std::string url() const; // "http://HOST:PORT", "https://..." with TLS

    // The password the demo seed gave its operators at this start; empty when nothing was
    // seeded (it is shown once, never stored in the clear).
    const std::string& seededDemoPassword() const { return seededDemoPassword_; }

    // Sessions opened in-process, without a password: for the host that embeds this server and
    // signs its own operator in (nothing outside the process can ask for one), and for tests.
    struct LocalSession {
        std::string token;
        auth::Operator user;
    };
    // Throws std::runtime_error for a user code without a live user.
    LocalSession signInLocally(const std::string& userCode);
    std::string openSession(const auth::Operator& user);

private:
    Options options_;
    http::ServerLog log_;
    int port_ = 0;
    std::string seededDemoPassword_;
    std::unique_ptr<detail::ServerParts> parts_;
};

} // namespace travo::server
