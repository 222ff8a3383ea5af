#include "server/http/EmbeddedServer.h"

#include "server/business/BusinessRegistry.h"
#include "server/db/Database.h"
#include "server/db/Seed.h"
#include "server/http/BusinessEndpoint.h"
#include "server/http/BusinessServlet.h"
#include "server/http/HttpServer.h"
#include "server/http/QueryEndpoint.h"
#include "server/query/QueryServlet.h"

#include <stdexcept>

namespace travo::server {

namespace detail {

// Everything a running server owns, built in dependency order and torn down in reverse.
struct ServerParts {
    ServerParts(db::Connection writer, const EmbeddedServer::Options& options)
        : businessServlet(std::move(writer), registry),
          queryServlet(options.dbFile, {options.statementTimeout, options.maxRowsPerAnswer}),
          parser(http::RequestLimits{}), queryEndpoint(queryServlet, parser),
          businessEndpoint(businessServlet, parser),
          httpServer(queryEndpoint, businessEndpoint, parser.limits())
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
        if (options_.seed != "none" && db::isEmptyDatabase(writer))
            db::seedDatabase(writer, options_.seed);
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

std::string EmbeddedServer::url() const
{
    return "http://" + options_.host + ":" + std::to_string(port_);
}

} // namespace travo::server
