#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace travo::test {

struct JsonReply {
    int status = 0;
    nlohmann::json body; // null when the body is not JSON
    std::string text;
};

// Plain HTTP posts to a server on localhost, as the workbench's transport sends them, with
// the session token when one is given.
class ServerClient {
public:
    explicit ServerClient(int port, std::string token = {}) : port_(port), token_(std::move(token))
    {
    }

    JsonReply post(const std::string& path, const std::string& body) const;
    JsonReply get(const std::string& path) const;
    JsonReply query(const std::string& sql, int pageNum = 0, int pageSize = 0) const;

private:
    int port_;
    std::string token_;
};

} // namespace travo::test
