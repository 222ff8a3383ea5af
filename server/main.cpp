// travo-server: the platform's query and business servlets over a SQLite file.
#include "server/auth/Accounts.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/EmbeddedServer.h"
#include "server/http/NetAddress.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
    "                    [--statement-timeout SECONDS]   (per reading statement; default 10)\n"
    "       travo-server --db FILE --set-password USER_CODE   (the password is read from stdin)\n"
    "Nothing is seeded unless --seed names a seed. The demo seed's operators get the\n"
    "password in TRAVO_DEMO_PASSWORD, else a random one, printed once when the demo\n"
    "database is created. A host name is resolved once, and the\n"
    "server binds the first address it has. An address other than loopback needs\n"
    "TLS (a PEM certificate chain and its key) unless --insecure-http is given. Requests must\n"
    "name the bound address as their Host, or one of the --server-name names.\n"
    "FILE may instead be a PostgreSQL URI, postgresql://USER@HOST:PORT/DBNAME (see README).\n";

struct Arguments {
    travo::server::EmbeddedServer::Options options;
    std::string setPasswordFor; // --set-password: store a password and exit
    bool insecureHttp = false; // plain HTTP on an address other machines can reach
    bool help = false; // --help: the usage on standard output, nothing else
};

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
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            arguments.help = true;
            return arguments;
        }
        if (flag == "--insecure-http") {
            arguments.insecureHttp = true;
            continue;
        }
        static const std::vector<std::string> withValue{
            "--db", "--set-password", "--seed", "--host", "--tls-cert", "--tls-key",
            "--server-name", "--port", "--statement-timeout"};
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

// Reads one line from standard input (never the command line, which others can see) and
// stores its hash for the user.
int setPassword(const std::string& dbFile, const std::string& userCode)
{
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::cerr << "travo-server: no password on standard input\n";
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
    if (!arguments->setPasswordFor.empty())
        return setPassword(arguments->options.dbFile, arguments->setPasswordFor);
    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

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

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
