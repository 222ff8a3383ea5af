/*
 * Runs an HTTP server on a thread of its own and answers each POST from what the test has
 * scripted. The handler records the request, runs the hook and picks the answer under one mutex,
 * which the setters and getters also take, so a test may script and inspect while requests arrive.
 * Answers are found by path, the queued ones before the standing one. Destruction first wakes
 * handlers that are sitting out a delay, then stops the server and joins its thread.
 */
#include "tests/support/ScriptedServer.h"

#include <httplib.h>

#include <chrono>

nlohmann::json ScriptedServer::Request::json() const
{
    // The false turns parse exceptions off, so a malformed body can be checked with
    // is_discarded().
    return nlohmann::json::parse(body, nullptr, false);
}

ScriptedServer::ScriptedServer() : m_server(std::make_unique<httplib::Server>())
{
    m_server->set_tcp_nodelay(true);
    m_server->set_keep_alive_max_count(1000);
    m_server->Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    });
    // Binding comes before the thread starts, so the port is already known when the constructor
    // returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() before the accept loop runs would be lost and join() would hang.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so that a handler cannot test the flag, miss the notification and
        // then sleep out its full delay.
        m_stopped = true;
    }
    m_stopping.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString ScriptedServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ScriptedServer::enqueue(const std::string& servlet, Answer answer)
{
    const std::lock_guard lock(m_mutex);
    // Request paths begin with a slash, so callers give the bare servlet name: "VelmoraServlet" is
    // stored as "/VelmoraServlet".
    m_queued["/" + servlet].push_back(std::move(answer));
}

void ScriptedServer::enqueueJson(const std::string& servlet, const nlohmann::json& body, int status)
{
    enqueue(servlet, {status, body.dump(), 0});
}

void ScriptedServer::setStanding(const std::string& servlet, Answer answer)
{
    const std::lock_guard lock(m_mutex);
    m_standing["/" + servlet] = std::move(answer);
}

void ScriptedServer::setKeepAlive(bool on)
{
    const std::lock_guard lock(m_mutex);
    m_keepAlive = on;
}

void ScriptedServer::setOnRequest(std::function<void(const Request&)> hook)
{
    // The hook is later called with this mutex held, so it must not call back into members that
    // lock it, such as enqueue or requestCount.
    const std::lock_guard lock(m_mutex);
    m_onRequest = std::move(hook);
}

std::vector<ScriptedServer::Request> ScriptedServer::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

int ScriptedServer::requestCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_requests.size());
}

ScriptedServer::Request ScriptedServer::lastRequest() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests.empty() ? Request{} : m_requests.back();
}

nlohmann::json ScriptedServer::queryAnswer(int total, const nlohmann::json& columns,
                                           const nlohmann::json& rows)
{
    return {{"total", total}, {"columns", columns}, {"rows", rows}};
}

// The caller holds m_mutex. With answers A and B queued and S standing, four requests get A, B, S,
// S.
ScriptedServer::Answer ScriptedServer::nextAnswer(const std::string& path)
{
    auto queued = m_queued.find(path);
    // A used-up queue stays in the map, so finding the path is not enough.
    if (queued != m_queued.end() && !queued->second.empty()) {
        Answer answer = std::move(queued->second.front());
        queued->second.pop_front();
        return answer;
    }
    auto standing = m_standing.find(path);
    if (standing != m_standing.end())
        return standing->second;
    return {500, R"({"error":"unscripted request"})", 0};
}

void ScriptedServer::handle(const httplib::Request& request, httplib::Response& response)
{
    Answer answer;
    bool keepAlive = false;
    {
        std::unique_lock lock(m_mutex);
        m_requests.push_back({request.path, request.get_header_value("Content-Type"), request.body,
                              request.remote_port});
        if (m_onRequest)
            m_onRequest(m_requests.back());
        answer = nextAnswer(request.path);
        keepAlive = m_keepAlive;
        // The wait releases the mutex, so a delayed answer does not block other requests or the
        // test's own calls.
        if (answer.delayMs > 0) {
            // Woken early when the server shuts down.
            m_stopping.wait_for(lock, std::chrono::milliseconds(answer.delayMs),
                                [this] { return m_stopped; });
        }
    }
    if (!keepAlive)
        response.set_header("Connection", "close");
    response.status = answer.status;
    if (!answer.body.empty())
        response.set_content(answer.body, "application/json");
}
