// The rollback window's statements through the query servlet over HTTP on the large seed,
// each beside SQLite running a hand-written query of the same rows (total + first page of 50)
// on the same file, read through a memory map as the servlet reads it.
#include "bench/LargeSeedBench.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace travo::bench;

// A week of the seed's year (its dates never reach the real last week).
const std::string kFrom = "2026-03-01";
// Both ends are inclusive: oracleRange and sqliteRange add 00:00:00 to kFrom and 23:59:59 to kTo,
// so the window covers seven whole days, 1 March to 7 March.
const std::string kTo = "2026-03-07";
std::string oracleRange(const std::string& column)
{
    // The leading AND means the result can only follow a statement that already has a WHERE
    // clause, and it must come before any ORDER BY.
    return " AND " + column + " between to_date('" + kFrom
           + " 00:00:00','yyyy-mm-dd HH24:MI:SS') and to_date('" + kTo
           + " 23:59:59','yyyy-mm-dd HH24:MI:SS')";
}
std::string sqliteRange(const std::string& column)
{
    // The bounds are plain text here, with no date conversion. The range is right only while the
    // column holds year-first, fixed-width text, where alphabetical order equals time order:
    // '2026-03-07 09:00:00' sorts before '2026-03-07 23:59:59'.
    return " AND " + column + " BETWEEN '" + kFrom + " 00:00:00' AND '" + kTo + " 23:59:59'";
}

// The order page's statement as the window sends it, and its ANSI form.
const std::string kOrders =
    " SELECT A.ORD_ID,         A.ORD_CODE,         A.ORD_DATE,         A.ORD_TYPE,      "
    "   A.ORD_STATE,         A.ORD_REMARK,         A.BUY_ORGID,         A.SALE_ORGID,   "
    "      A.SEND_ORGID,         A.ITEM_COUNT,         A.ITEM_MONEY,         B.ORD_ITEM_ID,"
    "         B.HIT_PRICE,         B.ORD_QTY,         D.ORG_NAME AS BUY_NAME,         "
    "D.ORG_ABBR AS BUY_ABBR,         D.ORG_NAME_PY AS BUY_NAME_PY,         E.ORG_NAME AS "
    "SEND_NAME,         E.ORG_ABBR AS SEND_ABBR,         E.ORG_NAME_PY AS SEND_NAME_PY,  "
    "       F.PRODUCT_NAME,         F.PRODUCT_NAME_PY,         F.TRADE_NAME,         "
    "F.TRADE_NAME_PY,         F.UNIT_NAME,         F.WRAP_NAME,         F.DOSE_NAME,     "
    "    F.FULL_SPEC,         F.FACTORY_NAME    FROM TRA_ORDER A,         TRA_ORDER_ITEM B,"
    "         BAS_ORG D,         BAS_ORG E,         BAS_PRODUCT F   WHERE A.ORD_ID = "
    "B.ORD_ID     AND A.BUY_ORGID = D.ORG_ID     AND A.SEND_ORGID = E.ORG_ID     AND "
    "B.PRODUCT_ID = F.PRODUCT_ID     AND A.LAST_OPERATE <> 'D'     AND B.LAST_OPERATE <> "
    "'D' ";
// Kept apart from kOrders because the optional date range has to be inserted between the WHERE
// conditions and the sort.
const std::string kOrdersOrder = " ORDER BY D.ORG_NAME, A.ORD_CODE ";
// The column list stops before FROM so that the count and the page can share kOrdersWhere. It
// names the same columns in the same order as kOrders; a change to one needs the same change in
// the other, or the two sides no longer read equal rows.
const std::string kOrderColumns =
    "SELECT A.ORD_ID, A.ORD_CODE, A.ORD_DATE, A.ORD_TYPE, A.ORD_STATE, A.ORD_REMARK,"
    " A.BUY_ORGID, A.SALE_ORGID, A.SEND_ORGID, A.ITEM_COUNT, A.ITEM_MONEY, B.ORD_ITEM_ID,"
    " B.HIT_PRICE, B.ORD_QTY, D.ORG_NAME AS BUY_NAME, D.ORG_ABBR AS BUY_ABBR,"
    " D.ORG_NAME_PY AS BUY_NAME_PY, E.ORG_NAME AS SEND_NAME, E.ORG_ABBR AS SEND_ABBR,"
    " E.ORG_NAME_PY AS SEND_NAME_PY, F.PRODUCT_NAME, F.PRODUCT_NAME_PY, F.TRADE_NAME,"
    " F.TRADE_NAME_PY, F.UNIT_NAME, F.WRAP_NAME, F.DOSE_NAME, F.FULL_SPEC, F.FACTORY_NAME";
// The join yields one row per order item, not per order: a live order with three live items adds 3
// to the total, provided both organisations and the products exist. A row whose LAST_OPERATE is
// NULL fails the <> 'D' test and is left out, as it is in kOrders.
const std::string kOrdersWhere =
    " FROM TRA_ORDER A JOIN TRA_ORDER_ITEM B ON A.ORD_ID = B.ORD_ID"
    " JOIN BAS_ORG D ON A.BUY_ORGID = D.ORG_ID JOIN BAS_ORG E ON A.SEND_ORGID = E.ORG_ID"
    " JOIN BAS_PRODUCT F ON B.PRODUCT_ID = F.PRODUCT_ID"
    " WHERE A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D'";
// Oracle puts NULLs last in an ascending sort and SQLite puts them first, so without NULLS LAST
// the two sides would page through different rows.
const std::string kOrdersSqliteOrder =
    " ORDER BY D.ORG_NAME NULLS LAST, A.ORD_CODE NULLS LAST LIMIT 50";

// The return page's statement (state 全部) and its ANSI form.
const std::string kReturns =
    " SELECT  '0' AS SELECTED,    A.*,    B.PRODUCT_NAME,    B.UNIT_NAME,    B.TRADE_NAME, "
    "   B.DOSE_NAME,   B.FULL_SPEC,    B.FACTORY_NAME,    C.ORG_NAME AS SALE_NAME,    "
    "E.ORG_NAME AS BUY_NAME,    D.ORD_CODE,    D.HIT_PRICE,    D.RECEIVE_QTY,    D.LOT_NO,"
    "    D.INSURE_DATE,    D.ORD_DATE  FROM    TRA_RETURN A,    TRA_SEND D,    BAS_PRODUCT"
    " B,    BAS_ORG C,    BAS_ORG E  WHERE D.PRODUCT_ID=B.PRODUCT_ID    AND "
    "A.SEND_ID=D.SEND_ID    AND D.LAST_OPERATE <> 'D'    AND A.LAST_OPERATE <> 'D'    AND "
    "D.BUY_ORGID=E.ORG_ID    AND D.SALE_ORGID=C.ORG_ID ";
// Buyer, seller and product are all joined through the TRA_SEND row D, not through the return A,
// so a return without a matching send row drops out.
const std::string kReturnsWhere =
    " FROM TRA_RETURN A JOIN TRA_SEND D ON A.SEND_ID = D.SEND_ID"
    " JOIN BAS_PRODUCT B ON D.PRODUCT_ID = B.PRODUCT_ID JOIN BAS_ORG C ON D.SALE_ORGID ="
    " C.ORG_ID JOIN BAS_ORG E ON D.BUY_ORGID = E.ORG_ID"
    " WHERE D.LAST_OPERATE <> 'D' AND A.LAST_OPERATE <> 'D'";
const std::string kReturnsColumns =
    "SELECT '0' AS SELECTED, A.*, B.PRODUCT_NAME, B.UNIT_NAME, B.TRADE_NAME, B.DOSE_NAME,"
    " B.FULL_SPEC, B.FACTORY_NAME, C.ORG_NAME AS SALE_NAME, E.ORG_NAME AS BUY_NAME, D.ORD_CODE,"
    " D.HIT_PRICE, D.RECEIVE_QTY, D.LOT_NO, D.INSURE_DATE, D.ORD_DATE";

// The receipt page's statement (no ORDER BY) and its ANSI form.
const std::string kReceipts =
    " SELECT     A.*,    C.PRODUCT_NAME,    C.TRADE_NAME,    C.DOSE_NAME,    C.FULL_SPEC,"
    "    C.FACTORY_NAME,    D.ORG_NAME AS SALE_NAME,    E.ORG_NAME AS BUY_NAME  FROM "
    "TRA_SEND A,       BAS_PRODUCT C,       BAS_ORG E,       BAS_ORG D  WHERE A.SEND_FLAG "
    "= '1'    AND A.RECEIVE_FLAG = '1'    AND A.PRODUCT_ID=C.PRODUCT_ID    AND "
    "A.SALE_ORGID=D.ORG_ID    AND A.BUY_ORGID=E.ORG_ID    AND A.LAST_OPERATE <>'D' ";
// TRA_SEND is A in this query but D in the returns query, where D now names the seller's
// organisation. Check the alias before moving a condition from one to the other.
const std::string kReceiptsWhere =
    " FROM TRA_SEND A JOIN BAS_PRODUCT C ON A.PRODUCT_ID = C.PRODUCT_ID"
    " JOIN BAS_ORG E ON A.BUY_ORGID = E.ORG_ID JOIN BAS_ORG D ON A.SALE_ORGID = D.ORG_ID"
    " WHERE A.SEND_FLAG = '1' AND A.RECEIVE_FLAG = '1' AND A.LAST_OPERATE <> 'D'";
const std::string kReceiptsColumns =
    "SELECT A.*, C.PRODUCT_NAME, C.TRADE_NAME, C.DOSE_NAME, C.FULL_SPEC, C.FACTORY_NAME,"
    " D.ORG_NAME AS SALE_NAME, E.ORG_NAME AS BUY_NAME";

// Count and page straight from SQLite, on a connection mapped as the servlet maps its own.
void runMapped(benchmark::State& state, const std::string& countSql, const std::string& pageSql)
{
    // Opened once, outside the timed loop, so the cost of connecting stays out of the result.
    travo::db::Connection connection = travo::db::openReadOnly(largeDatabase());
    // The limit is 1 GiB (1024 * 1024 * 1024 bytes). It belongs to this connection, so it has to
    // be set before the queries run on it.
    connection.exec("PRAGMA mmap_size = 1073741824");
    // Lives outside the loop so that the last iteration's count is still there for the counter
    // below.
    std::int64_t total = 0;
    for (auto _ : state) {
        // Both statements are prepared anew in each iteration, so the time includes SQLite's
        // parsing and planning. COUNT(*) without GROUP BY gives exactly one row, which is why one
        // step() is enough before reading column 0.
        travo::db::Statement count(connection, countSql);
        count.step();
        total = count.integer(0);
        travo::db::Statement page(connection, pageSql);
        int rows = 0;
        while (page.step()) {
            // Fetching each column as text makes SQLite produce the values; stepping alone could
            // leave columns undecoded and make the page look cheaper than it is.
            for (int c = 0; c < page.columnCount(); ++c)
                benchmark::DoNotOptimize(page.text(c));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    // Reported beside the timing so that a total that differs from the expected row count shows
    // the query no longer selects the intended rows.
    state.counters["total"] = static_cast<double>(total);
}

// range(0): 0 without dates, 1 the week.
void BM_Orders_Http(benchmark::State& state)
{
    runOverHttp(state, kOrders + (state.range(0) ? oracleRange("A.ORD_DATE ") : "") + kOrdersOrder);
}
void BM_Orders_Sqlite(benchmark::State& state)
{
    // One string feeds both the count and the page, so the total always describes the same set
    // that the 50 rows come from.
    const std::string where = kOrdersWhere + (state.range(0) ? sqliteRange("A.ORD_DATE") : "");
    runMapped(state, "SELECT COUNT(*)" + where, kOrderColumns + where + kOrdersSqliteOrder);
}

void BM_Returns_Http(benchmark::State& state)
{
    // The week applies to the return's own LAST_UPDATE, not to the ORD_DATE of the send row that
    // is also selected.
    runOverHttp(state, kReturns + (state.range(0) ? oracleRange("A.LAST_UPDATE") : "")
                           + " ORDER BY D.ORD_CODE ");
}
void BM_Returns_Sqlite(benchmark::State& state)
{
    const std::string where = kReturnsWhere + (state.range(0) ? sqliteRange("A.LAST_UPDATE") : "");
    runMapped(state, "SELECT COUNT(*)" + where,
              kReturnsColumns + where + " ORDER BY D.ORD_CODE NULLS LAST LIMIT 50");
}

void BM_Receipts_Http(benchmark::State& state)
{
    // Nothing follows the optional range because this statement has no sort.
    runOverHttp(state, kReceipts + (state.range(0) ? oracleRange("A.CREATE_DATE") : ""));
}
void BM_Receipts_Sqlite(benchmark::State& state)
{
    const std::string where = kReceiptsWhere + (state.range(0) ? sqliteRange("A.CREATE_DATE") : "");
    // Without an ORDER BY, SQL leaves open which 50 rows come first, so the page may differ from
    // the servlet's while the total is still comparable.
    runMapped(state, "SELECT COUNT(*)" + where, kReceiptsColumns + where + " LIMIT 50");
}

} // namespace

// DenseRange(0, 1) registers two runs, /0 without dates and /1 with the week. Wall-clock time is
// used because time spent waiting for an HTTP answer is not CPU time of the benchmark thread.
BENCHMARK(BM_Orders_Http)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Orders_Sqlite)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Returns_Http)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Returns_Sqlite)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Receipts_Http)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Receipts_Sqlite)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
