// travo-server: the platform's query and business servlets over a SQLite file.
#include "server/auth/Accounts.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/pg/PgConnection.h"
#include "server/http/EmbeddedServer.h"
#include "server/http/NetAddress.h"
#include "server/http/ServerLog.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: travo-server --db FILE [--seed demo|large|none] [--host ADDRESS] [--port N]\n"
    "                    [--tls-cert FILE --tls-key FILE] [--server-name NAME]...\n"
    "                    [--insecure-http]   (plain HTTP beyond loopback)\n"
    "                    [--log-level error|info|debug]   (standard error; default info)\n"
    "                    [--statement-timeout SECONDS]   (per reading statement; default 10)\n"
    "                    [--read-db postgresql://STANDBY...]...   (hot standbys serve queries)\n"
    "                    [--workers N] [--writers N]   (request threads; posts at once on PG)\n"
    "       travo-server --db FILE --set-password USER_CODE   (the password is read from stdin)\n"
    "       travo-server --db FILE --grant-workbench USER_CODE | --revoke-workbench USER_CODE\n"
    "                    (only users given the workbench right sign in)\n"
    "       travo-server --version\n"
    "Nothing is seeded unless --seed names a seed. The demo seed's operators get the\n"
    "password in TRAVO_DEMO_PASSWORD, else a random one, printed once when the demo\n"
    "database is created. A host name is resolved once, and the\n"
    "server binds the first address it has. An address other than loopback needs\n"
    "TLS (a PEM certificate chain and its key) unless --insecure-http is given. Requests must\n"
    "name the bound address as their Host, or one of the --server-name names.\n"
    "FILE may instead be a PostgreSQL URI, postgresql://USER@HOST:PORT/DBNAME (see README).\n"
    "A missing FILE is created in an existing folder; missing folders are never created.\n"
    "SIGTERM stops accepting, answers the requests under way and exits; SIGHUP loads the\n"
    "TLS certificate and key again (a pair that does not load leaves the old one in use).\n";

struct Arguments {
    travo::server::EmbeddedServer::Options options;
    std::string setPasswordFor; // --set-password: store a password and exit
    std::string grantWorkbenchTo; // --grant-workbench: give the right and exit
    std::string revokeWorkbenchFrom; // --revoke-workbench: take the right and exit
    bool insecureHttp = false; // plain HTTP on an address other machines can reach
    bool help = false; // --help: the usage on standard output, nothing else
    bool version = false; // --version: the version on standard output, nothing else
};

// --workers and --writers: a whole number from 1 to 256.
std::optional<unsigned> parseCount(const std::string& flag, const std::string& value)
{
    char* end = nullptr;
    const long count = std::strtol(value.c_str(), &end, 10);
    if (!end || *end || count < 1 || count > 256) {
        std::cerr << "travo-server: " << flag << " takes a whole number from 1 to 256, not "
                  << value << "\n";
        return std::nullopt;
    }
    return static_cast<unsigned>(count);
}

// A name given to --host is resolved here, once: the listener binds what it resolved to, the
// TLS rule judges that address, and requests may still name the server by it.
bool resolveHost(travo::server::EmbeddedServer::Options& options)
{
    try {
        const std::string address = travo::http::resolveListenAddress(options.host);
        if (address != options.host)
            options.listener.serverNames.push_back(options.host);
        options.host = address;
        return true;
    } catch (const std::exception& error) {
        std::cerr << "travo-server: " << error.what() << " (give --host an address)\n";
        return false;
    }
}

std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments arguments;
    travo::server::EmbeddedServer::Options& options = arguments.options;
    // A production database gets no demo accounts unless asked for (the host's embedded
    // server asks for its demo itself).
    options.seed = "none";
    options.logLevel = travo::http::LogLevel::Info;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            arguments.help = true;
            return arguments;
        }
        if (flag == "--version") {
            arguments.version = true;
            return arguments;
        }
        if (flag == "--insecure-http") {
            arguments.insecureHttp = true;
            continue;
        }
        static const std::vector<std::string> withValue{
            "--db",          "--set-password", "--grant-workbench", "--revoke-workbench",
            "--seed",        "--host",         "--tls-cert",        "--tls-key",
            "--server-name", "--port",         "--log-level",       "--statement-timeout",
            "--read-db",     "--workers",      "--writers"};
        if (std::find(withValue.begin(), withValue.end(), flag) == withValue.end()) {
            std::cerr << "travo-server: unknown option " << flag << "\n";
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            std::cerr << "travo-server: " << flag << " needs a value\n";
            return std::nullopt;
        }
        std::string value = argv[++i];
        if (flag == "--db") {
            options.dbFile = value;
        } else if (flag == "--set-password") {
            arguments.setPasswordFor = value;
        } else if (flag == "--grant-workbench") {
            arguments.grantWorkbenchTo = value;
        } else if (flag == "--revoke-workbench") {
            arguments.revokeWorkbenchFrom = value;
        } else if (flag == "--seed") {
            options.seed = value;
        } else if (flag == "--host") {
            options.host = value;
        } else if (flag == "--tls-cert") {
            options.listener.tlsCertFile = value;
        } else if (flag == "--tls-key") {
            options.listener.tlsKeyFile = value;
        } else if (flag == "--server-name") {
            options.listener.serverNames.push_back(value);
        } else if (flag == "--log-level") {
            const auto level = travo::http::parseLogLevel(value);
            if (!level) {
                std::cerr << "travo-server: --log-level takes error, info or debug, not " << value
                          << "\n";
                return std::nullopt;
            }
            options.logLevel = *level;
        } else if (flag == "--statement-timeout") {
            char* end = nullptr;
            long seconds = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || seconds < 1 || seconds > 86400) {
                std::cerr << "travo-server: --statement-timeout takes whole seconds from 1 to"
                             " 86400, not "
                          << value << "\n";
                return std::nullopt;
            }
            options.statementTimeout = std::chrono::seconds(seconds);
        } else if (flag == "--read-db") {
            options.readDbs.push_back(value);
        } else if (flag == "--workers" || flag == "--writers") {
            const std::optional<unsigned> count = parseCount(flag, value);
            if (!count)
                return std::nullopt;
            if (flag == "--workers")
                options.listener.workerThreads = *count;
            else
                options.writerConnections = *count;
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
    if (options.dbFile.empty()) {
        std::cerr << "travo-server: --db is missing\n";
        return std::nullopt;
    }
    if (options.listener.tlsCertFile.empty() != options.listener.tlsKeyFile.empty()) {
        std::cerr << "travo-server: --tls-cert and --tls-key go together\n";
        return std::nullopt;
    }
    const bool postgres = travo::db::pg::isPostgresUri(options.dbFile);
    for (const std::string& readDb : options.readDbs) {
        if (!postgres || !travo::db::pg::isPostgresUri(readDb)) {
            std::cerr << "travo-server: --read-db takes a postgresql:// standby of a PostgreSQL"
                         " --db\n";
            return std::nullopt;
        }
    }
    if (!resolveHost(options))
        return std::nullopt;
    // Passwords and tokens must not cross a network in the clear: beyond loopback only TLS,
    // unless the operator says otherwise.
    if (!travo::http::isLoopbackName(options.host) && !options.listener.tls()
        && !arguments.insecureHttp) {
        std::cerr << "travo-server: refusing plain HTTP on " << options.host
                  << " (passwords and session tokens would cross the network in the clear);"
                     " give --tls-cert and --tls-key, or pass --insecure-http\n";
        return std::nullopt;
    }
    if (const char* demoPassword = std::getenv("TRAVO_DEMO_PASSWORD"))
        options.demoPassword = demoPassword;
    return arguments;
}

// A mistyped --db must not leave a new database (or folders) behind: the folder must exist,
// and the file too where it is to be found rather than made.
bool checkDatabasePath(const std::string& dbFile, bool mustExist)
{
    if (travo::db::pg::isPostgresUri(dbFile))
        return true;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = fs::absolute(dbFile, error);
    if (mustExist && !fs::is_regular_file(path, error)) {
        std::cerr << "travo-server: no database file " << dbFile
                  << " (--set-password changes an existing database; check the path)\n";
        return false;
    }
    const fs::path folder = path.parent_path();
    if (!fs::is_directory(folder, error)) {
        std::cerr << "travo-server: the folder " << folder.string() << " of --db " << dbFile
                  << " does not exist (create it first, or check the path)\n";
        return false;
    }
    return true;
}

// Reads one line from standard input (never the command line, which others can see) and
// stores its hash for the user.
int setPassword(const std::string& dbFile, const std::string& userCode)
{
    std::string password;
    // getline drops the line feed but keeps spaces, which are then part of the password. End of
    // input and an empty line are both refused before the database is opened.
    if (!std::getline(std::cin, password) || password.empty()) {
        std::cerr << "travo-server: no password on standard input\n";
        // The same status as for a bad command line; a failure in the database gives 1.
        return 2;
    }
    try {
        travo::db::Connection connection = travo::db::openWritable(dbFile);
        travo::auth::setPassword(connection, userCode, password);
    } catch (const std::exception& error) {
        std::cerr << "travo-server: " << error.what() << "\n";
        return 1;
    }
    std::cout << "password set for " << userCode << std::endl;
    return 0;
}

// Gives or takes the workbench right; a session of a user whose right is taken ends at its
// next call, on every server over the database.
int changeWorkbenchRight(const std::string& dbFile, const std::string& userCode, bool grant)
{
    try {
        travo::db::Connection connection = travo::db::openExistingWritable(dbFile);
        const int users = grant ? travo::auth::grantWorkbench(connection, userCode)
                                : travo::auth::revokeWorkbench(connection, userCode);
        if (users == 0) {
            std::cerr << "travo-server: no user with the code " << userCode
                      << (grant ? " (deleted users get no right)" : "") << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "travo-server: " << error.what() << "\n";
        return 1;
    }
    std::cout << (grant ? "workbench right granted to " : "workbench right revoked from ")
              << userCode << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    auto arguments = parseArguments(argc, argv);
    if (!arguments) {
        std::cerr << kUsage;
        return 2;
    }
    if (arguments->help) {
        std::cout << kUsage;
        return 0;
    }
    if (arguments->version) {
        std::cout << "travo-server " << TRAVO_VERSION << "\n";
        return 0;
    }
    const bool settingPassword = !arguments->setPasswordFor.empty();
    if (!checkDatabasePath(arguments->options.dbFile, settingPassword))
        return 1;
    if (settingPassword)
        return setPassword(arguments->options.dbFile, arguments->setPasswordFor);
    if (!arguments->grantWorkbenchTo.empty())
        return changeWorkbenchRight(arguments->options.dbFile, arguments->grantWorkbenchTo, true);
    if (!arguments->revokeWorkbenchFrom.empty())
        return changeWorkbenchRight(arguments->options.dbFile, arguments->revokeWorkbenchFrom,
                                    false);
    // Block the signals before any thread starts, so that only sigwait below sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A log reader that went away (standard error a closed pipe) must not end the server.
    std::signal(SIGPIPE, SIG_IGN);

    travo::server::EmbeddedServer server(arguments->options);
    try {
        server.start();
    } catch (const std::exception& error) {
        std::cerr << "travo-server: " << error.what() << "\n";
        return 1;
    }
    if (!server.seededDemoPassword().empty())
        std::cerr << "demo operators' password (shown once): " << server.seededDemoPassword()
                  << std::endl; // standard output keeps its one listening line
    // Standard error says how the connection is protected; standard output keeps its one line.
    if (arguments->options.listener.tls())
        std::cerr << "serving over TLS with the certificate "
                  << arguments->options.listener.tlsCertFile << std::endl;
    else if (!travo::http::isLoopbackName(arguments->options.host))
        std::cerr << "warning: serving plain HTTP beyond loopback (--insecure-http): passwords and"
                     " session tokens cross the network in the clear"
                  << std::endl;
    std::cout << "listening on " << server.url() << std::endl;

    // SIGHUP renews the certificate (as a certificate tool asks after renewing it); the stop
    // signals end the loop once the requests under way are answered.
    for (;;) {
        int received = 0;
        sigwait(&signals, &received);
        if (received != SIGHUP)
            break;
        if (arguments->options.listener.tls())
            server.reloadTls();
        else
            server.log().write(travo::http::LogLevel::Info, "SIGHUP: no TLS to reload");
    }
    server.shutdown();
    return 0;
}
