#include "server/http/BusinessEndpoint.h"

#include "server/http/BusinessServlet.h"
#include "server/http/HttpError.h"

namespace travo::http {

namespace {

std::string where(std::size_t row, std::size_t pair)
{
    return "params[" + std::to_string(row) + "][" + std::to_string(pair) + "]";
}

business::ParamRow readRow(const nlohmann::json& row, std::size_t rowIndex)
{
    if (!row.is_array())
        throw HttpError(400, "params[" + std::to_string(rowIndex) + "] must be an array of pairs");
    business::ParamRow result;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const nlohmann::json& pair = row[i];
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            throw HttpError(400, where(rowIndex, i) + " must be a [name, value] pair of strings");
        result.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
    return result;
}

business::ParamRows readParams(const nlohmann::json& params)
{
    if (!params.is_array())
        throw HttpError(400, "field \"params\" must be an array of rows");
    business::ParamRows rows;
    rows.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i)
        rows.push_back(readRow(params[i], i));
    return rows;
}

std::string requireName(const nlohmann::json& object, const char* field)
{
    std::string name = RequestParser::requireString(object, field);
    if (name.empty())
        throw HttpError(400, std::string("field \"") + field + "\" is empty");
    return name;
}

std::string encodeResults(const business::ParamRows& results)
{
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : results) {
        nlohmann::json encoded = nlohmann::json::array();
        for (const auto& [name, value] : row)
            encoded.push_back({name, value});
        rows.push_back(std::move(encoded));
    }
    nlohmann::json answer = {{"results", std::move(rows)}};
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string BusinessEndpoint::handle(const std::string& body, const auth::Operator* user)
{
    nlohmann::json object = parser_.parseObject(body);
    RequestParser::rejectUnknownFields(object, {"className", "methodName", "params"});
    std::string className = requireName(object, "className");
    std::string methodName = requireName(object, "methodName");
    business::ParamRows params = readParams(RequestParser::requireField(object, "params"));
    return encodeResults(servlet_.call(className, methodName, params, user));
}

} // namespace travo::http
