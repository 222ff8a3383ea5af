/*
 * Exchanges hand-written HTTP bytes with the test server over a plain TCP socket and cuts the
 * replies into answers. Received bytes gather in pending_: fill() appends to it, and readAnswer()
 * removes one whole answer at a time, so pipelined answers survive between calls. closed_ is set
 * once reading meets the end or an error, and stays set. Waiting for input is bounded by a
 * steady-clock deadline that each call fixes at its start. The functions at the end build the
 * requests and data the tests share.
 */
#include "RawConnection.h"

#include "tests/support/TestServer.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace travo::test {

namespace {

// The lambda takes an unsigned char because tolower() is undefined for negative char values.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The key starts with a line break, so it matches a header name only at the start of a line.
// Lowering keeps the length, so the position also holds in the original head. For " 42\r\n"
// stoul() skips the space and stops at the line break, giving 42.
std::optional<std::size_t> contentLength(const std::string& head)
{
    const std::string key = "\r\ncontent-length:";
    std::size_t at = lower(head).find(key);
    if (at == std::string::npos)
        return std::nullopt;
    return std::stoul(head.substr(at + key.size()));
}

} // namespace

bool RawAnswer::closes() const
{
    return lower(head).find("\r\nconnection: close") != std::string::npos;
}

// A constructor that throws gets no destructor call, so each failure after socket() closes the
// descriptor itself.
RawConnection::RawConnection(int port, const char* fromAddress)
{
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0)
        throw std::runtime_error("socket failed");
    // Binding before connecting fixes the source address; the port stays zero, so the system picks
    // a free one.
    if (fromAddress) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        if (inet_pton(AF_INET, fromAddress, &source.sin_addr) != 1
            || bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            close(fd_);
            throw std::runtime_error(std::string("cannot connect from ") + fromAddress);
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        throw std::runtime_error("cannot connect to the test server");
    }
    // Small writes leave at once and are not held back to be merged, which matters to tests that
    // send a few bytes at a time.
    int yes = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

RawConnection::~RawConnection()
{
    if (fd_ >= 0)
        close(fd_);
}

bool RawConnection::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
        // test process. A call may take only part of the bytes, so the loop goes on with the rest.
        ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void RawConnection::shutdownWrite() { shutdown(fd_, SHUT_WR); }

// The zero timeout makes poll() return at once. A close by the peer also counts as an event, so
// true does not promise that bytes will follow.
bool RawConnection::readable()
{
    pollfd waiting{fd_, POLLIN, 0};
    return !pending_.empty() || poll(&waiting, 1, 0) > 0;
}

// Does at most one poll and one read, so callers loop until they have enough. False means the time
// ran out or the connection ended; only the latter sets closed_.
bool RawConnection::fill(std::chrono::steady_clock::time_point until)
{
    if (closed_)
        return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    // A negative timeout would make poll() wait without limit, so an expired deadline has to be
    // caught here. Less than a millisecond left is cut to zero and counts as expired.
    if (left.count() <= 0)
        return false;
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
        return false;
    char buffer[65536];
    ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) {
        closed_ = true;
        return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

std::optional<RawAnswer> RawConnection::readAnswer(std::chrono::milliseconds within)
{
    // One deadline covers head and body together, so a slow head leaves less time for the body.
    const auto until = std::chrono::steady_clock::now() + within;
    std::size_t headEnd;
    while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos)
        if (!fill(until))
            return std::nullopt;
    RawAnswer answer;
    // Keeps the line break of the last header but not the blank line, so every header line ends
    // alike for the searches.
    answer.head = pending_.substr(0, headEnd + 2);
    // A head without a length counts as having no body, which lets a 204 complete at its head.
    std::size_t length = contentLength(answer.head).value_or(0);
    while (pending_.size() < headEnd + 4 + length)
        if (!fill(until))
            return std::nullopt;
    answer.body = pending_.substr(headEnd + 4, length);
    // With headEnd 40 and a length of 5, the body starts at 44 and 49 bytes go. Nothing is removed
    // earlier, so an answer cut short by the deadline stays buffered.
    pending_.erase(0, headEnd + 4 + length);
    // In "HTTP/1.1 413 ..." the text after the first space starts with 413, and stoi() stops at
    // the next space.
    answer.status = std::stoi(answer.head.substr(answer.head.find(' ') + 1));
    return answer;
}

bool RawConnection::closedWithin(std::chrono::milliseconds within)
{
    const auto until = std::chrono::steady_clock::now() + within;
    while (!closed_ && std::chrono::steady_clock::now() < until) {
        // The close shows only after the bytes sent before it have been read, so they are drained
        // and dropped.
        pending_.clear();
        fill(until);
    }
    return closed_;
}

std::string jsonPost(int port, const std::string& path, const std::string& body,
                     const std::string& token, const std::string& extraHeaders)
{
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
                          + "\r\nContent-Type: application/json\r\n";
    // An empty token leaves the header out altogether, as a sign-in needs.
    if (!token.empty())
        request += "Authorization: Bearer " + token + "\r\n";
    return request + extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n"
           + body;
}

std::string queryBody(const std::string& sql)
{
    // Building the body through the JSON library escapes quotes and backslashes in the statement.
    return nlohmann::json{{"sql", sql}, {"pageNum", 0}, {"pageSize", 0}}.dump();
}

void addRuleOrganisation(TestServer& server)
{
    server.exec(
        "INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, LAST_OPERATE) VALUES ('O1', '第一医院', '1')");
}

std::string rulePost(const std::string& code)
{
    using nlohmann::json;
    // The explicit array() calls matter: given a plain braced list of pairs that start with a
    // string, the library would build an object instead of a list of [name, value] pairs.
    json row = json::array({json::array({"ORG_ID", "O1"}), json::array({"RULE_CODE", code}),
                            json::array({"RULE_VALUE", "1"}), json::array({"VALUE_TYPE", "S"}),
                            json::array({"LAST_OPERATE", "1"})});
    return json{{"className", "com.business.admin.RuleManager"},
                {"methodName", "insertUpdateOrgRule"},
                {"params", json::array({row})}}
        .dump();
}

} // namespace travo::test
