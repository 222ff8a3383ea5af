/*
 * Gives each fixture its own database and an embedded server over it. Demo data is seeded into a
 * template on first use and copied from there, so later fixtures skip the seeding. The environment
 * decides between a file and a PostgreSQL scratch database, and dbFile_ then names whichever was
 * chosen for both the server and exec.
 */
#include "tests/support/TestServer.h"

#include "tests/server/pg/ScratchDatabase.h"

#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/Seed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace travo::test {

namespace {

namespace fs = std::filesystem;

std::string makeTempDirectory()
{
    // mkdtemp replaces the six X's in place, so the pattern becomes the folder's real name.
    std::string pattern = (fs::temp_directory_path() / "travo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder for the test database");
    return pattern;
}

// The demo database is seeded once per test process and copied for each fixture.
const std::string& demoTemplate()
{
    static std::once_flag once;
    static std::string path;
    std::call_once(once, [] {
        std::string directory = makeTempDirectory();
        path = directory + "/demo-template.db";
        {
            db::Connection connection = db::openWritable(path);
            db::seedDatabase(connection, "demo");
        } // closing the only connection folds the log back into the file
        // Registered after path was constructed, so it runs before path is destroyed and can still
        // read it.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::path(path).parent_path(), ignored);
        });
    });
    return path;
}

// The demo platform on PostgreSQL, seeded once per test process; each fixture's database is
// made from it as a template.
const std::string& postgresDemoTemplate()
{
    static std::once_flag once;
    static ScratchDatabase* demo = nullptr;
    std::call_once(once, [] {
        demo = new ScratchDatabase();
        // Closed when this lambda ends; PostgreSQL refuses to copy a template database that still
        // has sessions on it.
        db::Connection connection = db::openWritable(demo->uri());
        db::seedDatabase(connection, "demo");
        std::atexit([] { delete demo; });
    });
    return demo->name();
}

class PostgresRequired : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!ScratchDatabase().available())
            GTEST_SKIP() << kNoPostgres;
    }
};

// The value is not the point: its initializer registers the environment before main runs, since
// that must happen before RUN_ALL_TESTS.
const bool postgresChecked = [] {
    if (serversOnPostgres())
        ::testing::AddGlobalTestEnvironment(new PostgresRequired);
    return true;
}();

} // namespace

bool serversOnPostgres()
{
    const char* backend = std::getenv("TRAVO_TEST_SERVER_DB");
    return backend && std::string(backend) == "postgresql";
}

TestServer::TestServer() : TestServer(Options{}) { }

TestServer::TestServer(const std::string& seed) : TestServer(Options{seed}) { }

TestServer::TestServer(const Options& options)
{
    // Checked before anything is created, so a wrong seed name leaves no folder behind.
    if (options.seed != "none" && options.seed != "demo")
        throw std::invalid_argument("TestServer seeds \"none\" or \"demo\", not " + options.seed);
    directory_ = makeTempDirectory();
    dbFile_ = directory_ + "/platform.db";
    if (serversOnPostgres()) {
        scratch_ = std::make_unique<ScratchDatabase>(options.seed == "demo" ? postgresDemoTemplate()
                                                                            : std::string());
        dbFile_ = scratch_->uri();
    } else if (options.seed == "demo") {
        fs::copy_file(demoTemplate(), dbFile_);
    }
    server::EmbeddedServer::Options serverOptions;
    serverOptions.dbFile = dbFile_;
    // Demo rows are already in the copied database by now, so the server is told not to seed.
    serverOptions.seed = "none";
    // Port 0 lets the system pick a free one; start() returns the port actually taken.
    serverOptions.port = 0;
    serverOptions.statementTimeout = options.statementTimeout;
    serverOptions.maxRowsPerAnswer = options.maxRowsPerAnswer;
    serverOptions.sessionIdleTimeout = options.sessionIdleTimeout;
    serverOptions.signInLimits = options.signInLimits;
    serverOptions.listener = options.listener;
    server_ = std::make_unique<server::EmbeddedServer>(serverOptions);
    port_ = server_->start();
}

TestServer::~TestServer()
{
    // The server goes first, so that it no longer uses the database when the scratch database and
    // the folder are removed.
    server_.reset();
    scratch_.reset();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
}

std::string TestServer::url() const { return server_->url(); }

const auth::Operator& TestServer::testOperator()
{
    static const auth::Operator user{"U1", "u1", "张三", "O1", "第一医院", "第一医院"};
    return user;
}

const std::string& TestServer::token()
{
    // Opened on the first call and reused afterwards, whereas each signIn call opens another
    // session.
    if (token_.empty())
        token_ = signIn(testOperator());
    return token_;
}

std::string TestServer::signIn(const auth::Operator& user) { return server_->openSession(user); }

std::string TestServer::signedInUrl(const auth::Operator& user)
{
    // The user name before the colon stays empty and the token takes the password's place.
    return "http://:" + signIn(user) + "@127.0.0.1:" + std::to_string(port_);
}

void TestServer::exec(const std::string& sql)
{
    db::Connection connection = db::openWritable(dbFile_);
    connection.exec(sql);
}

} // namespace travo::test
