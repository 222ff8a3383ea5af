#pragma once

#include "server/business/BusinessRegistry.h"
#include "server/db/Connection.h"
#include "tests/support/TestServer.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace travo::test {

// The answer of one business post.
struct PostAnswer {
    int status = 0;
    business::ParamRows results;
    std::string error;

    std::vector<std::string> codes() const;
    // The named value of result row `row`, "" when absent.
    std::string value(std::size_t row, const std::string& name) const;
};

// One SYS_UPDATE_LOG row as the change-log viewer shows it.
struct LogRow {
    std::string keyId2;
    std::string userName;
    std::string optionType;
    bool operator==(const LogRow&) const = default;
};

// The test server (free loopback port, own database file) with the small platform of
// PlatformFixture loaded (or the shipped demo platform), and a second connection for reading
// what was stored.
class BusinessTestServer {
public:
    enum class Data { Fixture, Demo };
    explicit BusinessTestServer(Data data = Data::Fixture);
    ~BusinessTestServer();

    // The address with the test operator's session token: "http://:TOKEN@127.0.0.1:PORT".
    const std::string& url() const { return url_; }
    // Posts from now on as another operator.
    void signInAs(const auth::Operator& user);
    std::filesystem::path dbFile() const { return server_.dbFile(); }

    void exec(const std::string& sql);
    // First column of the first row; nullopt without a row, "" for NULL.
    std::optional<std::string> text(const std::string& sql);
    std::int64_t count(const std::string& sql);

    PostAnswer post(const std::string& className, const std::string& methodName,
                    const business::ParamRows& params);
    PostAnswer postJson(const std::string& body);
    // Every row of a statement sent to the query servlet, as it answers them.
    nlohmann::json query(const std::string& sql);

    std::vector<LogRow> changeLog(const std::string& table, const std::string& keyId1);

private:
    TestServer server_;
    std::string url_;
    std::unique_ptr<db::Connection> reader_;
};

// Posts one request to a server address; for clients on other threads.
PostAnswer postTo(const std::string& url, const std::string& className,
                  const std::string& methodName, const business::ParamRows& params);

} // namespace travo::test
