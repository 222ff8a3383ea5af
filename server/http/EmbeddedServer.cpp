/*
 * Assembles the whole server inside one process and runs it from start to stop. start() opens and,
 * if empty, seeds the database, hands its writer connection to ServerParts, fills the registry and
 * lets the listener take requests; parts_ is set only once all of that has worked. The other calls
 * read a non-null parts_ as the sign that the server runs, and stop() clears it. No lock guards
 * parts_, so callers must keep these calls from overlapping.
 */
#include "server/http/EmbeddedServer.h"

#include "server/auth/Accounts.h"
#include "server/auth/Secrets.h"
#include "server/auth/SessionStore.h"
#include "server/auth/SignInGuard.h"
#include "server/business/BusinessRegistry.h"
#include "server/db/Database.h"
#include "server/db/Seed.h"
#include "server/http/BusinessEndpoint.h"
#include "server/http/BusinessServlet.h"
#include "server/http/HealthEndpoint.h"
#include "server/http/HttpServer.h"
#include "server/http/QueryEndpoint.h"
#include "server/query/QueryServlet.h"

#include <optional>
#include <stdexcept>

namespace travo::server {

namespace detail {

// Everything a running server owns, built in dependency order and torn down in reverse.
struct ServerParts {
    ServerParts(db::Connection writer, const EmbeddedServer::Options& options, http::ServerLog& log)
        : businessServlet(std::move(writer), registry, options.writerConnections),
          queryServlet(options.dbFile,
                       {options.statementTimeout, options.maxRowsPerAnswer, options.maxAnswerBytes},
                       options.readDbs),
          parser(http::RequestLimits{}), queryEndpoint(queryServlet, parser),
          businessEndpoint(businessServlet, parser),
          sessions(auth::makeSessionStore(options.dbFile, options.sessionIdleTimeout)),
          guard(auth::makeSignInGuard(options.dbFile, options.signInLimits)),
          sessionEndpoint(options.dbFile, *sessions, *guard, parser), health(options.dbFile),
          httpServer(queryEndpoint, businessEndpoint, sessionEndpoint, parser.limits(), log,
                     options.listener)
    {
        // Set before the listener runs, as HttpServer keeps a plain pointer that its request
        // threads read without a lock.
        httpServer.setHealthEndpoint(health);
    }

    business::BusinessRegistry registry;
    // The writer goes last, after the readers: only the last connection to close folds the
    // write-ahead log back into the file.
    http::BusinessServlet businessServlet;
    query::QueryServlet queryServlet;
    // Its limits also go to httpServer, so the listener cuts bodies off at this parser's own
    // maxBodyBytes.
    http::RequestParser parser;
    http::QueryEndpoint queryEndpoint;
    http::BusinessEndpoint businessEndpoint;
    std::unique_ptr<auth::SessionStore> sessions;
    std::unique_ptr<auth::SignInGuard> guard;
    http::SessionEndpoint sessionEndpoint;
    http::HealthEndpoint health;
    // Last, so destroyed first: its destructor joins the listener's threads, whose handlers use
    // the endpoints above by reference.
    http::HttpServer httpServer;
};

} // namespace detail

EmbeddedServer::EmbeddedServer(Options options)
    : options_(std::move(options)), log_(options_.logLevel)
{
}

EmbeddedServer::~EmbeddedServer() { stop(); }

int EmbeddedServer::start()
{
    if (parts_)
        throw std::runtime_error("server already started");
    if (options_.dbFile.empty())
        throw std::runtime_error("no database file given");
    // Checked before the database is opened, so a mistyped seed leaves the file untouched.
    if (!db::isKnownSeed(options_.seed))
        throw std::runtime_error("unknown seed \"" + options_.seed + "\" (demo, large or none)");
    try {
        db::Connection writer = db::openWritable(options_.dbFile);
        if (options_.seed != "none" && db::isEmptyDatabase(writer)) {
            db::seedDatabase(writer, options_.seed);
            if (options_.seed == "demo") {
                seededDemoPassword_ =
                    options_.demoPassword.empty() ? auth::randomPassword() : options_.demoPassword;
                auth::setMissingPasswords(writer, seededDemoPassword_);
            }
        }
        // Seeding is done by now, on the connection that becomes the servlet's writer. The parts
        // belong to this local pointer until the port is open: if binding fails they are destroyed
        // and parts_ stays null, so start() can be tried again.
        auto parts = std::make_unique<detail::ServerParts>(std::move(writer), options_, log_);
        business::registerBusinessMethods(parts->registry);
        port_ = parts->httpServer.start(options_.host, options_.port);
        parts_ = std::move(parts);
    } catch (const std::runtime_error&) {
        // Passes on unchanged, keeping a derived type; other standard exceptions become
        // std::runtime_error below, as the header promises.
        throw;
    } catch (const std::exception& error) {
        throw std::runtime_error(error.what());
    }
    return port_;
}

void EmbeddedServer::stop()
{
    if (parts_) {
        parts_->httpServer.stop();
        parts_.reset();
    }
}

bool EmbeddedServer::shutdown()
{
    if (!parts_)
        return true;
    http::HttpServer& server = parts_->httpServer;
    // Comes first, so that no new connection can add to the count that is logged and waited for
    // next.
    server.stopAccepting();
    log_.write(http::LogLevel::Info, "stopping: no new connections, "
                                         + std::to_string(server.requestsInFlight())
                                         + " request(s) under way");
    const bool finished = server.finishInFlight(options_.stopGrace);
    if (finished)
        log_.write(http::LogLevel::Info, "stopped: every request answered");
    else
        log_.write(http::LogLevel::Error,
                   "stopped after " + std::to_string(options_.stopGrace.count()) + " s with "
                       + std::to_string(server.requestsInFlight()) + " request(s) still under way");
    // Cuts off what outlasted the grace and destroys the object behind `server`, which must not be
    // used after this.
    stop();
    return finished;
}

bool EmbeddedServer::reloadTls()
{
    if (!parts_)
        return false;
    try {
        // Throws as well when the server runs without TLS; that too is logged and reported as
        // false.
        parts_->httpServer.reloadTls();
    } catch (const std::exception& error) {
        log_.write(http::LogLevel::Error,
                   std::string("TLS reload failed, the certificate in use stays: ") + error.what());
        return false;
    }
    log_.write(http::LogLevel::Info,
               "TLS certificate reloaded from " + options_.listener.tlsCertFile);
    return true;
}

EmbeddedServer::LocalSession EmbeddedServer::signInLocally(const std::string& userCode)
{
    if (!parts_)
        throw std::runtime_error("server not started");
    auto session = parts_->sessionEndpoint.openLocally(userCode);
    if (!session)
        throw std::runtime_error("no enabled user with the code " + userCode);
    return {std::move(session->first), std::move(session->second)};
}

std::string EmbeddedServer::openSession(const auth::Operator& user)
{
    if (!parts_)
        throw std::runtime_error("server not started");
    return parts_->sessions->open(user);
}

std::string EmbeddedServer::url() const
{
    // An IPv6 address goes in brackets, so that its colons are not read as the port's.
    const std::string host =
        options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
    // port_ is the port really bound, so it is 0 until start() has run. Host "::1" and port 8443
    // end up as "[::1]:8443".
    return (options_.listener.tls() ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

} // namespace travo::server
