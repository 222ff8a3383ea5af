// The announcement window on the large seed: the list's first page for the operator in 20
// groups, and the change log of the announcement with the longest history, each through the
// query servlet beside a hand-written SQLite query of the same rows.
#include "bench/LargeSeedBench.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace travo::bench;

const std::string kOperator = "70000000"; // the large seed's announcement operator
const std::string kLongHistory = "70000000"; // the announcement with 5,000 log rows

// The window's statement with "全部" and both dates cleared: every announcement of the groups.
const std::string kList =
    " SELECT B.*, C.UNION_NAME    FROM UNI_USER_UNION A, SYS_AFFICHE B, UNI_UNION C"
    "   WHERE A.UNION_ID = B.UNION_ID     AND B.UNION_ID = C.UNION_ID"
    "     AND A.LAST_OPERATE <> 'D'     AND A.USER_ID = '"
    + kOperator + "' ORDER BY B.CREATE_DATE DESC ";
const std::string kListWhere =
    " FROM UNI_USER_UNION A JOIN SYS_AFFICHE B ON B.UNION_ID = A.UNION_ID"
    " JOIN UNI_UNION C ON C.UNION_ID = B.UNION_ID"
    " WHERE A.LAST_OPERATE <> 'D' AND A.USER_ID = '"
    + kOperator + "'";

// The same with the window's opening filter: created in the last 15 days of the seed's year.
const std::string kRecent = " AND B.CREATE_DATE >= '2026-12-03 00:00:00'"
                            " AND B.CREATE_DATE <= '2026-12-18 23:59:59'";
const std::string kRecentOracle =
    " AND B.CREATE_DATE >= to_date('2026-12-03 00:00:00','yyyy-mm-dd HH24:MI:SS')"
    " AND B.CREATE_DATE <= to_date('2026-12-18 23:59:59','yyyy-mm-dd HH24:MI:SS')";

const std::string kLog = " SELECT * FROM SYS_UPDATE_LOG  WHERE TABLE_NAME='SYS_AFFICHE'"
                         " AND KEY_ID1 = '"
                         + kLongHistory + "' ORDER BY OPTION_DATE DESC";
const std::string kLogWhere =
    " FROM SYS_UPDATE_LOG WHERE TABLE_NAME = 'SYS_AFFICHE' AND KEY_ID1 = '" + kLongHistory + "'";

void BM_AfficheList_Http(benchmark::State& state) { runOverHttp(state, kList); }
void BM_AfficheList_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kListWhere,
                "SELECT B.*, C.UNION_NAME" + kListWhere
                    + " ORDER BY B.CREATE_DATE DESC NULLS LAST LIMIT 50");
}

void BM_AfficheRecent_Http(benchmark::State& state)
{
    const std::string orderBy = " ORDER BY B.CREATE_DATE DESC ";
    runOverHttp(state, kList.substr(0, kList.size() - orderBy.size()) + kRecentOracle + orderBy);
}
void BM_AfficheRecent_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kListWhere + kRecent,
                "SELECT B.*, C.UNION_NAME" + kListWhere + kRecent
                    + " ORDER BY B.CREATE_DATE DESC NULLS LAST LIMIT 50");
}

void BM_AfficheLog_Http(benchmark::State& state) { runOverHttp(state, kLog); }
void BM_AfficheLog_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kLogWhere,
                "SELECT *" + kLogWhere + " ORDER BY OPTION_DATE DESC NULLS LAST LIMIT 50");
}

BENCHMARK(BM_AfficheList_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AfficheList_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AfficheRecent_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AfficheRecent_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AfficheLog_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AfficheLog_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
