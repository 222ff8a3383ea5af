#include "server/http/QueryEndpoint.h"

#include "server/http/HttpError.h"
#include "server/query/QueryServlet.h"

namespace travo::http {

namespace {

query::QueryRequest readRequest(const nlohmann::json& object)
{
    RequestParser::rejectUnknownFields(object, {"sql", "pageNum", "pageSize", "queryType"});
    query::QueryRequest request;
    request.sql = RequestParser::requireString(object, "sql");
    request.pageNum = RequestParser::requireInt(object, "pageNum");
    request.pageSize = RequestParser::requireInt(object, "pageSize");
    if (object.contains("queryType")) {
        int queryType = RequestParser::requireInt(object, "queryType");
        if (queryType != 1 && queryType != 2)
            throw HttpError(400, "field \"queryType\" must be 1 or 2");
    }
    if (request.sql.find_first_not_of(" \t\r\n") == std::string::npos)
        throw HttpError(400, "field \"sql\" is empty");
    return request;
}

nlohmann::json encodeValue(const query::ResultValue& value)
{
    if (const auto* whole = std::get_if<std::int64_t>(&value))
        return *whole;
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    return nullptr;
}

std::string encodeResult(const query::QueryResult& result)
{
    nlohmann::json columns = nlohmann::json::array();
    for (const auto& column : result.columns)
        columns.push_back({{"name", column.name}, {"type", query::columnTypeName(column.type)}});
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : result.rows) {
        nlohmann::json encoded = nlohmann::json::array();
        for (const auto& value : row)
            encoded.push_back(encodeValue(value));
        rows.push_back(std::move(encoded));
    }
    nlohmann::json answer = {
        {"total", result.total}, {"columns", std::move(columns)}, {"rows", std::move(rows)}};
    // Invalid UTF-8 in stored text must not turn a good answer into a 500.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string QueryEndpoint::handle(const std::string& body)
{
    query::QueryRequest request = readRequest(parser_.parseObject(body));
    return encodeResult(servlet_.run(request));
}

} // namespace travo::http
