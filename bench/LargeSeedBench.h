#pragma once

// The large seed for benchmarks: one cached database file, the query servlet over HTTP on it,
// and SQLite running a hand-written query of the same rows, so that each figure has a
// reference measured in the same run.
#include <benchmark/benchmark.h>

#include <string>

namespace travo::server {
class EmbeddedServer;
}

namespace travo::bench {

// The large database, generated on first use. TRAVO_BENCH_DB names another file to use.
const std::string& largeDatabase();

// An embedded server over largeDatabase(), started once.
travo::server::EmbeddedServer& server();

// A session on server() for the benchmarks' HTTP clients (Authorization: Bearer ...).
const std::string& benchToken();

// Page 1 of 50 with its exact total through the query servlet; "total" is reported.
void runOverHttp(benchmark::State& state, const std::string& sql);

// The same rows straight from SQLite: a count statement and a page statement.
void runOnSqlite(benchmark::State& state, const std::string& countSql, const std::string& pageSql);

} // namespace travo::bench
