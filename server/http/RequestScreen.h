#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace travo::http {

// Refuses what a web page in the operator's browser could send on its own: a body that is not
// JSON (a form or text post needs no CORS preflight), a foreign Origin, and a Host name that is
// not this server's (a rebound DNS name pointing at loopback).
class RequestScreen {
public:
    RequestScreen(std::string boundHost, int port, bool tls, std::vector<std::string> names);

    // Throws HttpError: 400 without a Host, 421 for a foreign one, 403 for a foreign Origin.
    void checkSender(std::string_view host, std::string_view origin) const;
    // Throws HttpError 415 for a body other than application/json; a DELETE without a body
    // needs no type.
    void checkContentType(std::string_view method, std::string_view contentType,
                          bool hasBody) const;

private:
    bool isOwnName(const std::string& name) const;
    bool isOwnOrigin(std::string_view origin) const;

    std::string boundHost_;
    bool anyAddress_; // bound to 0.0.0.0 or ::
    bool loopback_;
    int port_;
    std::string scheme_;
    std::vector<std::string> names_; // lower case
};

} // namespace travo::http
