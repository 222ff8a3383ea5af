/*
 * Decides from a request's headers whether it is addressed to this server and comes from its own
 * pages. Host and Origin are both cut into name and port by splitAuthority and judged by
 * isOwnName, so they follow the same naming rules; Origin must also match the scheme and port. The
 * constructor fixes the accepted names, and the checks change nothing afterwards. A refusal is
 * thrown as an HttpError.
 */
#include "server/http/RequestScreen.h"

#include "server/http/HttpError.h"
#include "server/http/NetAddress.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace travo::http {

namespace {

std::string lower(std::string_view text)
{
    std::string result(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7F may be as plain char.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "name", "name:port", "[v6]" or "[v6]:port"; the port stays empty when absent.
struct Authority {
    std::string name;
    std::string port;
};

// Gives the name in lower case without brackets: "[::1]:8443" becomes "::1" and "8443". A colon
// without a port, a port with a non-digit and an empty name all give nothing.
std::optional<Authority> splitAuthority(std::string_view text)
{
    Authority authority;
    if (text.empty())
        return std::nullopt;
    std::string_view rest;
    if (text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        authority.name = lower(text.substr(1, close - 1));
        rest = text.substr(close + 1);
    } else {
        // Without brackets the first colon ends the name, so a bare "fe80::1" leaves ":1" as its
        // port and is refused by the digit check.
        std::size_t colon = text.find(':');
        authority.name = lower(text.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon);
    }
    if (!rest.empty()) {
        if (rest.front() != ':' || rest.size() == 1)
            return std::nullopt;
        authority.port = std::string(rest.substr(1));
        if (!std::all_of(authority.port.begin(), authority.port.end(),
                         [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
    }
    if (authority.name.empty())
        return std::nullopt;
    return authority;
}

bool isJson(std::string_view contentType)
{
    // Parameters are dropped: "application/json; charset=utf-8" is judged as "application/json".
    std::string_view type = trimmed(contentType.substr(0, contentType.find(';')));
    return lower(type) == "application/json";
}

} // namespace

// boundHost_ is declared first in the class and so is initialized first; anyAddress_ and loopback_
// read its lower-case value and must stay declared after it.
RequestScreen::RequestScreen(std::string boundHost, int port, bool tls,
                             std::vector<std::string> names)
    : boundHost_(lower(boundHost)), anyAddress_(boundHost_ == "0.0.0.0" || boundHost_ == "::"),
      loopback_(isLoopbackName(boundHost_)), port_(port), scheme_(tls ? "https" : "http")
{
    for (const std::string& name : names)
        names_.push_back(lower(name));
}

// Expects the name in lower case, as splitAuthority returns it, since the comparisons here are
// exact.
bool RequestScreen::isOwnName(const std::string& name) const
{
    if (name == boundHost_)
        return true;
    // An address literal cannot be rebound to this machine by someone else's DNS.
    if (anyAddress_ && isAddressLiteral(name))
        return true;
    // Parsed, not matched by prefix: "127.evil.example" is a name someone else resolves.
    if (loopback_ && isLoopbackName(name))
        return true;
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

bool RequestScreen::isOwnOrigin(std::string_view origin) const
{
    const std::string prefix = scheme_ + "://";
    // An origin shorter than the prefix, such as "null", fails here, so the substr below never
    // starts past the end.
    if (lower(origin.substr(0, prefix.size())) != prefix)
        return false;
    std::optional<Authority> authority = splitAuthority(origin.substr(prefix.size()));
    if (!authority || !isOwnName(authority->name))
        return false;
    const std::string defaultPort = scheme_ == "https" ? "443" : "80";
    const std::string port = authority->port.empty() ? defaultPort : authority->port;
    return port == std::to_string(port_);
}

void RequestScreen::checkSender(std::string_view host, std::string_view origin) const
{
    host = trimmed(host);
    if (host.empty())
        throw HttpError(400, "malformed request: no Host header");
    // The port of the Host must be well formed but is not compared with this server's.
    std::optional<Authority> authority = splitAuthority(host);
    if (!authority || !isOwnName(authority->name))
        throw HttpError(421, "this server does not answer to the host name " + std::string(host));
    origin = trimmed(origin);
    // A request without an Origin passes, as clients other than browsers usually send none.
    if (!origin.empty() && !isOwnOrigin(origin))
        throw HttpError(403,
                        "requests from the web page " + std::string(origin) + " are not accepted");
}

void RequestScreen::checkContentType(std::string_view method, std::string_view contentType,
                                     bool hasBody) const
{
    // Only a DELETE without a body is excused; a POST needs the type even when its body is empty.
    const bool needsType = hasBody || method != "DELETE";
    if (needsType && !isJson(contentType))
        throw HttpError(415, "only application/json requests are accepted, not \""
                                 + std::string(trimmed(contentType)) + "\"");
}

} // namespace travo::http
