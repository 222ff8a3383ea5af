// Round trips of business posts to an in-process server over the demo platform.
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/EmbeddedServer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class DemoServer {
public:
    DemoServer()
        : dbFile_(std::filesystem::temp_directory_path()
                  / ("travo-bench-business-" + std::to_string(::getpid()) + ".db"))
    {
        std::filesystem::remove(dbFile_);
        travo::server::EmbeddedServer::Options options;
        options.dbFile = dbFile_.string();
        server_ = std::make_unique<travo::server::EmbeddedServer>(options);
        port_ = server_->start();
        travo::db::Connection db = travo::db::openReadOnly(dbFile_.string());
        orgId_ = firstValue(db, "SELECT ORG_ID FROM BAS_ORG WHERE LAST_OPERATE <> 'D' LIMIT 1");
        token_ = server_->openSession({"bench", "bench", "bench", orgId_, "", ""});
    }
    ~DemoServer()
    {
        server_.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(dbFile_.string() + suffix);
    }

    int port() const { return port_; }
    const std::string& token() const { return token_; }
    const std::string& orgId() const { return orgId_; }

private:
    static std::string firstValue(travo::db::Connection& db, const char* sql)
    {
        travo::db::Statement query(db, sql);
        query.step();
        return query.text(0);
    }

    std::filesystem::path dbFile_;
    std::unique_ptr<travo::server::EmbeddedServer> server_;
    int port_ = 0;
    std::string orgId_;
    std::string token_;
};

DemoServer& demo()
{
    static DemoServer server;
    return server;
}

void postLoop(benchmark::State& state, const nlohmann::json& body)
{
    httplib::Client client("127.0.0.1", demo().port());
    client.set_bearer_token_auth(demo().token());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    std::string text = body.dump();
    for (auto _ : state) {
        auto result = client.Post("/VelmoraServlet", text, "application/json");
        if (!result || result->status != 200)
            state.SkipWithError("post failed");
    }
}

nlohmann::json postBody(const char* className, const char* methodName,
                        const std::vector<std::pair<std::string, std::string>>& row)
{
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [name, value] : row)
        pairs.push_back(nlohmann::json::array({name, value}));
    return {{"className", className},
            {"methodName", methodName},
            {"params", nlohmann::json::array({pairs})}};
}

// An upsert of one rule: read, write, change log, commit.
void BM_OrgRuleUpsert(benchmark::State& state)
{
    postLoop(state, postBody("com.business.admin.RuleManager", "insertUpdateOrgRule",
                             {{"ORG_ID", demo().orgId()},
                              {"RULE_CODE", "BENCH"},
                              {"RULE_VALUE", "1"},
                              {"VALUE_TYPE", "B"},
                              {"LAST_OPERATE", "1"},
                              {"LAST_USER", "bench"}}));
}
BENCHMARK(BM_OrgRuleUpsert)->Unit(benchmark::kMicrosecond);

// One post of 200 rule rows: the per-row work (statements, change log) without 199 round trips.
void BM_OrgRuleUpsert200Rows(benchmark::State& state)
{
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < 200; ++i) {
        const std::vector<std::pair<std::string, std::string>> row = {
            {"ORG_ID", demo().orgId()},        {"RULE_CODE", "BENCH_" + std::to_string(i)},
            {"RULE_VALUE", "1"},               {"VALUE_TYPE", "B"},
            {"LAST_OPERATE", "1"},             {"LAST_USER", "bench"}};
        rows.push_back(postBody("", "", row)["params"][0]);
    }
    postLoop(state, {{"className", "com.business.admin.RuleManager"},
                     {"methodName", "insertUpdateOrgRule"},
                     {"params", rows}});
}
BENCHMARK(BM_OrgRuleUpsert200Rows)->Unit(benchmark::kMillisecond);

// A refused post: validation and a rolled-back savepoint, no write.
void BM_RefusedPost(benchmark::State& state)
{
    postLoop(state, postBody("com.business.rollback.BusDataRollBack", "DataRollBack",
                             {{"ORD_ITEM_ID", "none"}, {"ALL_FLAG", "1"}}));
}
BENCHMARK(BM_RefusedPost)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
