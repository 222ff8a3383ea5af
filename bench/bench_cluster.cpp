// Several travo-server instances over one PostgreSQL primary with a hot standby, each figure
// a ratio against a reference run in the same program:
// - one heavy statement through the query servlet, 4 clients per server, on 1, 2 and 4
//   servers reading the primary, and reading the standby, and the 16 clients on one server;
//   "vs_one_server" against one server with its 4 clients reading the primary;
// - one page of a short list from 16, 24 and 32 clients on one server, "vs_16_clients";
// - business posts from 1, 8 and 32 clients on one server, with the writer pool and with one
//   writing connection; "vs_one_writer" against one writer at the same clients,
//   "vs_one_client" against one client on the same writers; and the pool's posts without
//   the changed-field recording, "vs_recording" against the recorded posts.
#include "server/db/FieldChanges.h"
#include "server/http/EmbeddedServer.h"
#include "tests/server/cluster/StandbyCluster.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClientsPerServer = 4;
const travo::auth::Operator kOperator{"1000", "admin", "系统管理员", "1000", "", ""};

// The primary and its standby: the pair TRAVO_TEST_PG_URI and TRAVO_TEST_PG_STANDBY_URI
// name (seeded with the demo when new), else the tests' throw-away pair.
struct Cluster {
    Cluster()
    {
        const char* primary = std::getenv("TRAVO_TEST_PG_URI");
        const char* standby = std::getenv("TRAVO_TEST_PG_STANDBY_URI");
        if (primary && standby && *primary && *standby) {
            primaryUri = primary;
            standbyUri = standby;
            travo::server::EmbeddedServer::Options options;
            options.dbFile = primaryUri;
            travo::server::EmbeddedServer seeding(options);
            seeding.start();
        } else if (travo::test::StandbyCluster* started = travo::test::StandbyCluster::shared()) {
            primaryUri = started->primaryUri();
            standbyUri = started->standbyUri();
        }
    }
    std::string primaryUri, standbyUri;
};

Cluster& cluster()
{
    static Cluster started;
    return started;
}

struct Server {
    std::unique_ptr<travo::server::EmbeddedServer> server;
};

Server startServer(bool readStandby, std::size_t writers)
{
    travo::server::EmbeddedServer::Options options;
    options.dbFile = cluster().primaryUri;
    options.seed = "none";
    options.statementTimeout = std::chrono::seconds(120);
    options.writerConnections = writers;
    if (readStandby)
        options.readDbs = {cluster().standbyUri};
    Server started{std::make_unique<travo::server::EmbeddedServer>(options)};
    started.server->start();
    return started;
}

// The servers of one set-up, started when first asked for and kept for the run.
std::vector<Server>& servers(int count, bool readStandby, std::size_t writers)
{
    static std::mutex mutex;
    static std::map<std::tuple<int, bool, std::size_t>, std::vector<Server>> sets;
    std::lock_guard lock(mutex);
    std::vector<Server>& set = sets[{count, readStandby, writers}];
    while (static_cast<int>(set.size()) < count)
        set.push_back(startServer(readStandby, writers));
    return set;
}

// Throughput of whole runs, measured by the first thread from its first timed request (the
// threads have all met by then), so that later runs can be put against earlier ones.
struct Throughput {
    void startOnce(benchmark::State& state)
    {
        if (state.thread_index() == 0 && !running) {
            started = Clock::now();
            running = true;
        }
    }
    double finish(benchmark::State& state)
    {
        const std::chrono::duration<double> took = Clock::now() - started;
        return double(state.iterations()) * state.threads() / took.count();
    }
    Clock::time_point started;
    bool running = false;
};

// One request of each client before the clock runs: the connections a server opens for a
// client's first request (a reader or a writer and its session's stage) are no part of the
// rate. False when it fails, after skipping the benchmark with the server's answer.
template <typename Send> bool warmUp(benchmark::State& state, Send send)
{
    auto reply = send();
    if (reply && reply->status == 200)
        return true;
    state.SkipWithError(reply ? reply->body.c_str() : "no answer");
    return false;
}

std::map<std::string, double>& rates()
{
    static std::map<std::string, double> measured;
    return measured;
}

void report(benchmark::State& state, const std::string& name, double rate,
            const std::map<std::string, std::string>& references)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    rates()[name] = rate;
    state.counters["per_second"] = rate; // all clients together
    for (const auto& [counter, reference] : references) {
        auto known = rates().find(reference);
        if (known != rates().end())
            state.counters[counter] = rate / known->second;
    }
}

// Each client an operator's workbench of its own, with its own session (the listener bounds
// what one session runs at once).
httplib::Client clientOf(const Server& server)
{
    httplib::Client client(server.server->url());
    client.set_bearer_token_auth(server.server->openSession(kOperator));
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(180);
    return client;
}

// Every product against every organisation, counted and its first page sorted: a statement
// the database works at for a while, whose answer is small.
const std::string kHeavyStatement =
    "SELECT A.PRODUCT_NAME, B.ORG_NAME FROM BAS_PRODUCT A, BAS_ORG B"
    " WHERE A.PRODUCT_NAME <> B.ORG_NAME ORDER BY A.PRODUCT_NAME, B.ORG_NAME";

void heavyQueries(benchmark::State& state, bool readStandby, int count)
{
    if (cluster().primaryUri.empty()) {
        state.SkipWithError("no PostgreSQL server to start (install postgresql)");
        return;
    }
    std::vector<Server>& set = servers(count, readStandby, 1);
    httplib::Client client = clientOf(set[std::size_t(state.thread_index()) % set.size()]);
    const std::string body = nlohmann::json{
        {"sql", kHeavyStatement},
        {"pageNum", 1},
        {"pageSize", 50},
        {"queryType", 2}}.dump();
    const auto query = [&] {
        return client.Post("/VelmoraSelectServlet", body, "application/json");
    };
    if (!warmUp(state, query))
        return;
    Throughput throughput;
    for (auto _ : state) {
        throughput.startOnce(state);
        auto reply = query();
        if (!reply || reply->status != 200) {
            state.SkipWithError(reply ? reply->body.c_str() : "no answer");
            return;
        }
    }
    if (state.thread_index() == 0)
        report(state,
               "query/" + std::to_string(count) + (readStandby ? "/standby/" : "/primary/")
                   + std::to_string(state.threads()),
               throughput.finish(state),
               {{"vs_one_server", "query/1/primary/" + std::to_string(kClientsPerServer)}});
}

#define TRAVO_HEAVY_QUERIES(Name, Standby, Servers, Clients)                                       \
    BENCHMARK_CAPTURE(heavyQueries, Name, Standby, Servers)                                        \
        ->Threads(Clients)                                                                         \
        ->UseRealTime()                                                                            \
        ->MinTime(2.0)                                                                             \
        ->Unit(benchmark::kMillisecond)

TRAVO_HEAVY_QUERIES(primary_1_server, false, 1, kClientsPerServer);
TRAVO_HEAVY_QUERIES(primary_2_servers, false, 2, 2 * kClientsPerServer);
TRAVO_HEAVY_QUERIES(primary_4_servers, false, 4, 4 * kClientsPerServer);
TRAVO_HEAVY_QUERIES(standby_1_server, true, 1, kClientsPerServer);
TRAVO_HEAVY_QUERIES(standby_2_servers, true, 2, 2 * kClientsPerServer);
TRAVO_HEAVY_QUERIES(standby_4_servers, true, 4, 4 * kClientsPerServer);
// The clients of four servers on one: what the servers add beyond the clients' concurrency.
TRAVO_HEAVY_QUERIES(primary_1_server_16_clients, false, 1, 4 * kClientsPerServer);

// One page of a short list, from more clients than one server's idle readers were once capped
// at: whether a server keeps up the readers its requests run on at once, or opens and closes
// them. "vs_16_clients" against 16 clients on the same server.
void lightQueries(benchmark::State& state)
{
    if (cluster().primaryUri.empty()) {
        state.SkipWithError("no PostgreSQL server to start (install postgresql)");
        return;
    }
    httplib::Client client = clientOf(servers(1, false, 1).front());
    const std::string body = nlohmann::json{
        {"sql", "SELECT UNION_ID, UNION_NAME FROM UNI_UNION"},
        {"pageNum", 1},
        {"pageSize", 10}}.dump();
    const auto query = [&] {
        return client.Post("/VelmoraSelectServlet", body, "application/json");
    };
    if (!warmUp(state, query))
        return;
    Throughput throughput;
    for (auto _ : state) {
        throughput.startOnce(state);
        auto reply = query();
        if (!reply || reply->status != 200) {
            state.SkipWithError(reply ? reply->body.c_str() : "no answer");
            return;
        }
    }
    if (state.thread_index() == 0)
        report(state, "light/" + std::to_string(state.threads()), throughput.finish(state),
               {{"vs_16_clients", "light/16"}});
}
BENCHMARK(lightQueries)->Threads(16)->Threads(24)->Threads(32)->UseRealTime()->MinTime(2.0);

// A new announcement per post: each post takes an id and writes its change-log row.
std::string announcementPost(int client, std::int64_t index)
{
    const nlohmann::json row = nlohmann::json::array(
        {{"ID", ""},
         {"START_DATE", "2026-12-18"},
         {"AFFICHE_TITLE", "压测" + std::to_string(client) + "-" + std::to_string(index)},
         {"UNION_ID", "1000"},
         {"LAST_USER_ID", kOperator.userId},
         {"LAST_USER", kOperator.userName}});
    return nlohmann::json{{"className", "com.notic.NoticManager"},
                          {"methodName", "insertUpdateNotic"},
                          {"params", nlohmann::json::array({row})}}
        .dump();
}

void posts(benchmark::State& state, std::size_t writers, bool recordFields = true)
{
    if (cluster().primaryUri.empty()) {
        state.SkipWithError("no PostgreSQL server to start (install postgresql)");
        return;
    }
    Server& server = servers(1, false, writers).front();
    httplib::Client client = clientOf(server);
    // Process-wide; every thread sets the same value before the timed loop starts.
    travo::db::setFieldRecordingEnabled(recordFields);
    std::int64_t index = 0;
    const auto post = [&] {
        return client.Post("/VelmoraServlet", announcementPost(state.thread_index(), index++),
                           "application/json");
    };
    if (!warmUp(state, post))
        return;
    Throughput throughput;
    for (auto _ : state) {
        throughput.startOnce(state);
        auto reply = post();
        if (!reply || reply->status != 200) {
            state.SkipWithError(reply ? reply->body.c_str() : "no answer");
            return;
        }
    }
    if (state.thread_index() != 0)
        return;
    travo::db::setFieldRecordingEnabled(true);
    const std::string pool = writers == 1 ? "one" : "pool";
    const std::string clients = std::to_string(state.threads());
    if (!recordFields) {
        report(state, "posts/pool-unrecorded/" + clients, throughput.finish(state),
               {{"vs_one_client", "posts/pool-unrecorded/1"},
                {"vs_recording", "posts/pool/" + clients}});
        return;
    }
    report(state, "posts/" + pool + "/" + clients, throughput.finish(state),
           {{"vs_one_writer", "posts/one/" + clients}, {"vs_one_client", "posts/" + pool + "/1"}});
}

void BM_Posts_OneWriter(benchmark::State& state) { posts(state, 1); }
void BM_Posts_WriterPool(benchmark::State& state)
{
    posts(state, travo::db::defaultWriterConnections());
}
BENCHMARK(BM_Posts_OneWriter)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();
BENCHMARK(BM_Posts_WriterPool)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();
// The same posts without the changed fields: what the recording costs as clients grow.
void BM_Posts_WriterPoolUnrecorded(benchmark::State& state)
{
    posts(state, travo::db::defaultWriterConnections(), false);
}
BENCHMARK(BM_Posts_WriterPoolUnrecorded)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
