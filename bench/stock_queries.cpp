// The stock-open window on the large seed, each statement through the query servlet beside a
// hand-written SQLite query of the same rows (total + first page of 50) on the same file.
#include "bench/LargeSeedBench.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace travo::bench;

// The settings grid, unfiltered: 95,000 live settings of 5,000 owners.
const std::string kSettings =
    " select a.org_name as Owner_OrgName, b.org_name, c.*  from bas_org a,      bas_org b,"
    "    stk_org_set c where a.org_id = c.owner_orgid  and b.org_id = c.org_id  and "
    "c.last_operate <> 'D'  order by a.org_name, b.org_name ";
// BAS_ORG is joined twice, as A for the owner and B for the organisation the setting names. Both
// joins are inner, so a setting counts only when both organisations exist.
const std::string kSettingsWhere =
    " FROM STK_ORG_SET C JOIN BAS_ORG A ON A.ORG_ID = C.OWNER_ORGID"
    " JOIN BAS_ORG B ON B.ORG_ID = C.ORG_ID WHERE C.LAST_OPERATE <> 'D'";
const std::string kSettingsCount = "SELECT COUNT(*)" + kSettingsWhere;
// Sorting by owner and then organisation needs NULLS LAST on each key, since SQLite would put
// NULLs first where Oracle puts them last.
const std::string kSettingsPage = "SELECT A.ORG_NAME AS OWNER_ORGNAME, B.ORG_NAME, C.*"
                                  + kSettingsWhere
                                  + " ORDER BY A.ORG_NAME NULLS LAST, B.ORG_NAME NULLS LAST"
                                    " LIMIT 50";

// The add dialog's candidates for the owner that shares its group with 10,000 organisations
// and already opens its stock to 500 of them.
const std::string kOwner = "30000000";
// Subquery b holds the owner's live settings, and d the distinct live members of the groups the
// owner belongs to. Joining b with (+) and keeping its NULLs leaves the members not yet set; the
// last condition removes the owner, who is a member of those groups too.
const std::string kCandidates =
    " select '0' as selected,a.org_code,a.org_name,a.org_id  from bas_org a, ( select * from "
    "stk_org_set where owner_orgid = '"
    + kOwner
    + "'    and last_operate<> 'D' ) b, (select distinct u.org_id from uni_org u,     ( select "
      "distinct union_id from uni_org where org_id = '"
    + kOwner
    + "'            and last_operate <> 'D' ) v      where u.union_id = v.union_id and "
      "u.last_operate<> 'D' ) d  where  d.org_id = a.org_id  and d.org_id = b.org_id(+)  and "
      "b.org_id is null and d.org_id <> '"
    + kOwner + "' order by a.org_name ";
// IN takes over the work of DISTINCT: an organisation that shares three groups with the owner
// still appears once, where a plain join would give it three rows. V is the owner's membership and
// U the other member's, and both must be live.
const std::string kCandidatesWhere =
    " FROM BAS_ORG A WHERE A.ORG_ID <> '" + kOwner
    + "' AND A.ORG_ID IN (SELECT U.ORG_ID FROM UNI_ORG U JOIN UNI_ORG V ON V.UNION_ID ="
      " U.UNION_ID WHERE V.ORG_ID = '"
    + kOwner
    + "' AND V.LAST_OPERATE <> 'D' AND U.LAST_OPERATE <> 'D')"
      " AND NOT EXISTS (SELECT 1 FROM STK_ORG_SET S WHERE S.OWNER_ORGID = '"
    + kOwner + "' AND S.ORG_ID = A.ORG_ID AND S.LAST_OPERATE <> 'D')";
const std::string kCandidatesCount = "SELECT COUNT(*)" + kCandidatesWhere;
// Built on the same conditions as the count, so the 50 rows are the start of the set being
// counted.
const std::string kCandidatesPage = "SELECT '0' AS SELECTED, A.ORG_CODE, A.ORG_NAME, A.ORG_ID"
                                    + kCandidatesWhere + " ORDER BY A.ORG_NAME NULLS LAST LIMIT 50";

void BM_StockSettings_Http(benchmark::State& state) { runOverHttp(state, kSettings); }
void BM_StockSettings_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, kSettingsCount, kSettingsPage);
}
void BM_StockCandidates_Http(benchmark::State& state) { runOverHttp(state, kCandidates); }
void BM_StockCandidates_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, kCandidatesCount, kCandidatesPage);
}

// Timed by wall clock, because the HTTP runs spend time waiting that does not appear as CPU time
// here.
BENCHMARK(BM_StockSettings_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StockSettings_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StockCandidates_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StockCandidates_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
