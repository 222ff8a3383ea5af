/*
 * Starts a test server on its own database file and gives tests two ways to it: HTTP requests to
 * the servlets, and a direct connection to the same file for preparing and checking data. Posts go
 * through send(), which makes a new client from the URL, and readAnswer() turns the reply into a
 * PostAnswer. A failed post comes back as error text in that answer, while query() throws. exec(),
 * text(), count() and changeLog() use reader_ and bypass the servlets.
 */
#include "BusinessTestServer.h"

#include "PlatformFixture.h"
#include "server/db/Database.h"

#include <httplib.h>

#include <stdexcept>

namespace travo::test {

namespace {

// An empty token means the URL had none, and clientFor() then sends no bearer header.
struct Address {
    std::string host;
    int port = 0;
    std::string token;
};

// "http://[:TOKEN@]HOST:PORT"
Address splitUrl(const std::string& url)
{
    // Drops the seven characters of the scheme. From ":abc@host:80" the part between the first
    // colon and the @ gives the token abc, and the last colon splits host from port 80.
    std::string rest = url.substr(7);
    Address address;
    if (auto at = rest.find('@'); at != std::string::npos) {
        address.token = rest.substr(1, at - 1);
        rest = rest.substr(at + 1);
    }
    auto colon = rest.rfind(':');
    address.host = rest.substr(0, colon);
    address.port = std::stoi(rest.substr(colon + 1));
    return address;
}

httplib::Client clientFor(const Address& address)
{
    httplib::Client client(address.host, address.port);
    // Sends small requests at once instead of letting TCP hold them back to fill a packet.
    client.set_tcp_nodelay(true);
    if (!address.token.empty())
        client.set_bearer_token_auth(address.token);
    return client;
}

PostAnswer readAnswer(const httplib::Result& result)
{
    PostAnswer answer;
    if (!result) {
        answer.error = "no answer: " + httplib::to_string(result.error());
        return answer;
    }
    answer.status = result->status;
    // With exceptions off, a body that is not JSON parses to a discarded value; is_object() is
    // then false and an error status reports the raw body.
    nlohmann::json body = nlohmann::json::parse(result->body, nullptr, false);
    if (answer.status != 200) {
        answer.error = body.is_object() ? body.value("error", result->body) : result->body;
        return answer;
    }
    for (const auto& row : body.at("results")) {
        business::ParamRow pairs;
        for (const auto& pair : row)
            pairs.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        answer.results.push_back(std::move(pairs));
    }
    return answer;
}

// Rows travel as arrays of [name, value] pairs, not as objects, which keeps the order and any
// repeated name. Starting from json::array() makes an empty row [] instead of null.
nlohmann::json encodeParams(const business::ParamRows& params)
{
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : params) {
        nlohmann::json pairs = nlohmann::json::array();
        for (const auto& [name, value] : row)
            pairs.push_back({name, value});
        rows.push_back(std::move(pairs));
    }
    return rows;
}

PostAnswer send(const std::string& url, const std::string& path, const std::string& body)
{
    httplib::Client client = clientFor(splitUrl(url));
    client.set_read_timeout(30, 0);
    return readAnswer(client.Post(path.c_str(), body, "application/json"));
}

} // namespace

std::vector<std::string> PostAnswer::codes() const
{
    std::vector<std::string> result;
    // row has to stay a reference: its address less the start of the vector is its index. A row
    // without RESULT_CODE adds an empty string, so there are as many codes as results.
    for (const auto& row : results)
        result.push_back(value(&row - results.data(), "RESULT_CODE"));
    return result;
}

// A row out of range and a missing name both give an empty string.
std::string PostAnswer::value(std::size_t row, const std::string& name) const
{
    if (row >= results.size())
        return {};
    const std::string* found = business::findParam(results[row], name);
    return found ? *found : std::string();
}

PostAnswer postTo(const std::string& url, const std::string& className,
                  const std::string& methodName, const business::ParamRows& params)
{
    nlohmann::json body = {
        {"className", className}, {"methodName", methodName}, {"params", encodeParams(params)}};
    return send(url, "/VelmoraServlet", body.dump());
}

// Members are initialised in the order the class declares them, so server_ has to come first: url_
// takes its token and port, reader_ its file.
BusinessTestServer::BusinessTestServer(Data data)
    : server_(data == Data::Demo ? "demo" : "none"),
      url_("http://:" + server_.token() + "@127.0.0.1:" + std::to_string(server_.port())),
      reader_(std::make_unique<db::Connection>(db::openWritable(server_.dbFile())))
{
    if (data == Data::Fixture)
        loadPlatformFixture(*reader_);
}

// The reader closes before the server removes the file.
BusinessTestServer::~BusinessTestServer() = default;

void BusinessTestServer::exec(const std::string& sql) { reader_->exec(sql); }

// No row gives nullopt, while a NULL in the first column gives an empty string, so tests can tell
// the two apart.
std::optional<std::string> BusinessTestServer::text(const std::string& sql)
{
    db::Statement statement(*reader_, sql);
    if (!statement.step())
        return std::nullopt;
    return statement.isNull(0) ? std::string() : statement.text(0);
}

std::int64_t BusinessTestServer::count(const std::string& sql)
{
    db::Statement statement(*reader_, sql);
    statement.step();
    return statement.integer(0);
}

void BusinessTestServer::signInAs(const auth::Operator& user)
{
    // Later requests run under the new operator's token; the direct connection is not affected.
    url_ = "http://:" + server_.signIn(user) + "@127.0.0.1:" + std::to_string(server_.port());
}

PostAnswer BusinessTestServer::post(const std::string& className, const std::string& methodName,
                                    const business::ParamRows& params)
{
    return postTo(url(), className, methodName, params);
}

PostAnswer BusinessTestServer::postJson(const std::string& body)
{
    return send(url(), "/VelmoraServlet", body);
}

nlohmann::json BusinessTestServer::query(const std::string& sql)
{
    httplib::Client client = clientFor(splitUrl(url()));
    nlohmann::json body = {{"sql", sql}, {"pageNum", 0}, {"pageSize", 0}, {"queryType", 1}};
    auto result = client.Post("/VelmoraSelectServlet", body.dump(), "application/json");
    if (!result)
        throw std::runtime_error("query servlet did not answer");
    nlohmann::json answer = nlohmann::json::parse(result->body);
    if (result->status != 200)
        throw std::runtime_error("query refused: " + answer.value("error", result->body));
    // Rows as objects keyed by column name, for readable expectations.
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& values : answer.at("rows")) {
        // Columns ORG_ID and ORG_NAME with the values ["7", "x"] become {"ORG_ID": "7",
        // "ORG_NAME": "x"}. If two columns share a name, the later value wins.
        nlohmann::json row = nlohmann::json::object();
        for (std::size_t i = 0; i < values.size(); ++i)
            row[answer["columns"][i]["name"].get<std::string>()] = values[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<LogRow> BusinessTestServer::changeLog(const std::string& table,
                                                  const std::string& keyId1)
{
    // COALESCE turns NULL into an empty string so that rows compare with plain literals, and
    // LOG_ID fixes their order.
    db::Statement statement(*reader_,
                            "SELECT COALESCE(KEY_ID2, ''), COALESCE(USER_NAME, ''), OPTION_TYPE"
                            " FROM SYS_UPDATE_LOG WHERE TABLE_NAME = ?1 AND KEY_ID1 = ?2"
                            " ORDER BY LOG_ID");
    statement.bind(1, table).bind(2, keyId1);
    std::vector<LogRow> rows;
    while (statement.step())
        rows.push_back({statement.text(0), statement.text(1), statement.text(2)});
    return rows;
}

} // namespace travo::test
