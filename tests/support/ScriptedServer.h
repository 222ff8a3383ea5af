#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// A small HTTP server on a free loopback port, in this process, that answers POSTs with
// scripted replies and records every request. Unscripted requests get 500
// {"error":"unscripted request"}.
class ScriptedServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        int delayMs = 0; // wait this long before answering
    };
    struct Request {
        std::string path; // "/VelmoraSelectServlet"
        std::string contentType;
        std::string body;
        int remotePort = 0; // the client's side of the connection
        nlohmann::json json() const; // discarded value when the body is not JSON
    };

    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return m_port; }
    QString address() const; // "http://127.0.0.1:PORT"

    // Queued answers for "/" + servlet, used once each in order; then the standing answer.
    void enqueue(const std::string& servlet, Answer answer);
    void enqueueJson(const std::string& servlet, const nlohmann::json& body, int status = 200);
    void setStanding(const std::string& servlet, Answer answer);

    // Off by default: every answer closes its connection, so that a client that outlives the
    // server (the library's SoapCtrl) does not hold its shutdown up.
    void setKeepAlive(bool on);

    // Runs on the server's thread as each request arrives, while the client is blocked.
    void setOnRequest(std::function<void(const Request&)> hook);

    std::vector<Request> requests() const;
    int requestCount() const;
    Request lastRequest() const;

    // A query answer in the servlet's shape.
    static nlohmann::json queryAnswer(int total, const nlohmann::json& columns,
                                      const nlohmann::json& rows);

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    Answer nextAnswer(const std::string& path);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    bool m_keepAlive = false;
    std::function<void(const Request&)> m_onRequest;
    std::map<std::string, std::deque<Answer>> m_queued;
    std::map<std::string, Answer> m_standing;
    std::vector<Request> m_requests;
};
