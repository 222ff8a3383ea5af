#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace travo::test {

struct JsonReply {
    int status = 0;
    nlohmann::json body; // null when the body is not JSON
    std::string text;
};

// Plain HTTP posts to a server on localhost, as the workbench's transport sends them.
class ServerClient {
public:
    explicit ServerClient(int port) : port_(port) { }

    JsonReply post(const std::string& path, const std::string& body) const;
    JsonReply get(const std::string& path) const;
    JsonReply query(const std::string& sql, int pageNum = 0, int pageSize = 0) const;

private:
    int port_;
};

} // namespace travo::test
