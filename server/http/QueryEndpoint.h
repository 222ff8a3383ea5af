#pragma once

#include "server/http/RequestParser.h"

#include <string>

namespace travo::query {
class QueryServlet;
}

namespace travo::http {

// POST /VelmoraSelectServlet: {"sql", "pageNum", "pageSize", "queryType"} in,
// {"total", "columns", "rows"} out; with "cursor" a whole list read part by part from one
// snapshot (see QueryRequest).
class QueryEndpoint {
public:
    QueryEndpoint(query::QueryServlet& servlet, const RequestParser& parser)
        : servlet_(servlet), parser_(parser)
    {
    }

    // Returns the JSON answer; throws HttpError and the servlet's errors.
    // userId: the signed-in operator, who alone may read on the held readings they open.
    std::string handle(const std::string& body, const std::string& userId);

private:
    query::QueryServlet& servlet_;
    const RequestParser& parser_;
};

} // namespace travo::http
