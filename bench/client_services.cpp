// SQLQuery of 1,000 rows x 20 columns, and a one-row business post, over keep-alive HTTP.

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"
#include "tests/support/ScriptedServer.h"

#include <benchmark/benchmark.h>

namespace {

using nlohmann::json;

// Column types repeat in cycles of four by c % 4, and the switch that fills the rows must follow
// the same cycle so that each value fits its declared type. With 20 columns there are five of each
// type.
std::string wideAnswer(int rows, int columns)
{
    json cols = json::array();
    for (int c = 0; c < columns; ++c) {
        const char* type = c % 4 == 1   ? "integer"
                           : c % 4 == 2 ? "number"
                           : c % 4 == 3 ? "datetime"
                                        : "string";
        cols.push_back({{"name", "COL_" + std::to_string(c)}, {"type", type}});
    }
    json data = json::array();
    for (int r = 0; r < rows; ++r) {
        json row = json::array();
        for (int c = 0; c < columns; ++c) {
            switch (c % 4) {
            case 1:
                // Numbers depend on both row and column: row 2, column 5 gives 2 * 10 + 5 = 25,
                // and in the next case row 3, column 2 gives 3 * 0.5 + 2 = 3.5.
                row.push_back(r * 10 + c);
                break;
            case 2:
                row.push_back(r * 0.5 + c);
                break;
            case 3:
                row.push_back("2026-12-01 08:30:00");
                break;
            default:
                row.push_back("医药集团" + std::to_string(r));
                break;
            }
        }
        data.push_back(std::move(row));
    }
    return ScriptedServer::queryAnswer(rows, cols, data).dump();
}

void BM_QueryOfThousandRows(benchmark::State& state)
{
    ScriptedServer server;
    server.setKeepAlive(true);
    // The answer is built once, ahead of the timed loop, so generating its JSON does not count
    // towards the query.
    server.setStanding("VelmoraSelectServlet", {200, wideAnswer(1000, 20)});
    TSoapCtrl soap;
    soap.SetServletURL(server.address(), "VelmoraSelectServlet", "VelmoraServlet",
                       "VelmoraServlet");
    ClientDataSet cds;
    for (auto _ : state)
        benchmark::DoNotOptimize(soap.SQLQuery("SELECT * FROM T", 1, 1000, &cds, 2));
}
BENCHMARK(BM_QueryOfThousandRows)->Unit(benchmark::kMillisecond);

void BM_BusinessPostRoundTrip(benchmark::State& state)
{
    ScriptedServer server;
    server.setKeepAlive(true);
    server.setStanding("VelmoraServlet", {200, R"({"results":[[["RESULT_CODE","1"]]]})"});
    TSoapCtrl soap;
    soap.SetServletURL(server.address(), "VelmoraSelectServlet", "VelmoraServlet",
                       "VelmoraServlet");
    for (auto _ : state) {
        // The client outlives the iteration, so the list is emptied before the single UNION_ID
        // record is built again; each pass is meant to post one row, not a growing list.
        soap.SendList->Clear();
        soap.SendList->NewParams();
        soap.SendList->AddParam("UNION_ID", "12");
        soap.SendList->PostParams();
        soap.PostDataList("com.business.admin.UniUnion", "delete_UniUnion", soap.SendList,
                          soap.ResultList);
        // Reading the code of result 0 is part of the timed round trip, and DoNotOptimize keeps
        // the compiler from dropping the value.
        benchmark::DoNotOptimize(soap.GetResultCode(0));
    }
}
BENCHMARK(BM_BusinessPostRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
