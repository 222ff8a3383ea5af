/*
 * Runs one query over the large SQLite file in two ways, through an embedded HTTP server and
 * directly on a read-only connection, and reports the row total of both. The file, the server and
 * the session token are function-local statics that build each other on demand: the token needs
 * the server, which needs the file. The first call may therefore take long, and both runners make
 * it before their timed loops.
 */
#include "bench/LargeSeedBench.h"

#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/Seed.h"
#include "server/http/EmbeddedServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace travo::bench {

// The large database, generated on first use and kept in the build folder.
const std::string& largeDatabase()
{
    static const std::string path = [] {
        const char* chosen = std::getenv("TRAVO_BENCH_DB");
        // An empty variable counts as unset. A file named by it that doesn't exist yet is
        // generated just like the default one.
        std::string file = chosen && *chosen ? chosen : TRAVO_BENCH_LARGE_DB;
        if (!std::filesystem::exists(file)) {
            std::cerr << "generating the large seed into " << file << " ...\n";
            auto started = std::chrono::steady_clock::now();
            std::string partial = file + ".partial";
            // Clears what an interrupted run left behind, so that seeding starts from an empty
            // file.
            std::filesystem::remove(partial);
            {
                // The inner block ends the connection before the rename below. Since the final
                // name appears only after seeding has finished, a half-filled file is never taken
                // for the cache.
                travo::db::Connection connection = travo::db::openWritable(partial);
                travo::db::seedDatabase(connection, "large");
            }
            std::filesystem::rename(partial, file);
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
            std::cerr << "large seed generated in " << took.count() << " s\n";
        }
        travo::db::openWritable(file); // a cache from an older schema is migrated first
        return file;
    }();
    return path;
}

travo::server::EmbeddedServer& server()
{
    static auto instance = [] {
        travo::server::EmbeddedServer::Options options;
        options.dbFile = largeDatabase();
        options.seed = "none";
        options.statementTimeout = std::chrono::seconds(60);
        auto embedded = std::make_unique<travo::server::EmbeddedServer>(options);
        embedded->start();
        return embedded;
    }();
    return *instance;
}

const std::string& benchToken()
{
    static const std::string token =
        server().openSession({"1000", "admin", "系统管理员", "1000", "", ""});
    return token;
}

void runOverHttp(benchmark::State& state, const std::string& sql)
{
    httplib::Client client(server().url());
    client.set_bearer_token_auth(benchToken());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true); // as the workbench keeps its connection
    client.set_read_timeout(120);
    nlohmann::json request = {{"sql", sql}, {"pageNum", 1}, {"pageSize", 50}, {"queryType", 2}};
    std::string body = request.dump();
    std::int64_t total = 0;
    for (auto _ : state) {
        auto reply = client.Post("/VelmoraSelectServlet", body, "application/json");
        // The reply is empty when no response came, so it is tested before its status is read.
        // SkipWithError does not leave the loop by itself, hence the return.
        if (!reply || reply->status != 200) {
            state.SkipWithError(reply ? reply->body.c_str() : "no answer");
            return;
        }
        // Parsing happens inside the timed loop, so the figure includes decoding the answer as
        // well as the round trip.
        total = nlohmann::json::parse(reply->body)["total"].get<std::int64_t>();
    }
    state.counters["total"] = static_cast<double>(total);
}

void runOnSqlite(benchmark::State& state, const std::string& countSql, const std::string& pageSql)
{
    travo::db::Connection connection = travo::db::openReadOnly(largeDatabase());
    std::int64_t total = 0;
    for (auto _ : state) {
        // Both statements are constructed anew in each iteration, so their preparation is part of
        // the measured time.
        travo::db::Statement count(connection, countSql);
        count.step();
        total = count.integer(0);
        travo::db::Statement page(connection, pageSql);
        int rows = 0;
        while (page.step()) {
            // Reads each column of each row as text, so that fetching the values is timed along
            // with stepping.
            for (int c = 0; c < page.columnCount(); ++c)
                benchmark::DoNotOptimize(page.text(c));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["total"] = static_cast<double>(total);
}

} // namespace travo::bench
