#pragma once

#include "server/http/RequestParser.h"

#include <cstddef>
#include <string>

namespace travo::auth {
struct Operator;
}

namespace travo::http {

class BusinessServlet;

// POST /VelmoraServlet: {"className", "methodName", "params": [[[name, value], ...], ...]} in,
// {"results": [[[name, value], ...], ...]} out.
class BusinessEndpoint {
public:
    BusinessEndpoint(BusinessServlet& servlet, const RequestParser& parser)
        : servlet_(servlet), parser_(parser)
    {
    }

    // Far more rows than any window sends in one post.
    static constexpr std::size_t maxRowsPerPost = 5000;

    // user: the signed-in operator the post is made for. calledMethod, when given, gets
    // "className.methodName" as soon as both are read (for the request log).
    std::string handle(const std::string& body, const auth::Operator* user,
                       std::string* calledMethod = nullptr);

private:
    BusinessServlet& servlet_;
    const RequestParser& parser_;
};

} // namespace travo::http
