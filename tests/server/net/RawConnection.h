#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace travo::test {

// An answer as it came off the wire.
struct RawAnswer {
    int status = 0;
    std::string head; // status line and headers
    std::string body;
    bool closes() const; // "Connection: close"
};

// A plain TCP connection to the test server on 127.0.0.1, for requests no well-behaved client
// sends: partial heads, dripped bodies, conflicting framing, pipelining, half-closing. It may
// come from another loopback address (127.0.0.2 ...), as another client would.
class RawConnection {
public:
    explicit RawConnection(int port, const char* fromAddress = nullptr);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server has closed or reset the connection.
    bool send(std::string_view bytes);
    void shutdownWrite();
    // Whether an answer or the server's close is waiting to be read.
    bool readable();

    // The next whole answer (Content-Length framed); nothing when the connection closes or
    // `within` passes first.
    std::optional<RawAnswer> readAnswer(std::chrono::milliseconds within);
    // Whether the server closes the connection within the time (what it sends first is read
    // and dropped).
    bool closedWithin(std::chrono::milliseconds within);

private:
    bool fill(std::chrono::steady_clock::time_point until);

    int fd_ = -1;
    std::string pending_;
    bool closed_ = false;
};

// "POST PATH HTTP/1.1" with Host 127.0.0.1:PORT, a JSON body framed by Content-Length and the
// given extra header lines (each ending in "\r\n").
std::string jsonPost(int port, const std::string& path, const std::string& body,
                     const std::string& token, const std::string& extraHeaders = {});
// The query servlet's body for a statement.
std::string queryBody(const std::string& sql);
class TestServer;
// The organisation whose rules rulePost() stores.
void addRuleOrganisation(TestServer& server);
// A business post that stores (or updates) one organisation rule of O1 under the code.
std::string rulePost(const std::string& code);

} // namespace travo::test
