// The organisation rule window on the large seed: the organisation list's first page with its
// exact total and the rules of its first row, through the query servlet over HTTP beside
// SQLite running a hand-written query of the same rows on the same file.
#include "bench/LargeSeedBench.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/EmbeddedServer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using namespace travo::bench;

// The window's statements, as it sends them.
const std::string kOrgList =
    "SELECT * FROM BAS_ORG WHERE ENABLE_FLAG= '1' and last_operate <> 'D' ";
const std::string kOrgSearch =
    kOrgList
    + " AND ((UPPER(ORG_CODE) like '%安康%') or (UPPER(ORG_NAME) like '%安康%') or"
      " (UPPER(ORG_ABBR) like '%安康%') or (UPPER(ORG_NAME_PY) like '%安康%') or"
      " (UPPER(ORG_NAME_WB) like '%安康%'))";
std::string rulesSql(const std::string& orgId)
{
    return "SELECT * FROM UNI_ORG_RULE WHERE ORG_ID='" + orgId + "'";
}
std::string superiorSql(const std::string& orgId)
{
    return " SELECT A.PARENT_ORGID , B.ORG_NAME  FROM BAS_ORG_AFFILIATION A,        BAS_ORG B"
           "   WHERE A.ORG_ID='"
           + orgId
           + "'   AND A.PARENT_ORGID=B.ORG_ID   AND A.ENABLE_FLAG <> 'D'"
             "   AND B.LAST_OPERATE <> 'D'";
}

// The same rows written by hand for SQLite.
const std::string kOrgWhere = " FROM BAS_ORG WHERE ENABLE_FLAG = '1' AND LAST_OPERATE <> 'D'";
const std::string kOrgSearchWhere =
    kOrgWhere
    + " AND (UPPER(ORG_CODE) LIKE '%安康%' OR ORG_NAME LIKE '%安康%' OR ORG_ABBR LIKE '%安康%'"
      " OR UPPER(ORG_NAME_PY) LIKE '%安康%' OR UPPER(ORG_NAME_WB) LIKE '%安康%')";

// The first organisation the list shows, whose rules the window loads at once.
const std::string& firstOrg()
{
    static const std::string org = [] {
        travo::db::Connection connection = travo::db::openReadOnly(largeDatabase());
        travo::db::Statement first(connection, "SELECT ORG_ID" + kOrgWhere + " LIMIT 1");
        first.step();
        return first.text(0);
    }();
    return org;
}

void BM_OrgList_Http(benchmark::State& state) { runOverHttp(state, kOrgList); }
void BM_OrgList_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kOrgWhere, "SELECT *" + kOrgWhere + " LIMIT 50");
}
void BM_OrgSearch_Http(benchmark::State& state) { runOverHttp(state, kOrgSearch); }
void BM_OrgSearch_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kOrgSearchWhere,
                "SELECT *" + kOrgSearchWhere + " LIMIT 50");
}

// What one "查询" costs the operator: the page with its total, then the first row's rules.
void BM_QueryAndFirstRules_Http(benchmark::State& state)
{
    httplib::Client client(server().url());
    client.set_bearer_token_auth(benchToken());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true); // as the workbench keeps its connection
    client.set_read_timeout(120);
    const std::string page = nlohmann::json{
        {"sql", kOrgList},
        {"pageNum", 1},
        {"pageSize", 20},
        {"queryType", 2}}.dump();
    const std::string rules = nlohmann::json{
        {"sql", rulesSql(firstOrg())},
        {"pageNum", 0},
        {"pageSize", 0},
        {"queryType", 1}}.dump();
    std::int64_t ruleRows = 0;
    for (auto _ : state) {
        for (const std::string* body : {&page, &rules}) {
            auto reply = client.Post("/VelmoraSelectServlet", *body, "application/json");
            if (!reply || reply->status != 200) {
                state.SkipWithError(reply ? reply->body.c_str() : "no answer");
                return;
            }
            ruleRows = nlohmann::json::parse(reply->body)["total"].get<std::int64_t>();
        }
    }
    state.counters["rules"] = static_cast<double>(ruleRows);
}
void BM_QueryAndFirstRules_Sqlite(benchmark::State& state)
{
    travo::db::Connection connection = travo::db::openReadOnly(largeDatabase());
    const std::string statements[] = {
        "SELECT COUNT(*)" + kOrgWhere, "SELECT *" + kOrgWhere + " LIMIT 20",
        "SELECT * FROM UNI_ORG_RULE WHERE ORG_ID = '" + firstOrg() + "'"};
    for (auto _ : state) {
        for (const std::string& sql : statements) {
            travo::db::Statement statement(connection, sql);
            while (statement.step()) {
                for (int c = 0; c < statement.columnCount(); ++c)
                    benchmark::DoNotOptimize(statement.text(c));
            }
        }
    }
}

// The superior lookup of "..." for the first hospital, which the large tree places below a
// platform organisation.
const std::string kFirstHospital = "1003";
void BM_SuperiorLookup_Http(benchmark::State& state)
{
    runOverHttp(state, superiorSql(kFirstHospital));
}
void BM_SuperiorLookup_Sqlite(benchmark::State& state)
{
    const std::string from =
        " FROM BAS_ORG_AFFILIATION A JOIN BAS_ORG B ON A.PARENT_ORGID = B.ORG_ID"
        " WHERE A.ORG_ID = '"
        + kFirstHospital + "' AND A.ENABLE_FLAG <> 'D' AND B.LAST_OPERATE <> 'D'";
    runOnSqlite(state, "SELECT COUNT(*)" + from, "SELECT A.PARENT_ORGID, B.ORG_NAME" + from);
}

} // namespace

BENCHMARK(BM_OrgList_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrgList_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrgSearch_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrgSearch_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryAndFirstRules_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryAndFirstRules_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SuperiorLookup_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SuperiorLookup_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
