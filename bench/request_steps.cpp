// Where a small list's fixed cost per request goes, step by step on the large seed: the HTTP
// round trip with and without a session, translating the statement (with the catalog reads)
// and fetching it from the translation cache, the count statement, the page's rows into the
// answer's JSON, and the whole request; beside the hand-written SQLite query of the same rows.
// The same for a record with few changes, whose first page holds them all. On PostgreSQL
// (TRAVO_BENCH_PG_DB names a database holding the large seed; skipped without) the round trip
// of the smallest statement and both whole requests beside their hand-written queries.
#include "bench/LargeSeedBench.h"
#include "server/auth/SessionStore.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/EmbeddedServer.h"
#include "server/query/AnswerWriter.h"
#include "server/query/QueryServlet.h"
#include "server/query/ReadOnlyConnection.h"
#include "server/query/ResultReader.h"
#include "server/query/SchemaCatalog.h"
#include "server/sql/TranslationCache.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace travo::bench;
using travo::query::ReadOnlyConnection;

// The announcement window's change-log viewer: one record's newest page of 5,000 changes.
const std::string kLog = " SELECT * FROM SYS_UPDATE_LOG  WHERE TABLE_NAME='SYS_AFFICHE'"
                         " AND KEY_ID1 = '70000000' ORDER BY OPTION_DATE DESC";
const std::string kLogWhere =
    " FROM SYS_UPDATE_LOG WHERE TABLE_NAME = 'SYS_AFFICHE' AND KEY_ID1 = '70000000'";

// A record whose five changes all fit the first page.
const std::string kSmallLog = " SELECT * FROM SYS_UPDATE_LOG  WHERE TABLE_NAME='SYS_AFFICHE'"
                              " AND KEY_ID1 = '70000276' ORDER BY OPTION_DATE DESC";
const std::string kSmallLogWhere =
    " FROM SYS_UPDATE_LOG WHERE TABLE_NAME = 'SYS_AFFICHE' AND KEY_ID1 = '70000276'";

std::string requestBody(const std::string& sql)
{
    return nlohmann::json{{"sql", sql}, {"pageNum", 1}, {"pageSize", 50}, {"queryType", 2}}.dump();
}

void postRepeatedly(benchmark::State& state, travo::server::EmbeddedServer& to,
                    const std::string& token, const std::string& body)
{
    httplib::Client client(to.url());
    if (!token.empty())
        client.set_bearer_token_auth(token);
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true); // as the workbench keeps its connection
    for (auto _ : state) {
        auto reply = client.Post("/VelmoraSelectServlet", body, "application/json");
        if (!reply || (!token.empty() && reply->status != 200)) {
            state.SkipWithError(reply ? reply->body.c_str() : "no answer");
            return;
        }
        benchmark::DoNotOptimize(reply->body.size());
    }
}

// HTTP alone: refused at once for want of a session.
void BM_Step1_HttpNoSession(benchmark::State& state)
{
    postRepeatedly(state, server(), "", requestBody(kLog));
}
BENCHMARK(BM_Step1_HttpNoSession)->Unit(benchmark::kMicrosecond)->UseRealTime();

// HTTP, the session and the smallest statement.
void BM_Step2_HttpDual(benchmark::State& state)
{
    postRepeatedly(state, server(), benchToken(), requestBody("SELECT 1 FROM DUAL"));
}
BENCHMARK(BM_Step2_HttpDual)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Step3_Translate(benchmark::State& state)
{
    ReadOnlyConnection connection(largeDatabase());
    travo::query::SchemaCatalog catalog(connection);
    for (auto _ : state)
        benchmark::DoNotOptimize(travo::sql::translateToSqlite(kLog, catalog, true));
}
BENCHMARK(BM_Step3_Translate)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Step4_TranslateCached(benchmark::State& state)
{
    ReadOnlyConnection connection(largeDatabase());
    travo::query::SchemaCatalog catalog(connection);
    travo::sql::TranslationCache cache;
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.get(
            kLog, true, [&] { return travo::sql::translateToSqlite(kLog, catalog, true); }));
}
BENCHMARK(BM_Step4_TranslateCached)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Preparing the count and the page statement (SQLite plans them here), without stepping.
void BM_Step5_PrepareBoth(benchmark::State& state)
{
    ReadOnlyConnection connection(largeDatabase());
    travo::query::SchemaCatalog catalog(connection);
    const travo::sql::Translation translation = travo::sql::translateToSqlite(kLog, catalog, true);
    for (auto _ : state) {
        travo::db::Statement count(connection.connection(), translation.countSql);
        travo::db::Statement page(connection.connection(), translation.sql + " LIMIT 50");
        benchmark::DoNotOptimize(page.columnCount());
    }
}
BENCHMARK(BM_Step5_PrepareBoth)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Step5_Count(benchmark::State& state)
{
    ReadOnlyConnection connection(largeDatabase());
    travo::query::SchemaCatalog catalog(connection);
    const std::string countSql = travo::sql::translateToSqlite(kLog, catalog, true).countSql;
    for (auto _ : state) {
        travo::db::Statement count(connection.connection(), countSql);
        count.step();
        benchmark::DoNotOptimize(count.integer(0));
    }
}
BENCHMARK(BM_Step5_Count)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The page's 50 rows stepped and written as the answer's JSON text.
void BM_Step6_PageIntoJson(benchmark::State& state)
{
    ReadOnlyConnection connection(largeDatabase());
    travo::query::SchemaCatalog catalog(connection);
    const travo::sql::Translation translation = travo::sql::translateToSqlite(kLog, catalog, true);
    for (auto _ : state) {
        travo::db::Statement page(connection.connection(), translation.sql + " LIMIT 50");
        travo::query::ResultReader reader(page, translation.columnLabels, 100000, [] {});
        travo::query::AnswerWriter writer(64 << 20);
        reader.read(writer, 50);
        benchmark::DoNotOptimize(writer.finish(reader.columns(), 5020, reader.numbersAsText()));
    }
}
BENCHMARK(BM_Step6_PageIntoJson)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole request, and the same rows hand-written straight from SQLite.
void BM_Step7_WholeRequest(benchmark::State& state)
{
    postRepeatedly(state, server(), benchToken(), requestBody(kLog));
}
BENCHMARK(BM_Step7_WholeRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Step7_HandWritten(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kLogWhere,
                "SELECT *" + kLogWhere + " ORDER BY OPTION_DATE DESC NULLS FIRST LIMIT 50");
}
BENCHMARK(BM_Step7_HandWritten)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A small list: its first page holds every row.
void BM_Step8_SmallRequest(benchmark::State& state)
{
    postRepeatedly(state, server(), benchToken(), requestBody(kSmallLog));
}
BENCHMARK(BM_Step8_SmallRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Step8_SmallHandWritten(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kSmallLogWhere,
                "SELECT *" + kSmallLogWhere + " ORDER BY OPTION_DATE DESC NULLS FIRST LIMIT 50");
}
BENCHMARK(BM_Step8_SmallHandWritten)->Unit(benchmark::kMicrosecond)->UseRealTime();

// PostgreSQL: a server and a reading connection on the database TRAVO_BENCH_PG_DB names.
struct PostgresSide {
    std::unique_ptr<travo::server::EmbeddedServer> server;
    std::string token;
    std::unique_ptr<travo::db::Connection> reader;
};

PostgresSide* postgres()
{
    static std::unique_ptr<PostgresSide> side = []() -> std::unique_ptr<PostgresSide> {
        const char* db = std::getenv("TRAVO_BENCH_PG_DB");
        if (!db || !*db)
            return nullptr;
        auto made = std::make_unique<PostgresSide>();
        travo::server::EmbeddedServer::Options options;
        options.dbFile = db;
        options.seed = "none";
        options.statementTimeout = std::chrono::seconds(60);
        made->server = std::make_unique<travo::server::EmbeddedServer>(options);
        made->server->start();
        made->token = made->server->openSession({"1000", "admin", "系统管理员", "1000", "", ""});
        made->reader = std::make_unique<travo::db::Connection>(travo::db::openReadOnly(db));
        return made;
    }();
    return side.get();
}

void postToPostgres(benchmark::State& state, const std::string& sql)
{
    if (PostgresSide* side = postgres())
        postRepeatedly(state, *side->server, side->token, requestBody(sql));
    else
        state.SkipWithError("TRAVO_BENCH_PG_DB is not set");
}

void handWrittenOnPostgres(benchmark::State& state, const std::string& where)
{
    PostgresSide* side = postgres();
    if (!side) {
        state.SkipWithError("TRAVO_BENCH_PG_DB is not set");
        return;
    }
    const std::string pageSql = "SELECT *" + where + " ORDER BY OPTION_DATE DESC LIMIT 50";
    for (auto _ : state) {
        travo::db::Statement count(*side->reader, "SELECT COUNT(*)" + where);
        count.step();
        benchmark::DoNotOptimize(count.integer(0));
        travo::db::Statement page(*side->reader, pageSql);
        while (page.step()) {
            for (int c = 0; c < page.columnCount(); ++c)
                benchmark::DoNotOptimize(page.text(c));
        }
    }
}

void BM_Pg_Step2_HttpDual(benchmark::State& state) { postToPostgres(state, "SELECT 1 FROM DUAL"); }
BENCHMARK(BM_Pg_Step2_HttpDual)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A call's one session lookup, bound to an account as a signed-in session is.
void BM_Pg_Step3_SessionLookup(benchmark::State& state)
{
    const char* db = std::getenv("TRAVO_BENCH_PG_DB");
    if (!db || !*db || !postgres()) {
        state.SkipWithError("TRAVO_BENCH_PG_DB is not set");
        return;
    }
    auto sessions = travo::auth::makeSessionStore(db, std::chrono::minutes(30));
    const std::string token =
        sessions->open({"1000", "admin", "系统管理员", "1000", "", ""}, "credential");
    for (auto _ : state)
        benchmark::DoNotOptimize(sessions->find(token));
    sessions->close(token);
}
BENCHMARK(BM_Pg_Step3_SessionLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The small list's answer from the query servlet itself, without HTTP or a session.
void BM_Pg_Step8_SmallServlet(benchmark::State& state)
{
    const char* db = std::getenv("TRAVO_BENCH_PG_DB");
    if (!db || !*db || !postgres()) {
        state.SkipWithError("TRAVO_BENCH_PG_DB is not set");
        return;
    }
    travo::query::QueryServlet servlet(db, travo::query::QueryLimits{});
    travo::query::QueryRequest request;
    request.sql = kSmallLog;
    request.pageNum = 1;
    request.pageSize = 50;
    for (auto _ : state)
        benchmark::DoNotOptimize(servlet.run(request));
}
BENCHMARK(BM_Pg_Step8_SmallServlet)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Pg_Step7_WholeRequest(benchmark::State& state) { postToPostgres(state, kLog); }
BENCHMARK(BM_Pg_Step7_WholeRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Pg_Step7_HandWritten(benchmark::State& state) { handWrittenOnPostgres(state, kLogWhere); }
BENCHMARK(BM_Pg_Step7_HandWritten)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Pg_Step8_SmallRequest(benchmark::State& state) { postToPostgres(state, kSmallLog); }
BENCHMARK(BM_Pg_Step8_SmallRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Pg_Step8_SmallHandWritten(benchmark::State& state)
{
    handWrittenOnPostgres(state, kSmallLogWhere);
}
BENCHMARK(BM_Pg_Step8_SmallHandWritten)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
