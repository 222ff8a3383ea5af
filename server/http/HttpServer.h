#pragma once

#include "server/http/BusinessEndpoint.h"
#include "server/http/QueryEndpoint.h"
#include "server/http/RequestParser.h"
#include "server/http/SessionEndpoint.h"

#include <httplib.h>

#include <functional>
#include <string>
#include <thread>

namespace travo::http {

// The two servlet routes on a cpp-httplib server, with one JSON error envelope for every
// failure and no exception ever leaving a request.
class HttpServer {
public:
    HttpServer(QueryEndpoint& queryEndpoint, BusinessEndpoint& businessEndpoint,
               SessionEndpoint& sessionEndpoint, const RequestLimits& limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds (port 0: any free port) and serves on a thread of its own; returns the port.
    int start(const std::string& host, int port);
    void stop();

private:
    void configure(const RequestLimits& limits);
    void serve(
        const httplib::Request& request, httplib::Response& response,
        const std::function<std::string(const std::string&, const auth::Operator&)>& endpoint);

    httplib::Server server_;
    QueryEndpoint& queryEndpoint_;
    BusinessEndpoint& businessEndpoint_;
    SessionEndpoint& sessionEndpoint_;
    std::thread thread_;
};

} // namespace travo::http
