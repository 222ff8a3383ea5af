#pragma once
// An in-process server over a fresh demo database, signed in, for the post benchmarks.

#include "server/http/EmbeddedServer.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace travo::bench {

class DemoPlatformServer {
public:
    // name: part of the temporary file's name, so that two benchmarks never share one.
    explicit DemoPlatformServer(const std::string& name);
    ~DemoPlatformServer();
    DemoPlatformServer(const DemoPlatformServer&) = delete;
    DemoPlatformServer& operator=(const DemoPlatformServer&) = delete;

    int port() const { return port_; }
    const std::string& token() const { return token_; }
    // Live organisation i of the first nine by id (wrapping); the session works for the first.
    const std::string& orgId(std::size_t i) const { return orgIds_.at(i % orgIds_.size()); }

private:
    std::filesystem::path dbFile_;
    std::unique_ptr<server::EmbeddedServer> server_;
    int port_ = 0;
    std::vector<std::string> orgIds_;
    std::string token_;
};

// One business row of (name, value) pairs, as the send list holds it.
nlohmann::json paramRow(const std::vector<std::pair<std::string, std::string>>& row);

// A business post of rows.
nlohmann::json postRows(const char* className, const char* methodName, nlohmann::json rows);

// A business post of one row.
nlohmann::json postBody(const char* className, const char* methodName,
                        const std::vector<std::pair<std::string, std::string>>& row);

} // namespace travo::bench
