#pragma once

#include "server/auth/Operator.h"
#include "server/http/EmbeddedServer.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace travo::test {

class ScratchDatabase;

// A platform server on a free port over a fresh temporary database file, for tests that talk
// real HTTP. The file is removed when the fixture goes. With TRAVO_TEST_SERVER_DB=postgresql
// the database is a scratch database on the PostgreSQL test server instead (dbFile() is then
// its URI), and every test of the process skips when no such server is configured.
class TestServer {
public:
    struct Options {
        std::string seed = "none"; // "none" or "demo"
        std::chrono::milliseconds statementTimeout{10000};
        std::size_t maxRowsPerAnswer = 100000;
        std::chrono::seconds sessionIdleTimeout{30 * 60};
        auth::SignInGuard::Limits signInLimits{};
        http::ListenerSettings listener{};
    };

    TestServer();
    explicit TestServer(const std::string& seed);
    explicit TestServer(const Options& options);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string url() const; // "http://127.0.0.1:PORT" ("https://" with TLS)

    // The operator the server tests act as, and a session token for them (opened once).
    static const auth::Operator& testOperator();
    const std::string& token();
    // A new session for that operator, and the address that carries its token the way the
    // host hands it to the library: "http://:TOKEN@127.0.0.1:PORT".
    std::string signIn(const auth::Operator& user);
    std::string signedInUrl(const auth::Operator& user);
    int port() const { return port_; }
    const std::string& dbFile() const { return dbFile_; }

    // Runs setup SQL (one or more statements) on a separate writable connection, so that a
    // test can put in its own fixture rows. Throws on failure.
    void exec(const std::string& sql);

private:
    std::string directory_;
    std::string dbFile_;
    int port_ = 0;
    std::string token_;
    std::unique_ptr<server::EmbeddedServer> server_;
    std::unique_ptr<ScratchDatabase> scratch_;
};

// Whether this test process runs its servers on PostgreSQL (TRAVO_TEST_SERVER_DB=postgresql).
bool serversOnPostgres();

} // namespace travo::test
