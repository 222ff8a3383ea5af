#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace travo::http {

struct RequestLimits {
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    int maxJsonDepth = 16;
};

// Strict reading of a request body: malformed JSON, too deep nesting, a missing field or a
// field of the wrong type is an HttpError 400 naming the problem; nothing is defaulted.
class RequestParser {
public:
    explicit RequestParser(RequestLimits limits) : limits_(limits) { }

    // The body as a JSON object.
    nlohmann::json parseObject(const std::string& body) const;

    static void rejectUnknownFields(const nlohmann::json& object,
                                    std::initializer_list<const char*> known);
    static const nlohmann::json& requireField(const nlohmann::json& object, const char* name);
    static std::string requireString(const nlohmann::json& object, const char* name);
    static int requireInt(const nlohmann::json& object, const char* name);

    // A name from the request as an error message may quote it: in double quotes, with
    // control characters (a NUL above all, which would end the message) written as \u escapes.
    static std::string quoted(const std::string& name);

    const RequestLimits& limits() const { return limits_; }

private:
    void checkDepth(const std::string& body) const;

    RequestLimits limits_;
};

} // namespace travo::http
