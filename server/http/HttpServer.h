#pragma once

#include "server/http/BusinessEndpoint.h"
#include "server/http/ListenerSettings.h"
#include "server/http/QueryEndpoint.h"
#include "server/http/RequestParser.h"
#include "server/http/SessionEndpoint.h"
#include "server/query/StatementCancel.h"

#include <memory>
#include <optional>
#include <string>

namespace travo::http {

class Listener;
class RequestScreen;
struct Answer;
struct HeadVerdict;
struct Request;

// The servlet and session routes, with one JSON error envelope for every failure and no
// exception ever leaving a request. Requests a browser page could forge are refused first.
class HttpServer {
public:
    HttpServer(QueryEndpoint& queryEndpoint, BusinessEndpoint& businessEndpoint,
               SessionEndpoint& sessionEndpoint, const RequestLimits& limits,
               const ListenerSettings& settings = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds (port 0: any free port) and serves on threads of its own; returns the port.
    // Throws std::runtime_error.
    int start(const std::string& host, int port);
    void stop();

private:
    // Throws HttpError for a request a browser page could forge or no route takes.
    void checkRequest(const Request& request) const;
    HeadVerdict screenHead(const Request& head) const;
    Answer route(const Request& request);
    Answer answerServlet(const Request& request);

    QueryEndpoint& queryEndpoint_;
    BusinessEndpoint& businessEndpoint_;
    SessionEndpoint& sessionEndpoint_;
    query::StatementCancel statements_; // each session's queries under way
    ListenerSettings settings_;
    std::unique_ptr<RequestScreen> screen_; // set before the first request is read
    std::unique_ptr<Listener> listener_;
};

} // namespace travo::http
