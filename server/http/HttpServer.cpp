#include "server/http/HttpServer.h"

#include "server/business/ActingUser.h"
#include "server/business/BusinessRegistry.h"
#include "server/db/Connection.h"
#include "server/http/HttpError.h"
#include "server/query/QueryError.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>

namespace travo::http {

namespace {

constexpr const char* kJson = "application/json";

void writeError(httplib::Response& response, int status, const std::string& message)
{
    response.status = status;
    nlohmann::json body = {{"error", message}};
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         kJson);
}

// Maps every failure to its status; the one place that knows the error kinds.
void writeCurrentException(httplib::Response& response)
{
    try {
        throw;
    } catch (const HttpError& error) {
        writeError(response, error.status(), error.what());
    } catch (const query::QueryRequestError& error) {
        writeError(response, 400, error.what());
    } catch (const business::ParamError& error) {
        writeError(response, 400, error.what());
    } catch (const query::QueryError& error) {
        writeError(response, 422, error.what());
    } catch (const business::AttributionError& error) {
        writeError(response, 403, error.what());
    } catch (const business::BusinessError& error) {
        writeError(response, 422, error.what());
    } catch (const db::DbError& error) {
        writeError(response, 422, error.what());
    } catch (const std::exception& error) {
        writeError(response, 500, std::string("internal server error: ") + error.what());
    } catch (...) {
        writeError(response, 500, "internal server error");
    }
}

} // namespace

HttpServer::HttpServer(QueryEndpoint& queryEndpoint, BusinessEndpoint& businessEndpoint,
                       SessionEndpoint& sessionEndpoint, const RequestLimits& limits)
    : queryEndpoint_(queryEndpoint), businessEndpoint_(businessEndpoint),
      sessionEndpoint_(sessionEndpoint)
{
    configure(limits);
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::configure(const RequestLimits& limits)
{
    // Without TCP_NODELAY every keep-alive round trip waits for Nagle's delay (~40-90 ms).
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(100000);
    // httplib's default sets SO_REUSEPORT, which lets a second server bind a port in use and
    // silently take half of its connections; SO_REUSEADDR alone still allows a quick restart.
    server_.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_.set_payload_max_length(limits.maxBodyBytes);

    server_.Post("/VelmoraSelectServlet", [this](const auto& request, auto& response) {
        serve(request, response, [this](const std::string& body, const auth::Operator&) {
            return queryEndpoint_.handle(body);
        });
    });
    server_.Post("/VelmoraServlet", [this](const auto& request, auto& response) {
        serve(request, response, [this](const std::string& body, const auth::Operator& user) {
            return businessEndpoint_.handle(body, &user);
        });
    });
    server_.Post("/session", [this](const httplib::Request& request, httplib::Response& response) {
        try {
            response.set_content(sessionEndpoint_.signIn(request.body, request.remote_addr), kJson);
            response.status = 200;
        } catch (...) {
            writeCurrentException(response);
        }
    });
    server_.Delete("/session",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       try {
                           sessionEndpoint_.signOut(request.get_header_value("Authorization"));
                           response.status = 204;
                       } catch (...) {
                           writeCurrentException(response);
                       }
                   });

    // Failures that httplib answers itself (no such route, oversized body) get the envelope
    // too; answers that already carry one are left alone.
    httplib::Server::HandlerWithResponse envelope = [](const httplib::Request& request,
                                                       httplib::Response& response) {
        if (!response.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        if (response.status == 413)
            writeError(response, 400, "request body too large");
        else if (response.status == 404)
            writeError(response, 404, "no servlet at " + request.method + " " + request.path);
        else
            writeError(response, response.status, "malformed request");
        return httplib::Server::HandlerResponse::Handled;
    };
    server_.set_error_handler(envelope);
    server_.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                writeCurrentException(response);
            }
        });
}

void HttpServer::serve(
    const httplib::Request& request, httplib::Response& response,
    const std::function<std::string(const std::string&, const auth::Operator&)>& endpoint)
{
    try {
        // Nothing runs for a caller without a live session.
        const auth::Operator user =
            sessionEndpoint_.requireOperator(request.get_header_value("Authorization"));
        response.set_content(endpoint(request.body, user), kJson);
        response.status = 200;
    } catch (...) {
        writeCurrentException(response);
    }
}

int HttpServer::start(const std::string& host, int port)
{
    int boundPort = port;
    if (port == 0) {
        boundPort = server_.bind_to_any_port(host);
        if (boundPort < 0)
            throw std::runtime_error("cannot bind to any port on " + host);
    } else if (!server_.bind_to_port(host, port)) {
        throw std::runtime_error("cannot bind to " + host + ":" + std::to_string(port));
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the accept loop runs would be lost; wait until it does.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return boundPort;
}

void HttpServer::stop()
{
    if (!thread_.joinable())
        return;
    server_.stop();
    thread_.join();
}

} // namespace travo::http
