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
#include "server/http/HttpServer.h"
#include "server/http/QueryEndpoint.h"
#include "server/query/QueryServlet.h"

#include <optional>
#include <stdexcept>

namespace travo::server {

namespace detail {

// Everything a running server owns, built in dependency order and torn down in reverse.
struct ServerParts {
    ServerParts(db::Connection writer, const EmbeddedServer::Options& options)
        : businessServlet(std::move(writer), registry),
          queryServlet(options.dbFile, {options.statementTimeout, options.maxRowsPerAnswer,
                                        options.maxAnswerBytes}),
          parser(http::RequestLimits{}), queryEndpoint(queryServlet, parser),
          businessEndpoint(businessServlet, parser), sessions(options.sessionIdleTimeout),
          guard(options.signInLimits), sessionEndpoint(options.dbFile, sessions, guard, parser),
          httpServer(queryEndpoint, businessEndpoint, sessionEndpoint, parser.limits(),
                     options.listener)
    {
    }

    business::BusinessRegistry registry;
    // The writer goes last, after the readers: only the last connection to close folds the
    // write-ahead log back into the file.
    http::BusinessServlet businessServlet;
    query::QueryServlet queryServlet;
    http::RequestParser parser;
    http::QueryEndpoint queryEndpoint;
    http::BusinessEndpoint businessEndpoint;
    auth::SessionStore sessions;
    auth::SignInGuard guard;
    http::SessionEndpoint sessionEndpoint;
    http::HttpServer httpServer;
};

} // namespace detail

EmbeddedServer::EmbeddedServer(Options options) : options_(std::move(options)) { }

EmbeddedServer::~EmbeddedServer() { stop(); }

int EmbeddedServer::start()
{
    if (parts_)
        throw std::runtime_error("server already started");
    if (options_.dbFile.empty())
        throw std::runtime_error("no database file given");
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
        auto parts = std::make_unique<detail::ServerParts>(std::move(writer), options_);
        business::registerBusinessMethods(parts->registry);
        port_ = parts->httpServer.start(options_.host, options_.port);
        parts_ = std::move(parts);
    } catch (const std::runtime_error&) {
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
    return parts_->sessions.open(user);
}

std::string EmbeddedServer::url() const
{
    // An IPv6 address goes in brackets, so that its colons are not read as the port's.
    const std::string host =
        options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
    return (options_.listener.tls() ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

} // namespace travo::server
