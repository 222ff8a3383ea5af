#pragma once

#include "server/http/RequestParser.h"

#include <string>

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

    std::string handle(const std::string& body);

private:
    BusinessServlet& servlet_;
    const RequestParser& parser_;
};

} // namespace travo::http
