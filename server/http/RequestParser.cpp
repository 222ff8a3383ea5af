/*
 * Reads request bodies in two stages. parseObject checks size, emptiness and nesting before it
 * builds the JSON tree, and the static helpers then take single fields out of that tree. Bad input
 * surfaces as an HttpError 400 whose text names the limit or the field at fault.
 */
#include "server/http/RequestParser.h"

#include "server/http/HttpError.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace travo::http {

namespace {

HttpError badRequest(const std::string& message) { return HttpError(400, message); }

} // namespace

void RequestParser::checkDepth(const std::string& body) const
{
    // Counted on the raw text, so that a hostile nesting never reaches the recursive parser.
    int depth = 0;
    // Brackets inside a string are text, not nesting: {"a":"[["} has depth 1.
    bool inString = false;
    // Set for the one character after a backslash, so that the quote in \" does not end the
    // string.
    bool escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With the default limit of 16, the seventeenth bracket open at once throws.
            if (++depth > limits_.maxJsonDepth)
                throw badRequest("request body nests deeper than "
                                 + std::to_string(limits_.maxJsonDepth) + " levels");
        } else if (c == ']' || c == '}') {
            // Unmatched closers can take the count below zero; that does no harm, because the
            // parser stops at the first of them.
            --depth;
        }
    }
}

nlohmann::json RequestParser::parseObject(const std::string& body) const
{
    // Size comes first, so the scan and the parse below work on a bounded text.
    if (body.size() > limits_.maxBodyBytes)
        throw badRequest("request body exceeds " + std::to_string(limits_.maxBodyBytes) + " bytes");
    if (body.empty())
        throw badRequest("request body is empty; a JSON object is expected");
    checkDepth(body);
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(body);
    } catch (const nlohmann::json::parse_error& error) {
        throw badRequest(std::string("request body is not valid JSON: ") + error.what());
    } catch (const nlohmann::json::out_of_range&) {
        // A number no double can hold (1e400, a hundred thousand digits) is malformed input.
        throw badRequest("request body holds a number out of range");
    }
    // The parser also accepts a bare array, string or number, on which the field helpers could not
    // work.
    if (!document.is_object())
        throw badRequest("request body must be a JSON object");
    return document;
}

void RequestParser::rejectUnknownFields(const nlohmann::json& object,
                                        std::initializer_list<const char*> known)
{
    // Looks at names alone: a known field that is missing passes here and is caught by
    // requireField.
    for (const auto& item : object.items()) {
        bool isKnown = std::any_of(known.begin(), known.end(),
                                   [&](const char* name) { return item.key() == name; });
        if (!isKnown)
            throw badRequest("unknown field " + quoted(item.key()));
    }
}

std::string RequestParser::quoted(const std::string& name)
{
    std::string text = "\"";
    for (char c : name) {
        // Without the cast, bytes of a UTF-8 name could be negative chars and be escaped as
        // controls.
        if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            text += escape;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

// The reference points into the given object, which must outlive it.
const nlohmann::json& RequestParser::requireField(const nlohmann::json& object, const char* name)
{
    auto it = object.find(name);
    if (it == object.end())
        throw badRequest(std::string("missing field \"") + name + "\"");
    return *it;
}

std::string RequestParser::requireString(const nlohmann::json& object, const char* name)
{
    const nlohmann::json& value = requireField(object, name);
    if (!value.is_string())
        throw badRequest(std::string("field \"") + name + "\" must be a string");
    return value.get<std::string>();
}

int RequestParser::requireInt(const nlohmann::json& object, const char* name)
{
    const nlohmann::json& value = requireField(object, name);
    // False for floating-point numbers, so 1.0 and 1e3 are refused along with strings.
    if (!value.is_number_integer())
        throw badRequest(std::string("field \"") + name + "\" must be a whole number");
    auto number = value.get<std::int64_t>();
    // An unsigned value above the int64 range wraps in number: 18446744073709551615 would read as
    // -1 and pass the range check below. It is therefore compared unsigned first.
    if (value.is_number_unsigned()
        && value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        throw badRequest(std::string("field \"") + name + "\" is out of range");
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw badRequest(std::string("field \"") + name + "\" is out of range");
    return static_cast<int>(number);
}

} // namespace travo::http
