// The query servlet end to end over HTTP on the large seed, each statement beside SQLite
// running a hand-written ANSI equivalent (total + first page of 50) on the same file.
#include "bench/LargeSeedBench.h"
#include "server/query/ReadOnlyConnection.h"
#include "server/query/SchemaCatalog.h"
#include "server/sql/Translator.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

using namespace travo::bench;

// These strings are initialised from top to bottom, so kGroup must stay above the statements that
// splice it in.
const std::string kGroup = "1000"; // the large seed's biggest group

// Member-add candidates: enabled organisations without a live membership in the group.
const std::string kMemberCandidates =
    " SELECT '0' AS SELECTED,    '0' AS BUYER_FLAG,    '0' AS SALER_FLAG,    '0' AS SENDER_FLAG,"
    "    '0' AS ADMIN_FLAG,    CAST('' AS CHAR(10)) AS ORG_TYPE_ID,"
    "    CAST(' ' AS VARCHAR2(100)) AS REMARK,    A.org_id, a.org_name   FROM BAS_ORG A,"
    "     (      SELECT ORG_ID FROM UNI_ORG      WHERE NVL(LAST_OPERATE, '0') <> 'D'"
    "        AND Union_ID='"
    + kGroup
    + "'    ) B  WHERE A.ENABLE_FLAG= '1' "
      "   AND B.ORG_ID IS NULL    AND A.ORG_ID=B.ORG_ID(+)  ORDER BY A.ORG_NAME ";
// NOT EXISTS takes the place of the outer join with its IS NULL test: both keep an organisation
// once when no live membership matches. COALESCE makes a NULL LAST_OPERATE count as live, so an
// organisation with one row marked 'D' and another holding NULL is still a member and is not
// counted.
const std::string kMemberCandidatesCount =
    "SELECT COUNT(*) FROM BAS_ORG A WHERE A.ENABLE_FLAG = '1' AND NOT EXISTS (SELECT 1 FROM"
    " UNI_ORG B WHERE B.UNION_ID = '"
    + kGroup
    + "' AND B.ORG_ID = A.ORG_ID"
      " AND COALESCE(B.LAST_OPERATE, '0') <> 'D')";
// Repeats the conditions of the count above, so a change to either must be made in both, or the
// total will not fit the page.
const std::string kMemberCandidatesPage =
    "SELECT '0' AS SELECTED, '0' AS BUYER_FLAG, '0' AS SALER_FLAG, '0' AS SENDER_FLAG,"
    " '0' AS ADMIN_FLAG, CAST(NULL AS TEXT) AS ORG_TYPE_ID, ' ' AS REMARK, A.ORG_ID, A.ORG_NAME"
    " FROM BAS_ORG A WHERE A.ENABLE_FLAG = '1' AND NOT EXISTS (SELECT 1 FROM UNI_ORG B"
    " WHERE B.UNION_ID = '"
    + kGroup
    + "' AND B.ORG_ID = A.ORG_ID"
      " AND COALESCE(B.LAST_OPERATE, '0') <> 'D') ORDER BY A.ORG_NAME NULLS LAST LIMIT 50";

// Group products "not maintained": enabled, live products without a live row in the group.
const std::string kProductsOutside =
    " SELECT '0' AS SELECTED,A.* FROM BAS_PRODUCT A,    ( SELECT A.PRODUCT_ID"
    "        FROM UNI_PRODUCT A        WHERE A.UNION_ID='"
    + kGroup
    + "'"
      "         AND nvl(A.LAST_OPERATE,'null') <> 'D'        ) B "
      " WHERE NVL(A.LAST_OPERATE,'NULL')<>'D'    AND A.PRODUCT_ID=B.PRODUCT_ID(+) "
      "   AND A.ENABLE_FLAG='1'    AND B.PRODUCT_ID IS  NULL ";
// 'NULL' and 'null' are ordinary text here. They replace a missing LAST_OPERATE so that the
// comparison with 'D' comes out true; compared directly, a NULL would give unknown and the row
// would be dropped. A product whose flag is missing is therefore live, and so is a group row.
const std::string kProductsOutsideWhere =
    " FROM BAS_PRODUCT A WHERE COALESCE(A.LAST_OPERATE, 'NULL') <> 'D' AND A.ENABLE_FLAG = '1'"
    " AND NOT EXISTS (SELECT 1 FROM UNI_PRODUCT B WHERE B.UNION_ID = '"
    + kGroup
    + "'"
      " AND B.PRODUCT_ID = A.PRODUCT_ID AND COALESCE(B.LAST_OPERATE, 'null') <> 'D')";
const std::string kProductsOutsideCount = "SELECT COUNT(*)" + kProductsOutsideWhere;
// No sort, as in the window's statement, so the choice of the first 50 rows is left to the engine.
// LIMIT only bounds the page; the total comes from the separate count.
const std::string kProductsOutsidePage =
    "SELECT '0' AS SELECTED, A.*" + kProductsOutsideWhere + " LIMIT 50";

// Buyer orders for rollback, with the window's default week.
const std::string kOrderColumns =
    " A.ORD_ID, A.ORD_CODE, A.ORD_DATE, A.ORD_TYPE, A.ORD_STATE, A.ORD_REMARK, A.BUY_ORGID,"
    " A.SALE_ORGID, A.SEND_ORGID, A.ITEM_COUNT, A.ITEM_MONEY, B.ORD_ITEM_ID, B.HIT_PRICE,"
    " B.ORD_QTY, D.ORG_NAME AS BUY_NAME, D.ORG_ABBR AS BUY_ABBR, D.ORG_NAME_PY AS BUY_NAME_PY,"
    " E.ORG_NAME AS SEND_NAME, E.ORG_ABBR AS SEND_ABBR, E.ORG_NAME_PY AS SEND_NAME_PY,"
    " F.PRODUCT_NAME, F.PRODUCT_NAME_PY, F.TRADE_NAME, F.TRADE_NAME_PY, F.UNIT_NAME, F.WRAP_NAME,"
    " F.DOSE_NAME, F.FULL_SPEC, F.FACTORY_NAME ";
// The same kOrderColumns text serves both dialects, so it may hold only plain columns and aliases,
// nothing that needs translating.
const std::string kRollbackOrders =
    " SELECT" + kOrderColumns
    + "   FROM TRA_ORDER A,         TRA_ORDER_ITEM B,"
      "         BAS_ORG D,         BAS_ORG E,         BAS_PRODUCT F"
      "   WHERE A.ORD_ID = B.ORD_ID     AND A.BUY_ORGID = D.ORG_ID     AND A.SEND_ORGID = E.ORG_ID"
      "     AND B.PRODUCT_ID = F.PRODUCT_ID     AND A.LAST_OPERATE <> 'D'"
      "     AND B.LAST_OPERATE <> 'D'  AND A.ORD_DATE  between"
      " to_date('2026-03-01 00:00:00','yyyy-mm-dd HH24:MI:SS') and"
      " to_date('2026-03-07 23:59:59','yyyy-mm-dd HH24:MI:SS') ORDER BY D.ORG_NAME, A.ORD_CODE ";
// Rows are order items, since each order is joined to its items. The date bounds are compared as
// text, which matches time order only because year, month and day come first to last at fixed
// width. They must be kept equal to the to_date bounds above.
const std::string kRollbackWhere =
    " FROM TRA_ORDER A JOIN TRA_ORDER_ITEM B ON A.ORD_ID = B.ORD_ID"
    " JOIN BAS_ORG D ON A.BUY_ORGID = D.ORG_ID JOIN BAS_ORG E ON A.SEND_ORGID = E.ORG_ID"
    " JOIN BAS_PRODUCT F ON B.PRODUCT_ID = F.PRODUCT_ID"
    " WHERE A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D'"
    " AND A.ORD_DATE BETWEEN '2026-03-01 00:00:00' AND '2026-03-07 23:59:59'";
const std::string kRollbackCount = "SELECT COUNT(*)" + kRollbackWhere;
// NULLS LAST reproduces Oracle's default for an ascending sort; SQLite would otherwise start the
// page with unnamed buyers.
const std::string kRollbackPage =
    "SELECT" + kOrderColumns + kRollbackWhere
    + " ORDER BY D.ORG_NAME NULLS LAST, A.ORD_CODE NULLS LAST LIMIT 50";

// The quote window's price query for the seller with nine price types: every live product of
// the quote group with the seller's live price row, all, unquoted and quoted.
const std::string kQuoteGroup = "1005";
const std::string kQuoteSeller = "1001";
// The seller, group and 'D' conditions sit inside the subquery C, so they are applied before the
// outer join. A product without a matching price row survives with NULLs in C's columns.
const std::string kQuotePrices =
    " SELECT A.PRODUCT_SERIAL, A.PRODUCT_NAME, a.product_id as ProductID,  A.TRADE_NAME,"
    " A.FULL_SPEC, A.DOSE_NAME, A.WRAP_NAME, A.FACTORY_NAME, A.PRODUCT_LEVEL, '0' as SELECTED,"
    " C.*  FROM BAS_PRODUCT A,  UNI_PRODUCT B,  (select * from PRC_UNI_PRICE_PRODUCT "
    "   where SALE_ORGID = '"
    + kQuoteSeller + "'   and UNION_ID = '" + kQuoteGroup
    + "'   and LAST_OPERATE <> 'D' ) C  WHERE A.PRODUCT_ID = B.PRODUCT_ID "
      " and b.product_id = c.product_id(+)  AND  A.LAST_OPERATE <> 'D' "
      " AND  B.LAST_OPERATE <> 'D'  AND  B.UNION_ID = '"
    + kQuoteGroup + "'";
// Separate so that a status condition can be placed between the WHERE clause and the sort.
const std::string kQuoteOrder = " order by A.PRODUCT_NAME ";
// The conditions on C belong in ON. Moved to WHERE, they would reject the NULLs of products
// without a price and turn the LEFT JOIN into an inner one. As it stands, a product whose only
// price row is marked 'D' comes back with C all NULL and counts as unquoted.
const std::string kQuoteWhere =
    " FROM UNI_PRODUCT B JOIN BAS_PRODUCT A ON A.PRODUCT_ID = B.PRODUCT_ID"
    " LEFT JOIN PRC_UNI_PRICE_PRODUCT C ON C.PRODUCT_ID = B.PRODUCT_ID AND C.SALE_ORGID = '"
    + kQuoteSeller + "' AND C.UNION_ID = '" + kQuoteGroup
    + "' AND C.LAST_OPERATE <> 'D'"
      " WHERE B.UNION_ID = '"
    + kQuoteGroup + "' AND A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D'";
// ProductID is the product's own key and is filled in each row, while the PRODUCT_ID inside C.* is
// NULL for an unquoted product. The alias keeps the two apart.
const std::string kQuoteColumns =
    "SELECT A.PRODUCT_SERIAL, A.PRODUCT_NAME, A.PRODUCT_ID AS ProductID, A.TRADE_NAME,"
    " A.FULL_SPEC, A.DOSE_NAME, A.WRAP_NAME, A.FACTORY_NAME, A.PRODUCT_LEVEL, '0' AS SELECTED,"
    " C.*";
// Status value "" (全部), "0" (未报价), "1" (已报价): the window's condition and its join form.
struct QuoteStatus {
    // Appended straight after kQuotePrices, whose WHERE clause is still open, so a non-empty value
    // must begin with AND.
    std::string window;
    // The same condition for kQuoteWhere, used in both the count and the page.
    std::string sqlite;
};
// The benchmark argument is the index, so the order of the entries is fixed by the registrations
// below. The second and third conditions split the first one's rows without overlap: the totals of
// arguments 1 and 2 add up to that of argument 0.
const QuoteStatus kQuoteStatuses[] = {
    {"", ""},
    {" AND c.product_id is null ", " AND C.PRODUCT_ID IS NULL"},
    {" AND c.product_id is not null ", " AND C.PRODUCT_ID IS NOT NULL"},
};

void BM_MemberCandidates_Http(benchmark::State& state) { runOverHttp(state, kMemberCandidates); }
void BM_MemberCandidates_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, kMemberCandidatesCount, kMemberCandidatesPage);
}
void BM_ProductsOutsideGroup_Http(benchmark::State& state) { runOverHttp(state, kProductsOutside); }
void BM_ProductsOutsideGroup_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, kProductsOutsideCount, kProductsOutsidePage);
}
void BM_RollbackOrders_Http(benchmark::State& state) { runOverHttp(state, kRollbackOrders); }
void BM_RollbackOrders_Sqlite(benchmark::State& state)
{
    runOnSqlite(state, kRollbackCount, kRollbackPage);
}

void BM_QuotePrices_Http(benchmark::State& state)
{
    // The index is not checked here. DenseRange(0, 2) keeps it inside the three entries; a wider
    // range needs more entries first.
    const QuoteStatus& status = kQuoteStatuses[state.range(0)];
    runOverHttp(state, kQuotePrices + status.window + kQuoteOrder);
}
void BM_QuotePrices_Sqlite(benchmark::State& state)
{
    const QuoteStatus& status = kQuoteStatuses[state.range(0)];
    // The status condition goes into both queries, otherwise the total would cover all statuses
    // while the page showed one.
    runOnSqlite(state, "SELECT COUNT(*)" + kQuoteWhere + status.sqlite,
                kQuoteColumns + kQuoteWhere + status.sqlite
                    + " ORDER BY A.PRODUCT_NAME NULLS LAST LIMIT 50");
}

void BM_TranslateMemberCandidates(benchmark::State& state)
{
    // Connection and catalog are set up before the loop, so opening the file is not timed. The
    // catalog is built from the connection and, declared second, is destroyed first.
    travo::query::ReadOnlyConnection connection(largeDatabase());
    travo::query::SchemaCatalog catalog(connection);
    for (auto _ : state)
        benchmark::DoNotOptimize(travo::sql::translateToSqlite(kMemberCandidates, catalog));
}

// Real time counts the wait for the answer, which CPU time of this thread would miss; the SQLite
// runs use the same clock to stay comparable.
BENCHMARK(BM_MemberCandidates_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemberCandidates_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProductsOutsideGroup_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProductsOutsideGroup_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RollbackOrders_Http)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RollbackOrders_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument 0 is "全部", 1 "未报价", 2 "已报价".
BENCHMARK(BM_QuotePrices_Http)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuotePrices_Sqlite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Translation is computed in this thread without a request, so the default CPU clock fits and the
// unit drops to microseconds.
BENCHMARK(BM_TranslateMemberCandidates)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
