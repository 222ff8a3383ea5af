// The drug-store window on the large seed: one page of 50 hospitals and pharmacies with its
// exact total, then their drug stores and the stores' users with one IN-list statement each,
// through the query servlet over HTTP beside SQLite running hand-written queries of the same
// rows on the same file.
#include "bench/LargeSeedBench.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/EmbeddedServer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using namespace travo::bench;
using nlohmann::json;

// The window's statements, as it sends them.
const std::string kOrgPage =
    " SELECT ORG_ID AS BUY_ORGID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, ORG_KIND, ORG_ADDRESS"
    "    FROM BAS_ORG  WHERE (ORG_TYPE = '4' OR ORG_TYPE = '5')  AND LAST_OPERATE <> 'D' ";
// orgIds is pasted into the IN list as it stands, so it must already be quoted, as quotedList
// does. CATALOG_ID has to stay the first column, because the page benchmark takes the store keys
// from column 0.
std::string storesSql(const std::string& orgIds)
{
    return " SELECT CATALOG_ID, CATALOG_NAME, BUY_ORGID, LAST_USER, LAST_UPDATE     FROM "
           "TRA_BUY_CATALOG  WHERE BUY_ORGID IN ("
           + orgIds + ") AND LAST_OPERATE <> 'D' ";
}
std::string usersSql(const std::string& storeIds)
{
    return " SELECT ROWNUM AS KEY_ID,A.CATALOG_ID,A.USER_ID,A.BUY_ORGID,B.USER_CODE,B.USER_NAME,"
           "A.RELATION_FLAG    FROM TRA_USER_BUY_CATALOG A, USR_USER B   WHERE A.USER_ID = "
           "B.USER_ID     AND A.CATALOG_ID IN ("
           + storeIds + ")     AND A.LAST_OPERATE <> 'D' ";
}

// The same rows written by hand for SQLite.
const std::string kOrgWhere = " FROM BAS_ORG WHERE ORG_TYPE IN ('4', '5') AND LAST_OPERATE <> 'D'";
// With no ids the text becomes IN (), which SQLite accepts and which matches no row.
std::string storesByHand(const std::string& orgIds)
{
    return "SELECT CATALOG_ID, CATALOG_NAME, BUY_ORGID, LAST_USER, LAST_UPDATE FROM "
           "TRA_BUY_CATALOG WHERE BUY_ORGID IN ("
           + orgIds + ") AND LAST_OPERATE <> 'D'";
}
// ROW_NUMBER() OVER () takes the place of ROWNUM, so both versions return a running number and the
// same seven columns.
std::string usersByHand(const std::string& storeIds)
{
    return "SELECT ROW_NUMBER() OVER () AS KEY_ID, A.CATALOG_ID, A.USER_ID, A.BUY_ORGID, "
           "B.USER_CODE, B.USER_NAME, A.RELATION_FLAG FROM TRA_USER_BUY_CATALOG A JOIN USR_USER B"
           " ON A.USER_ID = B.USER_ID WHERE A.CATALOG_ID IN ("
           + storeIds + ") AND A.LAST_OPERATE <> 'D'";
}

// 'a','b' from the texts, quotes doubled, as the window builds its lists.
std::string quotedList(const std::vector<std::string>& keys)
{
    // The keys a and O'K give 'a','O''K'. An empty key still adds its two quotes, so out is
    // non-empty after the first key and the comma test holds. No keys give an empty string.
    std::string out;
    for (const std::string& key : keys) {
        if (!out.empty())
            out += ',';
        out += '\'';
        for (char c : key)
            out += c == '\'' ? std::string("''") : std::string(1, c);
        out += '\'';
    }
    return out;
}

// Figures of the latest page. Each iteration overwrites them, so they don't grow with the
// iteration count.
struct PageFigures {
    std::int64_t total = 0;
    std::size_t stores = 0;
    std::size_t users = 0;
};

// One statement through the query servlet; the answer, or null after reporting the failure.
json ask(httplib::Client& client, benchmark::State& state, const std::string& sql, int pageSize)
{
    // A pageSize of 50 asks for page 1; a pageSize of 0 also sends page number 0, which asks for
    // all rows.
    const std::string body = json{
        {"sql", sql},
        {"pageNum", pageSize ? 1 : 0},
        {"pageSize", pageSize},
        {"queryType", 2}}.dump();
    auto reply = client.Post("/VelmoraSelectServlet", body, "application/json");
    if (!reply || reply->status != 200) {
        state.SkipWithError(reply ? reply->body.c_str() : "no answer");
        // Becomes a JSON null, which the caller tests with is_null() before it reads "rows" or
        // "total".
        return nullptr;
    }
    return json::parse(reply->body);
}

// Rows are arrays, so a column is found by its position in the SELECT list. Values that aren't
// strings are turned into their JSON text: the number 42 becomes 42, ready for quoting.
std::vector<std::string> column(const json& answer, int index)
{
    std::vector<std::string> out;
    for (const json& row : answer["rows"])
        out.push_back(row[index].is_string() ? row[index].get<std::string>() : row[index].dump());
    return out;
}

void report(benchmark::State& state, const PageFigures& f)
{
    state.counters["total"] = static_cast<double>(f.total);
    state.counters["stores"] = static_cast<double>(f.stores);
    state.counters["users"] = static_cast<double>(f.users);
}

// The three statements of one page, each list built from the answer before it.
void BM_CatalogPage_Http(benchmark::State& state)
{
    httplib::Client client(server().url());
    client.set_bearer_token_auth(benchToken());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true); // as the workbench keeps its connection
    client.set_read_timeout(120);
    PageFigures f;
    for (auto _ : state) {
        const json orgs = ask(client, state, kOrgPage, 50);
        if (orgs.is_null())
            return;
        f.total = orgs["total"].get<std::int64_t>();
        const json stores = ask(client, state, storesSql(quotedList(column(orgs, 0))), 0);
        if (stores.is_null())
            return;
        f.stores = stores["rows"].size();
        const json users = ask(client, state, usersSql(quotedList(column(stores, 0))), 0);
        if (users.is_null())
            return;
        f.users = users["rows"].size();
    }
    report(state, f);
}

void BM_CatalogPage_Sqlite(benchmark::State& state)
{
    travo::db::Connection connection = travo::db::openReadOnly(largeDatabase());
    // Runs one statement to its end, reads all values as text and returns the row count. If keys
    // is given, the first column is appended to it, so the key must be selected first.
    const auto rows = [&](const std::string& sql, std::vector<std::string>* keys) {
        travo::db::Statement statement(connection, sql);
        std::size_t count = 0;
        while (statement.step()) {
            ++count;
            for (int c = 0; c < statement.columnCount(); ++c)
                benchmark::DoNotOptimize(statement.text(c));
            if (keys)
                keys->push_back(statement.text(0));
        }
        return count;
    };
    PageFigures f;
    for (auto _ : state) {
        travo::db::Statement count(connection, "SELECT COUNT(*)" + kOrgWhere);
        count.step();
        f.total = std::stoll(count.text(0));
        // Declared inside the loop because rows() appends; lists kept between iterations would
        // make the IN lists longer each time.
        std::vector<std::string> orgIds;
        std::vector<std::string> storeIds;
        rows("SELECT ORG_ID AS BUY_ORGID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, ORG_KIND, "
             "ORG_ADDRESS"
                 + kOrgWhere + " LIMIT 50",
             &orgIds);
        f.stores = rows(storesByHand(quotedList(orgIds)), &storeIds);
        f.users = rows(usersByHand(quotedList(storeIds)), nullptr);
    }
    report(state, f);
}

// The organisation page alone, as the pager's count and page.
void BM_OrgPage_Http(benchmark::State& state) { runOverHttp(state, kOrgPage); }
void BM_OrgPage_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kOrgWhere,
                "SELECT ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, ORG_KIND, ORG_ADDRESS"
                    + kOrgWhere + " LIMIT 50");
}

} // namespace

// The client thread spends much of its time waiting for the server, which its CPU time would not
// show. Wall-clock time is used for the SQLite runs too, so that the figures compare.
BENCHMARK(BM_CatalogPage_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatalogPage_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrgPage_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrgPage_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
