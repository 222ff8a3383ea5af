// The group users window on the large seed: the user add dialog's first candidate page with its
// exact total for the largest group, without a filter and with a user name filter, each
// through the query servlet beside a hand-written SQLite query of the same rows.
#include "bench/LargeSeedBench.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace travo::bench;

const std::string kGroup = "1000"; // the large seed's first group, the one with most users

// The dialog's statement as it sends it (no ORDER BY), with "全部" as the organisation type.
const std::string kCandidates =
    "SELECT '0' AS SELECTED, C.*   FROM (SELECT A.ENABLE_FLAG, A.USER_ID, A.USER_CODE, "
    "A.USER_NAME, A.REMARK, B.ORG_NAME, B.ORG_ABBR, B.ORG_TYPE, B.ORG_NAME_PY           FROM "
    "USR_USER A, BAS_ORG B          WHERE A.ORG_ID = B.ORG_ID            AND B.LAST_OPERATE <> "
    "'D'            AND A.ENABLE_FLAG = '1'            AND B.ENABLE_FLAG = '1') C,        "
    "(SELECT USER_ID           FROM UNI_USER_UNION          WHERE UNION_ID = '"
    + kGroup
    + "'           AND LAST_OPERATE <> 'D') D  WHERE C.USER_ID = D.USER_ID(+)    AND D.USER_ID "
      "IS NULL ";
const std::string kNameFilter =
    " AND ((UPPER(C.USER_CODE) like '%王康%') or (UPPER(C.USER_NAME) like '%王康%'))";

const std::string kColumns = "SELECT '0' AS SELECTED, A.ENABLE_FLAG, A.USER_ID, A.USER_CODE, "
                             "A.USER_NAME, A.REMARK, B.ORG_NAME, B.ORG_ABBR, B.ORG_TYPE, "
                             "B.ORG_NAME_PY";
const std::string kWhere =
    " FROM USR_USER A JOIN BAS_ORG B ON B.ORG_ID = A.ORG_ID"
    " WHERE B.LAST_OPERATE <> 'D' AND A.ENABLE_FLAG = '1' AND B.ENABLE_FLAG = '1'"
    " AND NOT EXISTS (SELECT 1 FROM UNI_USER_UNION U WHERE U.USER_ID = A.USER_ID"
    " AND U.UNION_ID = '"
    + kGroup + "' AND U.LAST_OPERATE <> 'D')";
const std::string kNameWhere =
    " AND (UPPER(A.USER_CODE) LIKE '%王康%' OR UPPER(A.USER_NAME) LIKE '%王康%')";

void BM_UserCandidates_Http(benchmark::State& state) { runOverHttp(state, kCandidates); }
void BM_UserCandidates_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kWhere, kColumns + kWhere + " LIMIT 50");
}

void BM_UserCandidatesByName_Http(benchmark::State& state)
{
    runOverHttp(state, kCandidates + kNameFilter);
}
void BM_UserCandidatesByName_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, "SELECT COUNT(*)" + kWhere + kNameWhere,
                kColumns + kWhere + kNameWhere + " LIMIT 50");
}

} // namespace

BENCHMARK(BM_UserCandidates_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UserCandidates_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UserCandidatesByName_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UserCandidatesByName_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
