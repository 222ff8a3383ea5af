/*
 * Posts rollback calls for order items, returns and receipts to a test server, then compares the
 * result codes and what is left in the tables. Most cases are table rows for runCases: a title,
 * the method, the parameter rows, the expected codes, a query with its expected text and, in some,
 * SQL that changes the data first. In these cases 1 means the rollback was done, while 0 and the
 * negative codes go with unchanged data. A rolled back order, item or return stays in its table
 * with LAST_OPERATE set to 'D'. The last two tests talk to BusinessTestServer directly.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.business.rollback.BusDataRollBack";

// ALL_FLAG "1" rolls back the whole order the item belongs to, "0" the item alone; other values
// are refused with code 0.
ParamRow itemRow(const std::string& item, const std::string& allFlag)
{
    return {{"ORD_ITEM_ID", item},
            {"ALL_FLAG", allFlag},
            {"LAST_USER", "张三"},
            {"LAST_USER_ID", "U1"}};
}

// The key's column name is a parameter because returns go by RETURN_ID and receipts by SEND_ID.
// ALL_FLAG is left out; the demo test appends it for order items.
ParamRow keyRow(const std::string& name, const std::string& id)
{
    return {{name, id}, {"LAST_USER", "张三"}, {"LAST_USER_ID", "U1"}};
}

// An order reads as id, LAST_OPERATE, count and money run together: "ORD11:1/31.5" is ORD1 with
// LAST_OPERATE 1, one item and 31.5 in money.
const std::string kOrders = listSql(
    "ORD_ID || LAST_OPERATE || ':' || ITEM_COUNT || '/' || ITEM_MONEY", "TRA_ORDER", "ORD_ID");
// "I1D,I2D,I31" means I1 and I2 are rolled back and I3 is still live.
const std::string kItems = listSql("ORD_ITEM_ID || LAST_OPERATE", "TRA_ORDER_ITEM", "ORD_ITEM_ID");

// ORD1 holds I1 and I2, worth 31.5 and 99. Rolling back I2 alone takes the order from 2/130.5 to
// 1/31.5. If I1 is gone already, I2 is the last live item and the order itself turns to 'D', with
// its count and money left at 2/130.5 and not brought down to zero.
TEST(BusDataRollBack, OrdersRollBackUntilAnythingIsDelivered)
{
    // I4 shows that the check depends on ALL_FLAG: rolling back its whole order is refused with -1
    // because something of that order was sent, while I4 alone may go and takes ORD3 from 2/50 to
    // 1/30.
    runCases(kClass, {
                         {"whole order",
                          "DataRollBack",
                          {itemRow("I1", "1")},
                          {"1"},
                          kItems,
                          "I1D,I2D,I31,I41,I51"},
                         {"one item keeps count and money right",
                          "DataRollBack",
                          {itemRow("I2", "0")},
                          {"1"},
                          kOrders,
                          "ORD11:1/31.5,ORD21:1/20,ORD31:2/50"},
                         {"the last item takes its order along",
                          "DataRollBack",
                          {itemRow("I2", "0")},
                          {"1"},
                          kOrders,
                          "ORD1D:2/130.5,ORD21:1/20,ORD31:2/50",
                          "UPDATE TRA_ORDER_ITEM SET LAST_OPERATE = 'D' WHERE ORD_ITEM_ID = 'I1'"},
                         {"an item with a quantity sent",
                          "DataRollBack",
                          {itemRow("I3", "0")},
                          {"-1"},
                          kItems,
                          "I11,I21,I31,I41,I51"},
                         {"an open item of an order with a delivery line sent",
                          "DataRollBack",
                          {itemRow("I4", "1")},
                          {"-1"},
                          kItems,
                          "I11,I21,I31,I41,I51"},
                         {"that open item alone",
                          "DataRollBack",
                          {itemRow("I4", "0")},
                          {"1"},
                          kOrders,
                          "ORD11:2/130.5,ORD21:1/20,ORD31:1/30"},
                         {"an item rolled back before",
                          "DataRollBack",
                          {itemRow("I1", "0")},
                          {"0"},
                          "",
                          "",
                          "UPDATE TRA_ORDER_ITEM SET LAST_OPERATE = 'D' WHERE ORD_ITEM_ID = 'I1'"},
                         {"ALL_FLAG other than 1 or 0",
                          "DataRollBack",
                          {itemRow("I1", "2")},
                          {"0"},
                          kItems,
                          "I11,I21,I31,I41,I51"},
                     });
}

// A return the seller refused can still be rolled back, but a confirmed one answers -2 and an
// invoiced one -1. An undone receipt keeps its delivery: "10-" reads as SEND_FLAG 1, RECEIVE_FLAG
// 0 and no received quantity. COALESCE is needed there because joining text with NULL would make
// the whole result NULL.
TEST(BusDataRollBack, ReturnsAndReceiptsFollowTheSellersAnswers)
{
    const std::string returns = listSql("RETURN_ID || LAST_OPERATE", "TRA_RETURN", "RETURN_ID");
    runCases(kClass,
             {
                 {"open return",
                  "ReturnRollBack",
                  {keyRow("RETURN_ID", "RT1")},
                  {"1"},
                  returns,
                  "RT1D,RT21,RT31,RT41,RT51"},
                 {"refused by the seller",
                  "ReturnRollBack",
                  {keyRow("RETURN_ID", "RT4")},
                  {"1"},
                  "",
                  ""},
                 {"confirmed by the seller",
                  "ReturnRollBack",
                  {keyRow("RETURN_ID", "RT2")},
                  {"-2"},
                  returns,
                  "RT11,RT21,RT31,RT41,RT51"},
                 {"invoiced by the seller",
                  "ReturnRollBack",
                  {keyRow("RETURN_ID", "RT3")},
                  {"-1"},
                  "",
                  ""},
                 {"unknown return", "ReturnRollBack", {keyRow("RETURN_ID", "RT9")}, {"0"}, "", ""},
                 {"receipt undone: awaiting receipt again",
                  "ReceiveRollBack",
                  {keyRow("SEND_ID", "S1")},
                  {"1"},
                  "SELECT SEND_FLAG || RECEIVE_FLAG || COALESCE(CAST(RECEIVE_QTY AS TEXT), '-') "
                  "FROM TRA_SEND"
                  " WHERE SEND_ID = 'S1'",
                  "10-"},
                 {"invoice accepted",
                  "ReceiveRollBack",
                  {keyRow("SEND_ID", "S2")},
                  {"-1"},
                  "SELECT RECEIVE_FLAG FROM TRA_SEND WHERE SEND_ID = 'S2'",
                  "1"},
                 {"not received", "ReceiveRollBack", {keyRow("SEND_ID", "S4")}, {"0"}, "", ""},
             });
}

TEST(BusDataRollBack, RolledBackItemLeavesTheOrderPageAndIsLogged)
{
    BusinessTestServer server;
    // Goes through the query servlet as a page would. The text ends inside its WHERE clause, so a
    // further AND can be appended below.
    const std::string page =
        " SELECT A.ORD_ID,         A.ITEM_COUNT,         A.ITEM_MONEY,         B.ORD_ITEM_ID"
        "    FROM TRA_ORDER A,         TRA_ORDER_ITEM B,         BAS_ORG D,         BAS_ORG E,"
        "         BAS_PRODUCT F   WHERE A.ORD_ID = B.ORD_ID     AND A.BUY_ORGID = D.ORG_ID"
        "     AND A.SEND_ORGID = E.ORG_ID     AND B.PRODUCT_ID = F.PRODUCT_ID     AND"
        " A.LAST_OPERATE <> 'D'     AND B.LAST_OPERATE <> 'D' ";
    ASSERT_EQ(server.query(page).size(), 5u);
    ASSERT_EQ(server.post(kClass, "DataRollBack", {itemRow("I1", "0")}).codes(),
              std::vector<std::string>{"1"});
    auto rows = server.query(page + " AND A.ORD_ID = 'ORD1'");
    // I2 is the one row left of ORD1, and the order's own columns have followed: 130.5 less 31.5
    // for I1 gives 99.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(cellText(rows[0]["ITEM_COUNT"]), "1");
    EXPECT_EQ(cellText(rows[0]["ITEM_MONEY"]), "99");
    // Comparing whole vectors also proves that one rollback writes a single log row for the item
    // and a single one for its order, with different types, under the user name sent as LAST_USER.
    EXPECT_EQ(server.changeLog("TRA_ORDER_ITEM", "I1"), (std::vector<LogRow>{{"", "张三", "5"}}));
    EXPECT_EQ(server.changeLog("TRA_ORDER", "ORD1"), (std::vector<LogRow>{{"", "张三", "2"}}));
}

} // namespace

namespace {

// The shipped demo platform offers a record for every answer of the rollback window.
TEST(BusDataRollBack, DemoPlatformHoldsEveryRollbackState)
{
    BusinessTestServer server(BusinessTestServer::Data::Demo);
    const std::string liveItem = "SELECT I.ORD_ITEM_ID FROM TRA_ORDER_ITEM I JOIN TRA_ORDER O"
                                 " ON O.ORD_ID = I.ORD_ID WHERE I.LAST_OPERATE = '1'"
                                 " AND O.LAST_OPERATE = '1' AND ";
    const std::string liveReturn = "SELECT RETURN_ID FROM TRA_RETURN WHERE LAST_OPERATE = '1'"
                                   " AND ";
    const std::string receipt = "SELECT SEND_ID FROM TRA_SEND WHERE LAST_OPERATE = '1' AND"
                                " SEND_FLAG = '1' AND RECEIVE_FLAG = '1' AND ";
    struct Probe {
        std::string method, keyName, keySql, allFlag, code;
    };
    // All probes share one server and change its data as they go, so each query asks for records
    // whose LAST_OPERATE is still '1'. The probes for -1 and 1 on returns leave out confirmed
    // ones, so that the invoice flag alone decides the answer.
    const Probe probes[] = {
        {"DataRollBack", "ORD_ITEM_ID", liveItem + "O.ORD_STATE = '0'", "1", "1"},
        {"DataRollBack", "ORD_ITEM_ID", liveItem + "I.SEND_QTY > 0", "0", "-1"},
        {"ReturnRollBack", "RETURN_ID", liveReturn + "CONFIRM_FLAG = '1'", "", "-2"},
        {"ReturnRollBack", "RETURN_ID", liveReturn + "CONFIRM_FLAG <> '1' AND INVOICE_FLAG = '1'",
         "", "-1"},
        {"ReturnRollBack", "RETURN_ID", liveReturn + "CONFIRM_FLAG <> '1' AND INVOICE_FLAG = '0'",
         "", "1"},
        {"ReceiveRollBack", "SEND_ID", receipt + "INVOICE_RECEIVE_FLAG = '1'", "", "-1"},
        {"ReceiveRollBack", "SEND_ID", receipt + "INVOICE_RECEIVE_FLAG = '0'", "", "1"},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.keySql);
        std::optional<std::string> key = server.text(probe.keySql + " LIMIT 1");
        // No key means the demo data lacks a record in this state, which is the very thing the
        // test guards.
        ASSERT_TRUE(key);
        ParamRow row = keyRow(probe.keyName, *key);
        if (!probe.allFlag.empty())
            row.emplace_back("ALL_FLAG", probe.allFlag);
        EXPECT_EQ(server.post(kClass, probe.method, {row}).codes(),
                  std::vector<std::string>{probe.code});
    }
}

} // namespace
} // namespace travo::test
