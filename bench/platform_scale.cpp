// Every window's heaviest statement on the large seed, on SQLite and on PostgreSQL: page 1 with
// its exact total through the query servlet over keep-alive HTTP, beside the plain
// hand-written query of the same rows and the best hand-written form found, all in one run;
// the program ends with each servlet figure as a ratio of both. Then the unfiltered order
// list's growth at 10%, 50% and 100% of the seed's orders (SQLite copies of the seed).
//
// PostgreSQL: TRAVO_BENCH_PG_DB names a database holding the large seed, else one is made in
// TRAVO_BENCH_PG_URI / TRAVO_TEST_PG_URI's server (travo_bench_large, seeded on first use);
// without any, the PostgreSQL runs are skipped.
#include "bench/LargeSeedBench.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/Seed.h"
#include "server/http/EmbeddedServer.h"
#include "server/query/ReadOnlyConnection.h"
#include "server/query/SchemaCatalog.h"
#include "server/sql/Translator.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using travo::server::EmbeddedServer;

// A count and a page statement written by hand, in SQL both engines read.
struct HandWritten {
    // The first column of its first row is taken as the total, so the statement must yield that
    // one number.
    std::string count;
    // Stepped to its last row, so the text has to carry its own LIMIT; nothing in the bench cuts
    // the rows short.
    std::string page;
};

// Registered as three benchmarks per engine (servlet, plain, best), and two more (before, after)
// when a rewrite is given. The benchmark closures keep their own copy, so a Case need not outlive
// registration.
struct Case {
    std::string name; // the window and its list
    // Sent without LIMIT or count statement; the page size travels beside it in the request.
    std::string oracle; // as the window sends it
    // The hand-written pages spell the same number in their LIMIT, so changing one without the
    // other would compare pages of different length.
    int pageSize; // as the window asks
    HandWritten plain; // the same rows, the query one would write first
    HandWritten best; // the fastest form found that gives the same rows and total
    // Where a rewrite of the translator changed the statement: what it printed before and
    // what it prints now on each engine, run alike on the reading connection, so that the
    // rewrite shows as a ratio in the same run.
    struct Rewrite {
        // One text for both engines, whereas the present output has a text for each.
        HandWritten before;
        HandWritten sqlite;
        HandWritten postgres;
    };
    // Empty in most cases; registerCase then adds no before and after runs.
    std::optional<Rewrite> rewrite = std::nullopt;
};

// The window's default week: the seven days up to today, as the rollback window fills it.
std::string dayBefore(int days)
{
    // Steps back in days of 86400 seconds and only then takes the local calendar date: 7 days are
    // 604800 seconds, 0 gives today.
    std::time_t when = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm local{};
    localtime_r(&when, &local);
    // A date such as 2024-01-31 takes 10 characters and the terminator, so 16 bytes leave room.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// One list for the window's statement and both hand-written forms, so that they carry the same
// columns. The blanks at both ends let it follow SELECT and precede FROM. These constants are
// built from one another and are initialised from top to bottom, so one must stay below those it
// uses.
const std::string kOrderColumns =
    " A.ORD_ID, A.ORD_CODE, A.ORD_DATE, A.ORD_TYPE, A.ORD_STATE, A.ORD_REMARK, A.BUY_ORGID,"
    " A.SALE_ORGID, A.SEND_ORGID, A.ITEM_COUNT, A.ITEM_MONEY, B.ORD_ITEM_ID, B.HIT_PRICE,"
    " B.ORD_QTY, D.ORG_NAME AS BUY_NAME, D.ORG_ABBR AS BUY_ABBR, D.ORG_NAME_PY AS BUY_NAME_PY,"
    " E.ORG_NAME AS SEND_NAME, E.ORG_ABBR AS SEND_ABBR, E.ORG_NAME_PY AS SEND_NAME_PY,"
    " F.PRODUCT_NAME, F.PRODUCT_NAME_PY, F.TRADE_NAME, F.TRADE_NAME_PY, F.UNIT_NAME, F.WRAP_NAME,"
    " F.DOSE_NAME, F.FULL_SPEC, F.FACTORY_NAME ";
// Ends inside the WHERE clause so that ordersCase can append a date condition and then the ORDER
// BY. A row whose LAST_OPERATE is NULL is dropped too, because NULL <> 'D' is not true; the
// hand-written forms keep the same comparison and so the same rows.
const std::string kOrdersOracle =
    " SELECT" + kOrderColumns
    + " FROM TRA_ORDER A, TRA_ORDER_ITEM B, BAS_ORG D, BAS_ORG E, BAS_PRODUCT F"
      " WHERE A.ORD_ID = B.ORD_ID AND A.BUY_ORGID = D.ORG_ID AND A.SEND_ORGID = E.ORG_ID"
      " AND B.PRODUCT_ID = F.PRODUCT_ID AND A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D' ";
// The buyers' table D is left out because its place is what differs between the two FROM clauses
// that share these joins.
const std::string kOrdersJoins = " JOIN TRA_ORDER_ITEM B ON A.ORD_ID = B.ORD_ID"
                                 " JOIN BAS_ORG E ON A.SEND_ORGID = E.ORG_ID"
                                 " JOIN BAS_PRODUCT F ON B.PRODUCT_ID = F.PRODUCT_ID";
// Also left open at the end of its WHERE, so the date condition can follow directly.
const std::string kOrdersWhere = " FROM TRA_ORDER A JOIN BAS_ORG D ON A.BUY_ORGID = D.ORG_ID"
                                 + kOrdersJoins
                                 + " WHERE A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D'";
// The buyers' name index walked: the page stops after its rows instead of sorting them all.
const std::string kOrdersWalked = " FROM BAS_ORG D CROSS JOIN TRA_ORDER A" + kOrdersJoins
                                  + " WHERE A.BUY_ORGID = D.ORG_ID AND A.LAST_OPERATE <> 'D'"
                                    " AND B.LAST_OPERATE <> 'D'";
// Oracle sorts NULL last in ascending order while SQLite sorts it first by default, so the place
// of NULL is spelled out to give one order on both engines.
const std::string kOrdersOrder = " ORDER BY D.ORG_NAME NULLS LAST, A.ORD_CODE NULLS LAST";

// The date range comes twice, once in Oracle's spelling and once in plain SQL, and both must mean
// the same range or the totals part. Two empty strings drop the filter, and the best page then
// walks from the buyers; with dates it keeps the ordinary join. B.ORD_ITEM_ID settles ties: the
// items of one order share buyer name and order code, so without it the cut at 20 could fall among
// them in any order.
Case ordersCase(const std::string& name, const std::string& oracleDates, const std::string& dates)
{
    return {name,
            kOrdersOracle + oracleDates + " ORDER BY D.ORG_NAME, A.ORD_CODE ",
            20,
            {"SELECT COUNT(*)" + kOrdersWhere + dates,
             "SELECT" + kOrderColumns + kOrdersWhere + dates + kOrdersOrder + " LIMIT 20"},
            {"SELECT COUNT(*)" + kOrdersWhere + dates,
             "SELECT" + kOrderColumns + (dates.empty() ? kOrdersWalked : kOrdersWhere) + dates
                 + kOrdersOrder + ", B.ORD_ITEM_ID LIMIT 20"}};
}

// Builds the statements afresh at each call, with dates counted from the current day. The oracle
// text and the hand-written texts of a case must be edited together, since no code checks that
// they select the same rows; the total shown with each run is the visible hint.
std::vector<Case> cases()
{
    // Both days are included: on the 15th the range runs from the 8th at 00:00:00 to the 15th at
    // 23:59:59.
    const std::string from = dayBefore(7), to = dayBefore(0);
    const std::string week =
        " AND A.ORD_DATE BETWEEN '" + from + " 00:00:00' AND '" + to + " 23:59:59'";
    // The same bounds as the plain condition, wrapped in to_date as the window sends them, which
    // gives the translator that call to handle.
    const std::string oracleWeek = " AND A.ORD_DATE between to_date('" + from
                                   + " 00:00:00','yyyy-mm-dd HH24:MI:SS') and to_date('" + to
                                   + " 23:59:59','yyyy-mm-dd HH24:MI:SS')";
    // The order list without dates must stay first: main takes the front element for the growth
    // runs.
    std::vector<Case> all = {ordersCase("rollback orders, dates cleared", "", ""),
                             ordersCase("rollback orders, last week", oracleWeek, week)};

    // Shared by both counts and the plain page. The best page repeats the conditions because it
    // names the tables in another order.
    const std::string returnsWhere =
        " FROM TRA_RETURN A JOIN TRA_SEND D ON A.SEND_ID = D.SEND_ID"
        " JOIN BAS_PRODUCT B ON D.PRODUCT_ID = B.PRODUCT_ID JOIN BAS_ORG C ON D.SALE_ORGID ="
        " C.ORG_ID JOIN BAS_ORG E ON D.BUY_ORGID = E.ORG_ID"
        " WHERE D.LAST_OPERATE <> 'D' AND A.LAST_OPERATE <> 'D'";
    const std::string returnsColumns =
        "SELECT '0' AS SELECTED, A.*, B.PRODUCT_NAME, B.UNIT_NAME, B.TRADE_NAME, B.DOSE_NAME,"
        " B.FULL_SPEC, B.FACTORY_NAME, C.ORG_NAME AS SALE_NAME, E.ORG_NAME AS BUY_NAME,"
        " D.ORD_CODE, D.HIT_PRICE, D.RECEIVE_QTY, D.LOT_NO, D.INSURE_DATE, D.ORD_DATE";
    // In the best page, CROSS JOIN with its condition in WHERE matters to SQLite, which does not
    // reorder tables across a CROSS JOIN: TRA_SEND stays the outer loop, so rows can arrive in
    // ORD_CODE order and the scan can stop at the limit. To PostgreSQL it is an ordinary inner
    // join. A.RETURN_ID orders the returns that share an order code.
    all.push_back(
        {"buyer returns, dates cleared",
         " SELECT '0' AS SELECTED, A.*, B.PRODUCT_NAME, B.UNIT_NAME, B.TRADE_NAME, B.DOSE_NAME,"
         " B.FULL_SPEC, B.FACTORY_NAME, C.ORG_NAME AS SALE_NAME, E.ORG_NAME AS BUY_NAME,"
         " D.ORD_CODE, D.HIT_PRICE, D.RECEIVE_QTY, D.LOT_NO, D.INSURE_DATE, D.ORD_DATE"
         " FROM TRA_RETURN A, TRA_SEND D, BAS_PRODUCT B, BAS_ORG C, BAS_ORG E"
         " WHERE D.PRODUCT_ID=B.PRODUCT_ID AND A.SEND_ID=D.SEND_ID AND D.LAST_OPERATE <> 'D'"
         " AND A.LAST_OPERATE <> 'D' AND D.BUY_ORGID=E.ORG_ID AND D.SALE_ORGID=C.ORG_ID"
         " ORDER BY D.ORD_CODE ",
         20,
         {"SELECT COUNT(*)" + returnsWhere,
          returnsColumns + returnsWhere + " ORDER BY D.ORD_CODE NULLS LAST LIMIT 20"},
         {"SELECT COUNT(*)" + returnsWhere,
          returnsColumns
              + " FROM TRA_SEND D CROSS JOIN TRA_RETURN A"
                " JOIN BAS_PRODUCT B ON D.PRODUCT_ID = B.PRODUCT_ID JOIN BAS_ORG C ON"
                " D.SALE_ORGID = C.ORG_ID JOIN BAS_ORG E ON D.BUY_ORGID = E.ORG_ID"
                " WHERE A.SEND_ID = D.SEND_ID AND D.LAST_OPERATE <> 'D'"
                " AND A.LAST_OPERATE <> 'D' ORDER BY D.ORD_CODE NULLS LAST, A.RETURN_ID"
                " LIMIT 20"}});

    // The flags and the delete mark are all tested on TRA_SEND; the three joins add names and drop
    // a row whose product or organisation is not found.
    const std::string receiptsWhere =
        " FROM TRA_SEND A JOIN BAS_PRODUCT C ON A.PRODUCT_ID = C.PRODUCT_ID"
        " JOIN BAS_ORG E ON A.BUY_ORGID = E.ORG_ID JOIN BAS_ORG D ON A.SALE_ORGID = D.ORG_ID"
        " WHERE A.SEND_FLAG = '1' AND A.RECEIVE_FLAG = '1' AND A.LAST_OPERATE <> 'D'";
    const std::string receiptsColumns =
        "SELECT A.*, C.PRODUCT_NAME, C.TRADE_NAME, C.DOSE_NAME, C.FULL_SPEC, C.FACTORY_NAME,"
        " D.ORG_NAME AS SALE_NAME, E.ORG_NAME AS BUY_NAME";
    // The window asks for no order, so the plain page may stop at whichever 20 rows come first.
    // The best page adds SEND_ID, which makes the page the same on every run.
    all.push_back(
        {"buyer receipts, dates cleared",
         " SELECT A.*, C.PRODUCT_NAME, C.TRADE_NAME, C.DOSE_NAME, C.FULL_SPEC,"
         " C.FACTORY_NAME, D.ORG_NAME AS SALE_NAME, E.ORG_NAME AS BUY_NAME"
         " FROM TRA_SEND A, BAS_PRODUCT C, BAS_ORG E, BAS_ORG D"
         " WHERE A.SEND_FLAG = '1' AND A.RECEIVE_FLAG = '1'"
         " AND A.PRODUCT_ID=C.PRODUCT_ID AND A.SALE_ORGID=D.ORG_ID"
         " AND A.BUY_ORGID=E.ORG_ID AND A.LAST_OPERATE <>'D' ",
         20,
         {"SELECT COUNT(*)" + receiptsWhere, receiptsColumns + receiptsWhere + " LIMIT 20"},
         {"SELECT COUNT(*)" + receiptsWhere,
          receiptsColumns + receiptsWhere + " ORDER BY A.SEND_ID LIMIT 20"}});

    // BAS_ORG is joined twice, as A for the owner and as B for the other organisation, so a
    // setting needs both to be found.
    const std::string settingsWhere = " FROM STK_ORG_SET C JOIN BAS_ORG A ON A.ORG_ID ="
                                      " C.OWNER_ORGID JOIN BAS_ORG B ON B.ORG_ID = C.ORG_ID"
                                      " WHERE C.LAST_OPERATE <> 'D'";
    const std::string settingsColumns = "SELECT A.ORG_NAME AS OWNER_ORGNAME, B.ORG_NAME, C.*";
    // The best count swaps the joins for EXISTS tests. The totals agree only while ORG_ID is
    // unique in BAS_ORG: with an id stored twice, the join would count its setting twice and
    // EXISTS once. The best page starts from the owners, in name order, and ends its sort with
    // both ids to settle equal names.
    all.push_back(
        {"stock-open settings",
         " select a.org_name as Owner_OrgName, b.org_name, c.*  from bas_org a, bas_org b,"
         " stk_org_set c where a.org_id = c.owner_orgid and b.org_id = c.org_id and "
         "c.last_operate <> 'D'  order by a.org_name, b.org_name ",
         20,
         {"SELECT COUNT(*)" + settingsWhere,
          settingsColumns + settingsWhere
              + " ORDER BY A.ORG_NAME NULLS LAST, B.ORG_NAME NULLS LAST LIMIT 20"},
         {"SELECT COUNT(*) FROM STK_ORG_SET C WHERE C.LAST_OPERATE <> 'D' AND EXISTS (SELECT 1"
          " FROM BAS_ORG A WHERE A.ORG_ID = C.OWNER_ORGID) AND EXISTS (SELECT 1 FROM BAS_ORG B"
          " WHERE B.ORG_ID = C.ORG_ID)",
          settingsColumns
              + " FROM BAS_ORG A CROSS JOIN STK_ORG_SET C JOIN BAS_ORG B ON B.ORG_ID = C.ORG_ID"
                " WHERE A.ORG_ID = C.OWNER_ORGID AND C.LAST_OPERATE <> 'D'"
                " ORDER BY A.ORG_NAME NULLS LAST, B.ORG_NAME NULLS LAST, C.OWNER_ORGID, C.ORG_ID"
                " LIMIT 20"}});

    // Spliced into every form of the statement, so they all ask about the same organisation.
    const std::string owner = "30000000";
    // IN keeps an organisation once however many groups it shares with the owner. If X sits in two
    // of the owner's groups, the self-join of UNI_ORG yields X twice, yet A gives one row; a plain
    // join here would raise the total. The owner is a member of its own groups and is taken out by
    // the first condition.
    const std::string candidatesWhere =
        " FROM BAS_ORG A WHERE A.ORG_ID <> '" + owner
        + "' AND A.ORG_ID IN (SELECT U.ORG_ID FROM UNI_ORG U JOIN UNI_ORG V ON V.UNION_ID ="
          " U.UNION_ID WHERE V.ORG_ID = '"
        + owner
        + "' AND V.LAST_OPERATE <> 'D' AND U.LAST_OPERATE <> 'D')"
          " AND NOT EXISTS (SELECT 1 FROM STK_ORG_SET S WHERE S.OWNER_ORGID = '"
        + owner + "' AND S.ORG_ID = A.ORG_ID AND S.LAST_OPERATE <> 'D')";
    // The translation before the semi-join rewrite: the DISTINCT sub-selects joined.
    const std::string candidatesJoined =
        " (SELECT DISTINCT U.ORG_ID FROM UNI_ORG U, (SELECT DISTINCT UNION_ID FROM UNI_ORG"
        " WHERE ORG_ID = '"
        + owner
        + "' AND LAST_OPERATE <> 'D') V WHERE U.UNION_ID = V.UNION_ID"
          " AND U.LAST_OPERATE <> 'D') D LEFT JOIN (SELECT * FROM STK_ORG_SET WHERE OWNER_ORGID = '"
        + owner + "' AND LAST_OPERATE <> 'D') B ON D.ORG_ID = B.ORG_ID WHERE D.ORG_ID = A.ORG_ID"
        + " AND B.ORG_ID IS NULL AND D.ORG_ID <> '" + owner + "'";
    // And after it: the organisations' join a semi-join on both engines, the groups' members
    // one only on PostgreSQL (SQLite keeps the join there).
    auto candidatesSemiJoined = [&owner](bool groupsToo) {
        // A repeated UNION_ID changes nothing inside IN, so DISTINCT is printed only for the form
        // that joins the groups as a table.
        const std::string groups = "SELECT " + std::string(groupsToo ? "" : "DISTINCT ")
                                   + "UNION_ID FROM UNI_ORG WHERE ORG_ID = '" + owner
                                   + "' AND LAST_OPERATE <> 'D'";
        // The owner and delete conditions stand inside the sub-select, before the outer join.
        // B.ORG_ID IS NULL then keeps the organisations that found no live setting; testing B's
        // owner in the outer WHERE would instead drop exactly those rows.
        return " FROM BAS_ORG A LEFT JOIN (SELECT * FROM STK_ORG_SET WHERE OWNER_ORGID = '" + owner
               + "' AND LAST_OPERATE <> 'D') B ON A.ORG_ID = B.ORG_ID WHERE A.ORG_ID IN"
                 " (SELECT U.ORG_ID FROM UNI_ORG U"
               + (groupsToo ? " WHERE U.UNION_ID IN (" + groups + ")"
                            : ", (" + groups + ") V WHERE U.UNION_ID = V.UNION_ID")
               + " AND U.LAST_OPERATE <> 'D') AND B.ORG_ID IS NULL AND A.ORG_ID <> '" + owner + "'";
    };
    // Every row that passes B.ORG_ID IS NULL found no partner in B, so these keys are all NULL and
    // leave the order as it is. They are kept so that the timed text matches the translator's.
    const std::string settingsKeys =
        " B.OWNER_ORGID NULLS LAST, B.ORG_ID NULLS LAST, B.SHOW_QTY NULLS LAST,"
        " B.LAST_USER NULLS LAST, B.LAST_USER_ID NULLS LAST, B.LAST_UPDATE NULLS LAST,"
        " B.LAST_OPERATE NULLS LAST";
    // Kept apart from the ORDER BY so that either engine's FROM clause fits between the two.
    const std::string candidatesSemiPage = "SELECT '0' AS SELECTED, A.ORG_CODE, A.ORG_NAME,"
                                           " A.ORG_ID";
    // The earlier form also sorts by D.ORG_ID, which equals A.ORG_ID there, so both give the same
    // page.
    const std::string candidatesSemiOrder =
        " ORDER BY A.ORG_NAME NULLS LAST, A.ORG_ID NULLS LAST," + settingsKeys + " LIMIT 20";
    // Ends without LIMIT: the plain form adds only that, the best form first adds A.ORG_ID to
    // settle equal names.
    const std::string candidatesPage = "SELECT '0' AS SELECTED, A.ORG_CODE, A.ORG_NAME, A.ORG_ID"
                                       + candidatesWhere + " ORDER BY A.ORG_NAME NULLS LAST";
    // The rewrite lists the earlier text, then SQLite's, then PostgreSQL's; the flag false gives
    // the joined groups and true the nested IN, so swapping them would time the wrong text on each
    // engine. The joined fragment has no FROM of its own, which is why its count puts a comma and
    // its page a CROSS JOIN before it.
    all.push_back(
        {"stock-open add candidates",
         " select '0' as selected,a.org_code,a.org_name,a.org_id  from bas_org a, ( select *"
         " from stk_org_set where owner_orgid = '"
             + owner
             + "' and last_operate<> 'D' ) b, (select distinct u.org_id from uni_org u,"
               " ( select distinct union_id from uni_org where org_id = '"
             + owner
             + "' and last_operate <> 'D' ) v where u.union_id = v.union_id and"
               " u.last_operate<> 'D' ) d  where  d.org_id = a.org_id  and d.org_id ="
               " b.org_id(+)  and b.org_id is null and d.org_id <> '"
             + owner + "' order by a.org_name ",
         20,
         {"SELECT COUNT(*)" + candidatesWhere, candidatesPage + " LIMIT 20"},
         {"SELECT COUNT(*)" + candidatesWhere, candidatesPage + ", A.ORG_ID LIMIT 20"},
         Case::Rewrite{
             {"SELECT COUNT(*) FROM (SELECT 1 FROM BAS_ORG A," + candidatesJoined + ") N",
              "SELECT '0' AS SELECTED, A.ORG_CODE, A.ORG_NAME, A.ORG_ID FROM BAS_ORG A CROSS JOIN"
                  + candidatesJoined + " ORDER BY A.ORG_NAME NULLS LAST, A.ORG_ID NULLS LAST,"
                  + " D.ORG_ID NULLS LAST," + settingsKeys + " LIMIT 20"},
             {"SELECT COUNT(*) FROM (SELECT 1" + candidatesSemiJoined(false) + ") N",
              candidatesSemiPage + candidatesSemiJoined(false) + candidatesSemiOrder},
             {"SELECT COUNT(*) FROM (SELECT 1" + candidatesSemiJoined(true) + ") N",
              candidatesSemiPage + candidatesSemiJoined(true) + candidatesSemiOrder}}});

    // Used by this case and by the products case below.
    const std::string group = "1000";
    // COALESCE makes a membership with a NULL mark count as live. Without it the comparison would
    // be unknown, the sub-select would find nothing, and a present member would be listed as a
    // candidate.
    const std::string membersWhere = " FROM BAS_ORG A WHERE A.ENABLE_FLAG = '1' AND NOT EXISTS"
                                     " (SELECT 1 FROM UNI_ORG B WHERE B.UNION_ID = '"
                                     + group
                                     + "' AND B.ORG_ID = A.ORG_ID"
                                       " AND COALESCE(B.LAST_OPERATE, '0') <> 'D')";
    // Leaves out the six other constant columns of the window's statement; they depend on no table
    // and change neither the rows nor the total.
    const std::string membersPage = "SELECT '0' AS SELECTED, A.ORG_ID, A.ORG_NAME" + membersWhere
                                    + " ORDER BY A.ORG_NAME NULLS LAST";
    // Oracle's (+) marks the side that may be missing, so together with B.ORG_ID IS NULL this
    // keeps the organisations without a live membership. The hand-written forms say the same with
    // NOT EXISTS.
    all.push_back(
        {"group member-add candidates",
         " SELECT '0' AS SELECTED, '0' AS BUYER_FLAG, '0' AS SALER_FLAG, '0' AS SENDER_FLAG,"
         " '0' AS ADMIN_FLAG, CAST('' AS CHAR(10)) AS ORG_TYPE_ID,"
         " CAST(' ' AS VARCHAR2(100)) AS REMARK, A.org_id, a.org_name FROM BAS_ORG A,"
         " ( SELECT ORG_ID FROM UNI_ORG WHERE NVL(LAST_OPERATE, '0') <> 'D' AND Union_ID='"
             + group
             + "' ) B  WHERE A.ENABLE_FLAG= '1' AND B.ORG_ID IS NULL AND A.ORG_ID=B.ORG_ID(+)"
               " ORDER BY A.ORG_NAME ",
         20,
         {"SELECT COUNT(*)" + membersWhere, membersPage + " LIMIT 20"},
         {"SELECT COUNT(*)" + membersWhere, membersPage + ", A.ORG_ID LIMIT 20"}});

    // The substitutes 'NULL' and 'null' are ordinary strings; anything other than 'D' would serve,
    // since they only let a row without a mark pass as live.
    const std::string productsWhere =
        " FROM BAS_PRODUCT A WHERE COALESCE(A.LAST_OPERATE, 'NULL') <> 'D' AND A.ENABLE_FLAG ="
        " '1' AND NOT EXISTS (SELECT 1 FROM UNI_PRODUCT B WHERE B.UNION_ID = '"
        + group + "' AND B.PRODUCT_ID = A.PRODUCT_ID AND COALESCE(B.LAST_OPERATE, 'null') <> 'D')";
    // Inside the sub-select A means UNI_PRODUCT, outside it BAS_PRODUCT. The window gives no
    // order, so the best page sorts by PRODUCT_ID for a repeatable page while the plain one takes
    // any 20 rows.
    all.push_back(
        {"group products not maintained",
         " SELECT '0' AS SELECTED,A.* FROM BAS_PRODUCT A, ( SELECT A.PRODUCT_ID FROM UNI_PRODUCT"
         " A WHERE A.UNION_ID='"
             + group
             + "' AND nvl(A.LAST_OPERATE,'null') <> 'D' ) B "
               " WHERE NVL(A.LAST_OPERATE,'NULL')<>'D' AND A.PRODUCT_ID=B.PRODUCT_ID(+) "
               " AND A.ENABLE_FLAG='1' AND B.PRODUCT_ID IS NULL ",
         20,
         {"SELECT COUNT(*)" + productsWhere,
          "SELECT '0' AS SELECTED, A.*" + productsWhere + " LIMIT 20"},
         {"SELECT COUNT(*)" + productsWhere,
          "SELECT '0' AS SELECTED, A.*" + productsWhere + " ORDER BY A.PRODUCT_ID LIMIT 20"}});

    // The conditions on C belong in ON: a product without a price then stays, with C's columns
    // NULL. Moved to WHERE they would be unknown for such a product and drop it from the list.
    const std::string quoteWhere =
        " FROM UNI_PRODUCT B JOIN BAS_PRODUCT A ON A.PRODUCT_ID = B.PRODUCT_ID"
        " LEFT JOIN PRC_UNI_PRICE_PRODUCT C ON C.PRODUCT_ID = B.PRODUCT_ID AND C.SALE_ORGID ="
        " '1001' AND C.UNION_ID = '1005' AND C.LAST_OPERATE <> 'D'"
        " WHERE B.UNION_ID = '1005' AND A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D'";
    // The ProductID alias comes from BAS_PRODUCT and is filled on every row, while the columns of
    // C.* are NULL for a product without a price.
    const std::string quotePage =
        "SELECT A.PRODUCT_SERIAL, A.PRODUCT_NAME, A.PRODUCT_ID AS ProductID, A.TRADE_NAME,"
        " A.FULL_SPEC, A.DOSE_NAME, A.WRAP_NAME, A.FACTORY_NAME, A.PRODUCT_LEVEL,"
        " '0' AS SELECTED, C.*"
        + quoteWhere + " ORDER BY A.PRODUCT_NAME NULLS LAST";
    // The best count leaves out the price table, since an outer join removes no rows. It matches
    // the plain count only while a product has at most one live price for this seller and group:
    // two would count as 2 in the plain form and 1 in the best.
    all.push_back(
        {"enterprise quotes",
         " SELECT A.PRODUCT_SERIAL, A.PRODUCT_NAME, a.product_id as ProductID, A.TRADE_NAME,"
         " A.FULL_SPEC, A.DOSE_NAME, A.WRAP_NAME, A.FACTORY_NAME, A.PRODUCT_LEVEL,"
         " '0' as SELECTED, C.*  FROM BAS_PRODUCT A, UNI_PRODUCT B, (select * from"
         " PRC_UNI_PRICE_PRODUCT where SALE_ORGID = '1001' and UNION_ID = '1005' and"
         " LAST_OPERATE <> 'D' ) C  WHERE A.PRODUCT_ID = B.PRODUCT_ID"
         " and b.product_id = c.product_id(+) AND A.LAST_OPERATE <> 'D'"
         " AND B.LAST_OPERATE <> 'D' AND B.UNION_ID = '1005' order by A.PRODUCT_NAME ",
         20,
         {"SELECT COUNT(*)" + quoteWhere, quotePage + " LIMIT 20"},
         {"SELECT COUNT(*) FROM UNI_PRODUCT B JOIN BAS_PRODUCT A ON A.PRODUCT_ID = B.PRODUCT_ID"
          " WHERE B.UNION_ID = '1005' AND A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D'",
          quotePage + ", A.PRODUCT_ID LIMIT 20"}});

    // Reaches the announcements through the user's memberships, so a group the user does not
    // belong to contributes nothing.
    const std::string noticesWhere =
        " FROM UNI_USER_UNION A JOIN SYS_AFFICHE B ON B.UNION_ID = A.UNION_ID"
        " JOIN UNI_UNION C ON C.UNION_ID = B.UNION_ID"
        " WHERE A.LAST_OPERATE <> 'D' AND A.USER_ID = '70000000' AND B.CREATE_DATE >= '"
        + dayBefore(15) + " 00:00:00' AND B.CREATE_DATE <= '" + to + " 23:59:59'";
    // NULLS FIRST spells out Oracle's default for a descending sort. The date range already
    // excludes NULL dates, so it does not change the rows here.
    const std::string noticesPage =
        "SELECT B.*, C.UNION_NAME" + noticesWhere + " ORDER BY B.CREATE_DATE DESC NULLS FIRST";
    // The best page adds B.ID so that announcements with the same date keep a fixed order.
    all.push_back({"announcements, last 15 days",
                   " SELECT B.*, C.UNION_NAME FROM UNI_USER_UNION A, SYS_AFFICHE B, UNI_UNION C"
                   " WHERE A.UNION_ID = B.UNION_ID AND B.UNION_ID = C.UNION_ID"
                   " AND A.LAST_OPERATE <> 'D' AND A.USER_ID = '70000000'"
                   " AND B.CREATE_DATE >= to_date('"
                       + dayBefore(15)
                       + " 00:00:00','yyyy-mm-dd HH24:MI:SS') AND B.CREATE_DATE <= to_date('" + to
                       + " 23:59:59','yyyy-mm-dd HH24:MI:SS') ORDER BY B.CREATE_DATE DESC",
                   20,
                   {"SELECT COUNT(*)" + noticesWhere, noticesPage + " LIMIT 20"},
                   {"SELECT COUNT(*)" + noticesWhere, noticesPage + ", B.ID LIMIT 20"}});
    return all;
}

// A servlet and a reading connection on one database.
struct Engine {
    // Part of the benchmark names, and compared with "postgres" to choose the rewritten text, so
    // that spelling must match the one main passes.
    std::string name;
    std::unique_ptr<EmbeddedServer> server;
    // Sent as the bearer token with every servlet request.
    std::string token;
    // Runs the hand-written statements in this process, without HTTP or JSON in their time.
    std::unique_ptr<travo::db::Connection> reader;
};

// Returned on the heap because registered benchmarks hold a reference to the Engine: main's vector
// may move its pointers as it grows, but the Engine itself stays put.
std::unique_ptr<Engine> startEngine(const std::string& name, const std::string& db)
{
    auto engine = std::make_unique<Engine>();
    engine->name = name;
    EmbeddedServer::Options options;
    // Either a SQLite file or a PostgreSQL address; the reading connection below opens the same
    // one, so both sides see the same data.
    options.dbFile = db;
    options.seed = "none";
    options.statementTimeout = std::chrono::seconds(120);
    engine->server = std::make_unique<EmbeddedServer>(options);
    engine->server->start();
    engine->token = engine->server->openSession({"1000", "admin", "系统管理员", "1000", "", ""});
    engine->reader = std::make_unique<travo::db::Connection>(travo::db::openReadOnly(db));
    if (!engine->reader->postgres())
        engine->reader->exec("PRAGMA mmap_size = 1073741824"); // as the servlet reads
    return engine;
}

// An empty result means that no server is configured, and main then starts no PostgreSQL engine.
std::string postgresDatabase()
{
    // A variable that is set but empty counts as unset. A database named this way is returned as
    // it is, without creating or seeding anything.
    if (const char* db = std::getenv("TRAVO_BENCH_PG_DB"); db && *db)
        return db;
    std::string admin;
    // The first one with a value wins, so the bench's own variable goes before the tests'.
    for (const char* name : {"TRAVO_BENCH_PG_URI", "TRAVO_TEST_PG_URI"}) {
        if (const char* uri = std::getenv(name); uri && *uri) {
            admin = uri;
            break;
        }
    }
    if (admin.empty())
        return {};
    PGconn* conn = PQconnectdb(admin.c_str());
    PQclear(PQexec(conn, "CREATE DATABASE travo_bench_large")); // fails when it exists
    PQfinish(conn);
    // Keeps everything up to the last slash and puts the bench database's name behind it:
    // server/postgres becomes server/travo_bench_large. Anything after that slash, parameters
    // included, is dropped.
    const std::string uri = admin.substr(0, admin.rfind('/') + 1) + "travo_bench_large";
    travo::db::Connection connection = travo::db::openWritable(uri);
    // Seeding happens only in an empty database, so later runs reuse the data.
    if (travo::db::isEmptyDatabase(connection)) {
        std::cerr << "generating the large seed on PostgreSQL ...\n";
        travo::db::seedDatabase(connection, "large");
    }
    return uri;
}

// Times the whole round trip: the request, the servlet's work and the receipt of the reply. The
// client and the request body are made before the loop, and the JSON is parsed after it, so
// neither is counted.
void servletPage(benchmark::State& state, Engine& engine, const std::string& sql, int pageSize)
{
    httplib::Client client(engine.server->url());
    client.set_bearer_token_auth(engine.token);
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true); // as the workbench keeps its connection
    // Longer than the 120 seconds given to the server as statement timeout, so a statement that
    // runs out of time there can still be answered before the client gives up.
    client.set_read_timeout(180);
    const std::string body = nlohmann::json{
        {"sql", sql},
        {"pageNum", 1},
        {"pageSize", pageSize},
        {"queryType", 2}}.dump();
    // Holds the latest reply so that the total can be read once the timing is over.
    std::string last;
    for (auto _ : state) {
        auto reply = client.Post("/VelmoraSelectServlet", body, "application/json");
        // A missing reply is a transport failure, another status an answer with an error.
        // Returning at once also avoids parsing an empty string below; the reporter leaves a run
        // marked this way out of its ratios.
        if (!reply || reply->status != 200) {
            state.SkipWithError(reply ? reply->body.c_str() : "no answer");
            return;
        }
        // Moved, not copied, so that a large page adds no copying to the timed loop.
        last = std::move(reply->body);
    }
    // Shown beside the run, where it can be compared with the total of the hand-written forms.
    state.counters["total"] = nlohmann::json::parse(last)["total"].get<double>();
}

// Count and page run one after the other in each iteration, because the servlet's figure also
// covers both. The Statement objects are built inside the loop, so that cost is part of the time.
void handWritten(benchmark::State& state, Engine& engine, const HandWritten& sql)
{
    std::int64_t total = 0;
    for (auto _ : state) {
        travo::db::Statement count(*engine.reader, sql.count);
        // COUNT(*) without GROUP BY yields exactly one row, even over no rows, so one step is
        // enough.
        count.step();
        total = count.integer(0);
        travo::db::Statement page(*engine.reader, sql.page);
        // Reads every cell of every row, since a page that is stepped but not read could cost less
        // than one delivered. DoNotOptimize keeps the compiler from discarding the unused text.
        while (page.step()) {
            for (int c = 0; c < page.columnCount(); ++c)
                benchmark::DoNotOptimize(page.text(c));
        }
    }
    state.counters["total"] = static_cast<double>(total);
}

// The console's lines, then each servlet figure over its hand-written ones.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Called by the library as results come in; the times are gathered here and set against each
    // other in Finalize, when all forms of a statement have run.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A failed run has no usable time. Without an entry its row is later skipped instead
            // of showing a false ratio.
            if (!run.error_occurred)
                seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    // Prints after the library's own output. The map is sorted by name, so the rows follow the
    // alphabet and not the order of registration.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-48s %10s %10s %10s %9s %9s\n", "statement / engine", "servlet", "plain",
                    "best", "vs plain", "vs best");
        for (const auto& [name, servlet] : seconds_) {
            // The slash at the end relies on the settings the library appends to a name, as in
            // "... / sqlite/servlet/min_time:0.300/real_time". With neither MinTime nor
            // UseRealTime set, the name would end in "/servlet" and no row would be found.
            const std::string form = "/servlet/";
            const std::size_t at = name.find(form);
            if (at == std::string::npos)
                continue;
            // Swaps only the form in the middle and keeps the appended settings, so the forms must
            // be registered with the same settings to find each other.
            auto other = [&, at = at](const char* which) {
                return seconds_.find(name.substr(0, at) + which + name.substr(at + form.size()));
            };
            const auto plain = other("/plain/");
            const auto best = other("/best/");
            // Happens when a form failed or a benchmark filter left it out; the row is dropped.
            if (plain == seconds_.end() || best == seconds_.end())
                continue;
            // Above 1 the servlet is slower: 12.0 ms against a plain 8.0 ms prints 1.50. The label
            // is the name up to the form, that is the statement and its engine.
            std::printf("%-48s %10.1f %10.1f %10.1f %9.2f %9.2f\n", name.substr(0, at).c_str(),
                        servlet, plain->second, best->second, servlet / plain->second,
                        servlet / best->second);
        }
        printRewrites();
    }

private:
    // Each rewritten statement as the translator prints it now over what it printed before.
    void printRewrites() const
    {
        // Delays the heading until a pair is found, so a run without rewritten statements prints
        // no empty table.
        bool first = true;
        for (const auto& [name, before] : seconds_) {
            const std::string form = "/before/";
            const std::size_t at = name.find(form);
            if (at == std::string::npos)
                continue;
            const auto after =
                seconds_.find(name.substr(0, at) + "/after/" + name.substr(at + form.size()));
            if (after == seconds_.end())
                continue;
            // Below 1 the rewrite gained time: 40.0 ms before and 10.0 ms after give 0.25.
            if (first)
                std::printf("\n%-48s %10s %10s %9s\n", "rewritten statement / engine", "before",
                            "after", "ratio");
            first = false;
            std::printf("%-48s %10.1f %10.1f %9.2f\n", name.substr(0, at).c_str(), before,
                        after->second, after->second / before);
        }
    }

    // Keyed by the full benchmark name; a repeated run of the same name replaces the earlier time.
    std::map<std::string, double> seconds_; // in the runs' unit (ms)
};

// A copy of the SQLite seed keeping the first `percent` of its orders (and their items).
std::string ordersShare(int percent)
{
    // The share is part of the file name, so 10 gives a name ending in ".orders10.db" and the
    // copies stand side by side.
    const std::string copy =
        travo::bench::largeDatabase() + ".orders" + std::to_string(percent) + ".db";
    // A finished copy is reused as it is, so a changed seed under the same name needs the old
    // copies removed first.
    if (std::filesystem::exists(copy))
        return copy;
    // The work is done under a temporary name. An interrupted run therefore leaves no half-trimmed
    // file that the check above would accept, and its remains are overwritten next time.
    std::filesystem::copy_file(travo::bench::largeDatabase(), copy + ".partial",
                               std::filesystem::copy_options::overwrite_existing);
    {
        // Lives in a block of its own so that the connection is closed before the file gets its
        // final name.
        travo::db::Connection connection = travo::db::openWritable(copy + ".partial");
        // Order ids are text, hence the cast, and are taken to run upwards from 1000 with 2000 to
        // a percent: 10 keeps ids below 21000, 50 those below 101000. Orders must go first,
        // because the items are removed by their missing order. ANALYZE then renews the
        // statistics, so SQLite plans for the smaller tables.
        connection.exec("DELETE FROM TRA_ORDER WHERE CAST(ORD_ID AS INTEGER) >= 1000 + "
                        + std::to_string(2000 * percent)
                        + "; DELETE FROM TRA_ORDER_ITEM WHERE ORD_ID NOT IN"
                          " (SELECT ORD_ID FROM TRA_ORDER); ANALYZE;");
    }
    std::filesystem::rename(copy + ".partial", copy);
    return copy;
}

// Only registers; the closures run later, in RunSpecifiedBenchmarks. They copy the case but refer
// to the engine, which must therefore live until the runs are over.
void registerCase(Engine& engine, const Case& c, const std::string& stem)
{
    auto add = [&](const char* form, auto run) {
        // Real time is needed because much of the work happens outside the benchmark's thread, in
        // the server or in PostgreSQL, where its CPU time would miss it. All forms share these
        // settings, on which the reporter's name matching depends.
        benchmark::RegisterBenchmark((stem + "/" + form).c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.3);
    };
    add("servlet",
        [&engine, c](benchmark::State& s) { servletPage(s, engine, c.oracle, c.pageSize); });
    add("plain", [&engine, c](benchmark::State& s) { handWritten(s, engine, c.plain); });
    add("best", [&engine, c](benchmark::State& s) { handWritten(s, engine, c.best); });
    if (c.rewrite) {
        // Chosen now, by the engine's name. The closure below captures the text by value, so it
        // holds a copy and not this reference.
        const HandWritten& after =
            engine.name == "postgres" ? c.rewrite->postgres : c.rewrite->sqlite;
        add("before",
            [&engine, c](benchmark::State& s) { handWritten(s, engine, c.rewrite->before); });
        add("after", [&engine, after](benchmark::State& s) { handWritten(s, engine, after); });
    }
}

// With TRAVO_BENCH_SHOW_SQL set: each window statement as the SQLite servlet runs it (page
// and count), to read its plan beside the hand-written forms' without running the bench.
bool showTranslations(const std::vector<Case>& all)
{
    const char* wanted = std::getenv("TRAVO_BENCH_SHOW_SQL");
    if (!wanted || !*wanted)
        return false;
    travo::query::ReadOnlyConnection connection(travo::bench::largeDatabase());
    connection.setPhase(travo::query::ReadOnlyConnection::Phase::Catalog);
    travo::query::SchemaCatalog catalog(connection);
    for (const Case& c : all) {
        const auto translation = travo::sql::translateToSqlite(c.oracle, catalog, true);
        // The translated page has no limit of its own, so it is added here. The name goes behind
        // an SQL comment mark and each statement ends in a semicolon, so the output can be fed to
        // a SQLite shell.
        std::printf("-- %s\n%s LIMIT %d;\n%s;\n\n", c.name.c_str(), translation.sql.c_str(),
                    c.pageSize, translation.countSql.c_str());
    }
    return true;
}

} // namespace

// The library takes its own flags first, and the printing mode returns before any server is
// started. All engines and benchmarks are then set up before the first measurement.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (showTranslations(cases()))
        return 0;
    // Declared here so that the engines outlive the runs; the registered closures refer to them.
    std::vector<std::unique_ptr<Engine>> engines;
    engines.push_back(startEngine("sqlite", travo::bench::largeDatabase()));
    if (const std::string pg = postgresDatabase(); !pg.empty())
        engines.push_back(startEngine("postgres", pg));
    const std::vector<Case> all = cases();
    // The engine's name is part of the stem, so the ratios compare forms on one engine and never
    // across two.
    for (const Case& c : all) {
        for (auto& engine : engines)
            registerCase(*engine, c, c.name + " / " + engine->name);
    }
    // Growth: the unfiltered order list on shares of the seed's orders.
    const Case orders = all.front();
    // The full share needs no copy and gets a further server on the seed itself. The case is the
    // same at each step, so only the amount of data changes, and the ratio table shows whether the
    // servlet grows faster than the hand-written forms.
    for (int percent : {10, 50, 100}) {
        engines.push_back(
            startEngine("sqlite " + std::to_string(percent) + "%",
                        percent == 100 ? travo::bench::largeDatabase() : ordersShare(percent)));
        registerCase(*engines.back(), orders, "growth orders " + engines.back()->name);
    }
    // Passed in place of the library's default reporter; it prints the usual lines as well as the
    // ratio tables.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
