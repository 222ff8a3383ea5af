// Round trips of business posts to an in-process server over the demo platform.
#include "bench/DemoPlatformBench.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

using travo::bench::paramRow;
using travo::bench::postBody;
using travo::bench::postRows;

travo::bench::DemoPlatformServer& demo()
{
    static travo::bench::DemoPlatformServer server("business");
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

// An upsert of one rule: read, write, change log, commit.
void BM_OrgRuleUpsert(benchmark::State& state)
{
    postLoop(state, postBody("com.business.admin.RuleManager", "insertUpdateOrgRule",
                             {{"ORG_ID", demo().orgId(0)},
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
            {"ORG_ID", demo().orgId(0)}, {"RULE_CODE", "BENCH_" + std::to_string(i)},
            {"RULE_VALUE", "1"},         {"VALUE_TYPE", "B"},
            {"LAST_OPERATE", "1"},       {"LAST_USER", "bench"}};
        rows.push_back(paramRow(row));
    }
    postLoop(state, postRows("com.business.admin.RuleManager", "insertUpdateOrgRule", rows));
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
