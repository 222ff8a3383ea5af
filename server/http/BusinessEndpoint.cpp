/*
 * Turns the JSON body of a post into a business call and the returned rows back into JSON. handle
 * checks the names first, then every row and pair, and hands over to the servlet once the whole
 * body has passed, so a malformed last row means no part of the post runs. Bad rows, pairs and
 * names are refused with HttpError 400 and the place of the fault.
 */
#include "server/http/BusinessEndpoint.h"

#include "server/http/BusinessServlet.h"
#include "server/http/HttpError.h"
#include "server/http/Outage.h"

namespace travo::http {

namespace {

// Both indexes count from zero: params[2][0] is the first pair of the third row.
std::string where(std::size_t row, std::size_t pair)
{
    return "params[" + std::to_string(row) + "][" + std::to_string(pair) + "]";
}

// A NUL would cut the stored text short (SQLite reads text up to it) and end any message
// naming it, so it is refused wherever it stands.
void refuseNul(const std::string& text, const std::string& where)
{
    if (text.find('\0') != std::string::npos)
        throw HttpError(400, where + " " + RequestParser::quoted(text) + " holds a NUL character");
}

business::ParamRow readRow(const nlohmann::json& row, std::size_t rowIndex)
{
    if (!row.is_array())
        throw HttpError(400, "params[" + std::to_string(rowIndex) + "] must be an array of pairs");
    business::ParamRow result;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const nlohmann::json& pair = row[i];
        // The size is tested before the elements because indexing a const JSON array past its end
        // is undefined. Values are not converted: ["QTY", 5] and ["QTY", null] are refused, while
        // ["QTY", ""] passes.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            throw HttpError(400, where(rowIndex, i) + " must be a [name, value] pair of strings");
        std::string name = pair[0].get<std::string>();
        std::string value = pair[1].get<std::string>();
        // The name is checked before the value because the value's message quotes the name.
        refuseNul(name, where(rowIndex, i) + " name");
        refuseNul(value, where(rowIndex, i) + " value of " + RequestParser::quoted(name) + ":");
        result.emplace_back(std::move(name), std::move(value));
    }
    return result;
}

business::ParamRows readParams(const nlohmann::json& params)
{
    if (!params.is_array())
        throw HttpError(400, "field \"params\" must be an array of rows");
    // The writer serves one post at a time; a post of more rows would hold up every other.
    if (params.size() > BusinessEndpoint::maxRowsPerPost)
        throw HttpError(
            400, "a post may have at most " + std::to_string(BusinessEndpoint::maxRowsPerPost)
                     + " parameter rows, this one has " + std::to_string(params.size()));
    // An empty params array is accepted and gives a call with no rows; likewise an empty inner
    // array gives a row without pairs.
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
    refuseNul(name, std::string("field \"") + field + "\"");
    return name;
}

std::string encodeResults(const business::ParamRows& results)
{
    // Started as arrays rather than default JSON values, which are null: no results encode as
    // {"results":[]} and a row without pairs as [].
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : results) {
        nlohmann::json encoded = nlohmann::json::array();
        for (const auto& [name, value] : row)
            encoded.push_back({name, value});
        rows.push_back(std::move(encoded));
    }
    nlohmann::json answer = {{"results", std::move(rows)}};
    // By default dump throws on text that is not valid UTF-8. With replace, a bad byte sequence in
    // a stored value becomes U+FFFD and the rest of the answer still goes out. The indent of -1
    // keeps it on one line.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string BusinessEndpoint::handle(const std::string& body, const auth::Operator* user,
                                     std::string* calledMethod)
{
    nlohmann::json object = parser_.parseObject(body);
    RequestParser::rejectUnknownFields(object, {"className", "methodName", "params"});
    std::string className = requireName(object, "className");
    std::string methodName = requireName(object, "methodName");
    if (calledMethod)
        *calledMethod = className + "." + methodName;
    // Read after calledMethod is set, so a post refused for its params can still be logged under
    // its method; a post refused for its names leaves calledMethod untouched.
    business::ParamRows params = readParams(RequestParser::requireField(object, "params"));
    // The servlet call and the encoding of its results run inside answerUnlessDown, whereas the
    // checks above throw outside it.
    return answerUnlessDown(
        [&] { return encodeResults(servlet_.call(className, methodName, params, user)); });
}

} // namespace travo::http
