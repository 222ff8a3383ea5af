// The affiliation window's heaviest work on the large seed's 20,000-node tree: the tree query
// without a search (all rows, as the window sends it, and page 1 with its total) beside
// hand-written SQLite, then the client side: the window's query into its tree list and the
// tree built from an answer already loaded.
#include "admin/affiliation/FrmMrgOrgAffiliation.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/TreeListView.h"
#include "bench/LargeSeedBench.h"
#include "bench/LibraryBench.h"
#include "server/http/EmbeddedServer.h"

#include <QAction>
#include <QApplication>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

using namespace travo::bench;

// Initialised before main creates the QApplication, so TreeSql has to work without one.
const QString kTreeSql = TFrmMrgOrgAffiliation::TreeSql(QString());

// Shared by the count and the row statement, so both cover the same rows. It must stay above them,
// since constants in one file are initialised from top to bottom.
const std::string kHandWhere = " FROM BAS_ORG_AFFILIATION A JOIN BAS_ORG B ON B.ORG_ID = A.ORG_ID"
                               " WHERE B.LAST_OPERATE <> 'D' AND A.ENABLE_FLAG <> 'D'";
const std::string kHandCount = "SELECT COUNT(*)" + kHandWhere;
const std::string kHandRows =
    "SELECT A.*, B.ORG_ABBR, B.ORG_NAME" + kHandWhere + " ORDER BY A.TREE_CODE";

// The window's call: every row, no paging.
void BM_TreeAll_Http(benchmark::State& state)
{
    httplib::Client client(server().url());
    client.set_bearer_token_auth(benchToken());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true); // as the workbench keeps its connection
    client.set_read_timeout(120);
    const nlohmann::json request = {
        {"sql", kTreeSql.toStdString()}, {"pageNum", 0}, {"pageSize", 0}, {"queryType", 2}};
    const std::string body = request.dump();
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
BENCHMARK(BM_TreeAll_Http)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TreeAll_Sqlite(benchmark::State& state) { runOnSqlite(state, kHandCount, kHandRows); }
BENCHMARK(BM_TreeAll_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TreePage1_Http(benchmark::State& state) { runOverHttp(state, kTreeSql.toStdString()); }
BENCHMARK(BM_TreePage1_Http)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TreePage1_Sqlite(benchmark::State& state)
{
    // The limit can simply be appended because kHandRows ends with its ORDER BY. The count
    // statement stays unlimited, so "total" is still that of the whole tree.
    runOnSqlite(state, kHandCount, kHandRows + " LIMIT 50");
}
BENCHMARK(BM_TreePage1_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void pointLibraryAtServer() { pointLibraryAt(server().url(), benchToken()); }

// What the operator waits for after "查询": the answer over HTTP into cdsMaster and the tree.
void BM_WindowQueryIntoTree(benchmark::State& state)
{
    pointLibraryAtServer();
    TFrmMrgOrgAffiliation window;
    // The window lives on the stack, so closing it must not delete it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    // findChild matches the object name as well as the type, so these strings must follow the
    // names the window gives its action, tree and data set.
    auto* query = window.findChild<QAction*>(QStringLiteral("ActionQuery"));
    auto* tree = window.findChild<TreeListView*>(QStringLiteral("TreeGrid"));
    auto* rows = window.findChild<ClientDataSet*>(QStringLiteral("cdsMaster"));
    for (auto _ : state) {
        query->trigger();
        // Handles the events queued by the query, so that work such as repainting falls inside the
        // measured time.
        QCoreApplication::processEvents();
    }
    state.counters["nodes"] = rows->recordCount();
    state.counters["top"] = tree->model()->rowCount();
}
BENCHMARK(BM_WindowQueryIntoTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tree alone, built from an answer already in memory.
void BM_TreeFromLoadedAnswer(benchmark::State& state)
{
    pointLibraryAtServer();
    ClientDataSet answer;
    // The query runs once, ahead of the loop, so the network and the server stay out of the
    // figure.
    SoapCtrl->SQLQuery(kTreeSql, 0, 0, &answer, 2);
    ClientDataSet rows;
    // The model is attached while rows is still empty; the tree comes from the copyFrom calls in
    // the loop.
    DataSetTreeModel model(
        &rows, QStringLiteral("ORG_ID"), QStringLiteral("PARENT_ORGID"), QStringLiteral("-1"),
        {GridColumn::text(QStringLiteral("编码"), QStringLiteral("TREE_CODE")),
         GridColumn::text(QStringLiteral("机构名称"), QStringLiteral("ORG_NAME")),
         GridColumn::text(QStringLiteral("机构简称"), QStringLiteral("ORG_ABBR"))});
    for (auto _ : state) {
        rows.copyFrom(answer); // rebuilds the tree
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["nodes"] = rows.recordCount();
    state.counters["top"] = model.rowCount();
}
BENCHMARK(BM_TreeFromLoadedAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    travo::bench::failOnMessageBoxes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
