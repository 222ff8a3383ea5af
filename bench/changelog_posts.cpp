// Business posts from 8 concurrent clients to an in-process server over the demo platform,
// with the changed-field recording on (argument 1) and off (argument 0).
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/FieldChanges.h"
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

constexpr int kClients = 8;

class DemoServer {
public:
    DemoServer()
        : dbFile_(std::filesystem::temp_directory_path()
                  / ("travo-bench-changelog-" + std::to_string(::getpid()) + ".db"))
    {
        std::filesystem::remove(dbFile_);
        travo::server::EmbeddedServer::Options options;
        options.dbFile = dbFile_.string();
        server_ = std::make_unique<travo::server::EmbeddedServer>(options);
        port_ = server_->start();
        travo::db::Connection db = travo::db::openReadOnly(dbFile_.string());
        travo::db::Statement query(db, "SELECT ORG_ID FROM BAS_ORG WHERE LAST_OPERATE <> 'D'"
                                       " ORDER BY ORG_ID LIMIT 9");
        while (query.step())
            orgIds_.push_back(query.text(0));
        token_ = server_->openSession({"bench", "bench", "bench", orgId(0), "", ""});
    }
    ~DemoServer()
    {
        server_.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(dbFile_.string() + suffix);
    }

    int port() const { return port_; }
    const std::string& token() const { return token_; }
    // Organisation i of the first nine (wrapping).
    const std::string& orgId(std::size_t i) const { return orgIds_.at(i % orgIds_.size()); }

private:
    std::filesystem::path dbFile_;
    std::unique_ptr<travo::server::EmbeddedServer> server_;
    int port_ = 0;
    std::vector<std::string> orgIds_;
    std::string token_;
};

DemoServer& demo()
{
    static DemoServer server;
    return server;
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

// Each client alternates between two bodies, so that every post really changes its row.
void postLoop(benchmark::State& state, const nlohmann::json& first, const nlohmann::json& second)
{
    travo::db::setFieldRecordingEnabled(state.range(0) != 0);
    httplib::Client client("127.0.0.1", demo().port());
    client.set_bearer_token_auth(demo().token());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    const std::string bodies[] = {first.dump(), second.dump()};
    std::size_t turn = 0;
    for (auto _ : state) {
        auto result = client.Post("/VelmoraServlet", bodies[turn++ % 2], "application/json");
        if (!result || result->status != 200)
            state.SkipWithError("post failed");
    }
    state.SetItemsProcessed(state.iterations());
}

// An update of one rule value: one changed field per post.
void BM_OrgRuleUpdate(benchmark::State& state)
{
    const std::string org = demo().orgId(state.thread_index());
    auto body = [&](const char* value) {
        return postBody("com.business.admin.RuleManager", "insertUpdateOrgRule",
                        {{"ORG_ID", org},
                         {"RULE_CODE", "BENCH"},
                         {"RULE_NAME", "bench"},
                         {"RULE_VALUE", value},
                         {"VALUE_TYPE", "B"},
                         {"ENABLE_FLAG", "1"},
                         {"LAST_OPERATE", "1"},
                         {"LAST_USER", "bench"}});
    };
    postLoop(state, body("1"), body("0"));
}
BENCHMARK(BM_OrgRuleUpdate)
    ->Arg(0)
    ->Arg(1)
    ->Threads(kClients)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A stock setting revived and soft-deleted in turn: a soft delete lists every old value.
void BM_StockSettingReviveAndDelete(benchmark::State& state)
{
    const std::string owner = demo().orgId(0);
    const std::string viewer = demo().orgId(state.thread_index() + 1);
    auto body = [&](const char* operate) {
        return postBody("com.business.stock.StockManager", "stockOrgManager",
                        {{"OWNER_ORGID", owner},
                         {"LAST_OPERATE", operate},
                         {"ORG_ID", viewer},
                         {"LAST_USER", "bench"},
                         {"SHOW_QTY", "1"},
                         {"LOG_USER_ID", "bench"}});
    };
    postLoop(state, body("1"), body("D"));
}
BENCHMARK(BM_StockSettingReviveAndDelete)
    ->Arg(0)
    ->Arg(1)
    ->Threads(kClients)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
