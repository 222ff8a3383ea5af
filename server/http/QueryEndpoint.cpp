/*
 * Turns the JSON body of a query call into a QueryRequest, stamps it with the signed-in user and
 * runs it on the servlet. The body is checked completely first, so a malformed one ends in an
 * HttpError before the servlet is reached.
 */
#include "server/http/QueryEndpoint.h"

#include "server/http/HttpError.h"
#include "server/http/Outage.h"
#include "server/query/QueryServlet.h"

namespace travo::http {

namespace {

constexpr std::size_t kMaxCursorChars = 64; // the ids given are 32

query::QueryRequest readRequest(const nlohmann::json& object)
{
    RequestParser::rejectUnknownFields(object,
                                       {"sql", "pageNum", "pageSize", "queryType", "cursor"});
    query::QueryRequest request;
    request.sql = RequestParser::requireString(object, "sql");
    request.pageNum = RequestParser::requireInt(object, "pageNum");
    request.pageSize = RequestParser::requireInt(object, "pageSize");
    // Optional: 1 and 2 pass, and the value is not carried into the request.
    if (object.contains("queryType")) {
        int queryType = RequestParser::requireInt(object, "queryType");
        if (queryType != 1 && queryType != 2)
            throw HttpError(400, "field \"queryType\" must be 1 or 2");
    }
    if (object.contains("cursor")) {
        request.cursor = RequestParser::requireString(object, "cursor");
        // Bounds what a client can send as a cursor; whether the cursor exists is not decided
        // here.
        if (request.cursor->size() > kMaxCursorChars)
            throw HttpError(400, "field \"cursor\" is not a cursor this server gave");
    }
    // Blank text such as " \n" is refused here too, not just "".
    if (request.sql.find_first_not_of(" \t\r\n") == std::string::npos)
        throw HttpError(400, "field \"sql\" is empty");
    // SQLite would read the text only up to the NUL, so another statement than the one sent.
    if (auto nul = request.sql.find('\0'); nul != std::string::npos)
        throw HttpError(400, "field \"sql\" holds a NUL character at position "
                                 + std::to_string(nul + 1));
    return request;
}

} // namespace

std::string QueryEndpoint::handle(const std::string& body, const std::string& userId)
{
    query::QueryRequest request = readRequest(parser_.parseObject(body));
    // The owner comes from the caller, never the body: a field named "owner" was already refused
    // as unknown.
    request.owner = userId;
    return answerUnlessDown([&] { return servlet_.run(request); });
}

} // namespace travo::http
