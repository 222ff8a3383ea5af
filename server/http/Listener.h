#pragma once

#include "server/auth/Operator.h"
#include "server/http/ListenerSettings.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace travo::http {

// One request as the handler sees it; the body is complete and within the limit.
struct Request {
    std::string method;
    std::string path; // without the query string
    std::string host;
    std::string origin;
    std::string contentType;
    std::string authorization;
    std::string body;
    bool hasBody = false;
    std::string remoteAddress;
    // The session's operator, when the screen of the head found the session live: the
    // handler need not look it up again.
    std::optional<auth::Operator> caller;
};

// A status and a JSON body (empty for 204).
struct Answer {
    int status = 200;
    std::string body;
};

// What the screen says of a request's head, before its body is read: a refusal to answer at
// once, or the live session the request names (empty for none).
struct HeadVerdict {
    std::optional<Answer> refusal;
    std::string session;
    std::optional<auth::Operator> caller; // the session's operator, passed on to the request
};

// {"error": message} with its status.
Answer errorAnswer(int status, const std::string& message);

// Event-driven HTTP/1.1 (optionally TLS) listener: a single I/O thread reads and writes every
// connection under deadlines, so idle or slow clients hold no thread; complete requests go to a
// worker pool and their answers are written in order, one request at a time per connection.
// Each head is screened before its body is read; requests of a live session get the workers,
// the body budget and the connections beyond the small share of those without one.
class Listener {
public:
    using Handler = std::function<Answer(const Request&)>;
    // Called on the I/O thread with the head (the body is empty): must be quick.
    using Screen = std::function<HeadVerdict(const Request&)>;

    Listener(ListenerSettings settings, std::size_t maxBodyBytes, Handler handler,
             Screen screen = {});
    ~Listener(); // stops
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds and listens (port 0: any free port) and returns the port; nothing is served before
    // run(). Throws std::runtime_error, also for a TLS certificate or key that does not load.
    int bind(const std::string& host, int port);
    void run();
    // Closes every connection; handlers still running finish first, queued ones never run.
    void stop();

    // For a graceful stop: closes the listening socket (returns once it is closed); answers
    // carry "Connection: close" from then on.
    void stopAccepting();
    // Waits until every request begun (its first byte read) has been read, run and answered,
    // or `grace` has passed; true when none is left.
    bool finishInFlight(std::chrono::milliseconds grace);
    int requestsInFlight() const;
    // Loads the TLS certificate and key files again; connections accepted from then on use
    // them, those open keep theirs. Throws std::runtime_error, keeping the pair in use, when
    // the new pair does not load or the key does not belong to the certificate.
    void reloadTls();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace travo::http
