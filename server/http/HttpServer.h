#pragma once

#include "server/http/BusinessEndpoint.h"
#include "server/http/ListenerSettings.h"
#include "server/http/QueryEndpoint.h"
#include "server/http/RequestParser.h"
#include "server/http/SessionEndpoint.h"
#include "server/query/StatementCancel.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace travo::http {

class HealthEndpoint;
class Listener;
class RequestScreen;
class ServerLog;
struct Answer;
struct HeadVerdict;
struct Request;

// The servlet and session routes, with one JSON error envelope for every failure and no
// exception ever leaving a request. Requests a browser page could forge are refused first.
// Each request gets one line in the log: who, what, the status and the time it took.
class HttpServer {
public:
    HttpServer(QueryEndpoint& queryEndpoint, BusinessEndpoint& businessEndpoint,
               SessionEndpoint& sessionEndpoint, const RequestLimits& limits, ServerLog& log,
               const ListenerSettings& settings = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds (port 0: any free port) and serves on threads of its own; returns the port.
    // Throws std::runtime_error.
    int start(const std::string& host, int port);
    void stop();
    // Answers GET /health, before any screening and unlogged (a balancer asks every second).
    void setHealthEndpoint(HealthEndpoint& health) { health_ = &health; }

    // A graceful stop in two steps: no new connections (returns once the listening socket is
    // closed), then the requests under way are read, run and answered; false when `grace`
    // ran out first. stop() afterwards closes what is left.
    void stopAccepting();
    bool finishInFlight(std::chrono::milliseconds grace);
    int requestsInFlight() const;
    // Loads the TLS certificate and key again for new connections; throws std::runtime_error
    // (and keeps the pair in use) when the new pair does not load.
    void reloadTls();

private:
    // Who made a request and what it called, for its log line.
    struct RequestNote {
        std::string user = "-";
        std::string call;
    };
    // Throws HttpError for a request a browser page could forge or no route takes.
    void checkRequest(const Request& request) const;
    HeadVerdict screenHead(const Request& head) const;
    Answer route(const Request& request);
    Answer answerRoute(const Request& request, RequestNote& note);
    Answer answerServlet(const Request& request, RequestNote& note);
    void logRequest(const Request& request, const RequestNote& note, const Answer& answer,
                    std::chrono::steady_clock::time_point started) const;

    QueryEndpoint& queryEndpoint_;
    BusinessEndpoint& businessEndpoint_;
    SessionEndpoint& sessionEndpoint_;
    HealthEndpoint* health_ = nullptr;
    ServerLog& log_;
    query::StatementCancel statements_; // each session's queries under way
    ListenerSettings settings_;
    std::unique_ptr<RequestScreen> screen_; // set before the first request is read
    std::unique_ptr<Listener> listener_;
};

} // namespace travo::http
