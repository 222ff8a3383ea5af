// Business posts from 8 concurrent clients to an in-process server over the demo platform,
// with the changed-field recording on (argument 1) and off (argument 0).
#include "bench/DemoPlatformBench.h"
#include "server/db/FieldChanges.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kClients = 8;

using travo::bench::postBody;

travo::bench::DemoPlatformServer& demo()
{
    static travo::bench::DemoPlatformServer server("changelog");
    return server;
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
