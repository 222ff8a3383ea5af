// SQLite and PostgreSQL side by side: the windows' heaviest statements through the query
// servlet over HTTP on the large seed (page 1 of 50 with its exact total), and business posts
// from 8 concurrent clients on the demo platform, without and with the changed fields. PostgreSQL
// comes from TRAVO_BENCH_PG_URI, else TRAVO_TEST_PG_URI (a server where the user may create
// databases; scripts/pg-cluster.sh starts one); without either the PostgreSQL runs are skipped.
#include "bench/LargeSeedBench.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/FieldChanges.h"
#include "server/db/Seed.h"
#include "server/http/EmbeddedServer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int kClients = 8;

std::string adminUri()
{
    for (const char* name : {"TRAVO_BENCH_PG_URI", "TRAVO_TEST_PG_URI"}) {
        const char* uri = std::getenv(name);
        if (uri && *uri)
            return uri;
    }
    return {};
}

// The URI of a database beside the admin one; created when missing, or made anew.
std::string databaseUri(const std::string& name, bool anew = false)
{
    const std::string admin = adminUri();
    PGconn* conn = PQconnectdb(admin.c_str());
    if (anew)
        PQclear(PQexec(conn, ("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str()));
    PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str())); // fails when it exists
    PQfinish(conn);
    return admin.substr(0, admin.rfind('/') + 1) + name;
}

// A server started once per backend and database.
struct Backend {
    std::unique_ptr<travo::server::EmbeddedServer> server;
    std::string token;
};

Backend start(const std::string& db, const std::string& seed)
{
    travo::server::EmbeddedServer::Options options;
    options.dbFile = db;
    options.seed = seed;
    options.statementTimeout = std::chrono::seconds(120);
    Backend backend{std::make_unique<travo::server::EmbeddedServer>(options), {}};
    backend.server->start();
    backend.token = backend.server->openSession({"1000", "admin", "系统管理员", "1000", "", ""});
    return backend;
}

// The large seed on PostgreSQL, generated into travo_bench_large on first use and kept.
Backend* postgresLarge()
{
    static std::unique_ptr<Backend> backend = []() -> std::unique_ptr<Backend> {
        if (adminUri().empty())
            return nullptr;
        const std::string uri = databaseUri("travo_bench_large");
        {
            travo::db::Connection connection = travo::db::openWritable(uri);
            if (travo::db::isEmptyDatabase(connection)) {
                std::cerr << "generating the large seed on PostgreSQL ...\n";
                auto started = std::chrono::steady_clock::now();
                travo::db::seedDatabase(connection, "large");
                std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
                std::cerr << "large seed generated in " << took.count() << " s\n";
            }
        }
        return std::make_unique<Backend>(start(uri, "none"));
    }();
    return backend.get();
}

Backend* sqliteLarge()
{
    static Backend backend{nullptr, travo::bench::benchToken()};
    return &backend;
}

std::string urlOf(Backend* backend)
{
    return backend->server ? backend->server->url() : travo::bench::server().url();
}

void queryPage(benchmark::State& state, Backend* backend, const std::string& sql)
{
    if (!backend) {
        state.SkipWithError("no PostgreSQL server (TRAVO_BENCH_PG_URI or TRAVO_TEST_PG_URI)");
        return;
    }
    httplib::Client client(urlOf(backend));
    client.set_bearer_token_auth(backend->token);
    client.set_read_timeout(180);
    client.set_tcp_nodelay(true);
    const std::string body =
        nlohmann::json{{"sql", sql}, {"pageNum", 1}, {"pageSize", 50}, {"queryType", 2}}.dump();
    std::int64_t total = 0;
    for (auto _ : state) {
        auto reply = client.Post("/VelmoraSelectServlet", body, "application/json");
        if (!reply || reply->status != 200) {
            state.SkipWithError(reply ? reply->body.c_str() : "no answer");
            return;
        }
        total = nlohmann::json::parse(reply->body)["total"].get<std::int64_t>();
    }
    state.counters["total"] = static_cast<double>(total);
}

// The group window's member-add list, the group products "not maintained", the rollback
// window's week of orders and the quote window's prices (as bench_server runs them on SQLite).
const std::string kMemberCandidates =
    " SELECT '0' AS SELECTED, '0' AS BUYER_FLAG, '0' AS SALER_FLAG, '0' AS SENDER_FLAG,"
    " '0' AS ADMIN_FLAG, CAST('' AS CHAR(10)) AS ORG_TYPE_ID, CAST(' ' AS VARCHAR2(100)) AS"
    " REMARK, A.org_id, a.org_name FROM BAS_ORG A, (SELECT ORG_ID FROM UNI_ORG WHERE"
    " NVL(LAST_OPERATE, '0') <> 'D' AND Union_ID='1000') B WHERE A.ENABLE_FLAG= '1' AND"
    " B.ORG_ID IS NULL AND A.ORG_ID=B.ORG_ID(+) ORDER BY A.ORG_NAME ";
const std::string kProductsOutside =
    " SELECT '0' AS SELECTED,A.* FROM BAS_PRODUCT A, (SELECT A.PRODUCT_ID FROM UNI_PRODUCT A"
    " WHERE A.UNION_ID='1000' AND nvl(A.LAST_OPERATE,'null') <> 'D') B WHERE"
    " NVL(A.LAST_OPERATE,'NULL')<>'D' AND A.PRODUCT_ID=B.PRODUCT_ID(+) AND A.ENABLE_FLAG='1'"
    " AND B.PRODUCT_ID IS NULL ";
const std::string kRollbackOrders =
    " SELECT A.ORD_ID, A.ORD_CODE, A.ORD_DATE, A.ORD_TYPE, A.ORD_STATE, A.ITEM_COUNT,"
    " A.ITEM_MONEY, B.ORD_ITEM_ID, B.HIT_PRICE, B.ORD_QTY, D.ORG_NAME AS BUY_NAME,"
    " E.ORG_NAME AS SEND_NAME, F.PRODUCT_NAME, F.FULL_SPEC, F.FACTORY_NAME"
    " FROM TRA_ORDER A, TRA_ORDER_ITEM B, BAS_ORG D, BAS_ORG E, BAS_PRODUCT F"
    " WHERE A.ORD_ID = B.ORD_ID AND A.BUY_ORGID = D.ORG_ID AND A.SEND_ORGID = E.ORG_ID"
    " AND B.PRODUCT_ID = F.PRODUCT_ID AND A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D'"
    " AND A.ORD_DATE between to_date('2026-03-01 00:00:00','yyyy-mm-dd HH24:MI:SS') and"
    " to_date('2026-03-07 23:59:59','yyyy-mm-dd HH24:MI:SS') ORDER BY D.ORG_NAME, A.ORD_CODE ";
const std::string kQuotePrices =
    " SELECT A.PRODUCT_SERIAL, A.PRODUCT_NAME, a.product_id as ProductID, A.TRADE_NAME,"
    " A.FULL_SPEC, '0' as SELECTED, C.* FROM BAS_PRODUCT A, UNI_PRODUCT B, (select * from"
    " PRC_UNI_PRICE_PRODUCT where SALE_ORGID = '1001' and UNION_ID = '1005' and LAST_OPERATE"
    " <> 'D' ) C WHERE A.PRODUCT_ID = B.PRODUCT_ID and b.product_id = c.product_id(+) AND"
    " A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D' AND B.UNION_ID = '1005'"
    " order by A.PRODUCT_NAME ";

#define TRAVO_BOTH_BACKENDS(Name, Sql)                                                             \
    void BM_##Name##_Sqlite(benchmark::State& state) { queryPage(state, sqliteLarge(), Sql); }     \
    void BM_##Name##_Postgres(benchmark::State& state) { queryPage(state, postgresLarge(), Sql); } \
    BENCHMARK(BM_##Name##_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();                   \
    BENCHMARK(BM_##Name##_Postgres)->Unit(benchmark::kMillisecond)->UseRealTime()

TRAVO_BOTH_BACKENDS(MemberCandidates, kMemberCandidates);
TRAVO_BOTH_BACKENDS(ProductsOutsideGroup, kProductsOutside);
TRAVO_BOTH_BACKENDS(RollbackOrders, kRollbackOrders);
TRAVO_BOTH_BACKENDS(QuotePrices, kQuotePrices);

// The demo platform on each backend for the posts: a fresh file, a fresh database.
Backend* demoOn(bool postgres)
{
    // The benchmark's eight threads all ask at once.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    static std::unique_ptr<Backend> sqlite, pg;
    std::unique_ptr<Backend>& backend = postgres ? pg : sqlite;
    if (!backend) {
        if (postgres && adminUri().empty())
            return nullptr;
        const std::string db =
            postgres ? databaseUri("travo_bench_posts", true)
                     : (std::filesystem::temp_directory_path()
                        / ("travo-bench-pg-posts-" + std::to_string(::getpid()) + ".db"))
                           .string();
        backend = std::make_unique<Backend>(start(db, "demo"));
    }
    return backend.get();
}

// One rule value updated per post, two values in turn so that every post changes its row.
void postLoop(benchmark::State& state, bool postgres)
{
    // Argument 1: the changed fields are recorded as well (argument 0: the log rows alone).
    travo::db::setFieldRecordingEnabled(state.range(0) != 0);
    Backend* backend = demoOn(postgres);
    if (!backend) {
        state.SkipWithError("no PostgreSQL server (TRAVO_BENCH_PG_URI or TRAVO_TEST_PG_URI)");
        return;
    }
    httplib::Client client(backend->server->url());
    client.set_bearer_token_auth(backend->token);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const std::string org = std::to_string(1000 + state.thread_index());
    std::string bodies[2];
    for (int i = 0; i < 2; ++i) {
        nlohmann::json row = nlohmann::json::array(
            {nlohmann::json::array({"ORG_ID", org}), nlohmann::json::array({"RULE_CODE", "BENCH"}),
             nlohmann::json::array({"RULE_NAME", "bench"}),
             nlohmann::json::array({"RULE_VALUE", i == 0 ? "1" : "0"}),
             nlohmann::json::array({"VALUE_TYPE", "B"}),
             nlohmann::json::array({"ENABLE_FLAG", "1"}),
             nlohmann::json::array({"LAST_OPERATE", "1"}),
             nlohmann::json::array({"LAST_USER", "系统管理员"})});
        bodies[i] = nlohmann::json{{"className", "com.business.admin.RuleManager"},
                                   {"methodName", "insertUpdateOrgRule"},
                                   {"params", nlohmann::json::array({row})}}
                        .dump();
    }
    std::size_t turn = 0;
    for (auto _ : state) {
        auto reply = client.Post("/VelmoraServlet", bodies[turn++ % 2], "application/json");
        if (!reply || reply->status != 200) {
            state.SkipWithError(reply ? reply->body.c_str() : "no answer");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RulePosts_Sqlite(benchmark::State& state) { postLoop(state, false); }
void BM_RulePosts_Postgres(benchmark::State& state) { postLoop(state, true); }
BENCHMARK(BM_RulePosts_Sqlite)
    ->Arg(0)
    ->Arg(1)
    ->Threads(kClients)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RulePosts_Postgres)
    ->Arg(0)
    ->Arg(1)
    ->Threads(kClients)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
