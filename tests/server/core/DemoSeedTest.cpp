// The demo data is coherent: what the windows filter on is present in every state.
#include "server/auth/Accounts.h"
#include "server/auth/Secrets.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

class DemoSeedTest : public ::testing::Test {
protected:
    std::int64_t count(const std::string& sql)
    {
        db::Statement statement(connection, sql);
        statement.step();
        return statement.integer(0);
    }

    TestServer server{"demo"};
    db::Connection connection = db::openReadOnly(server.dbFile());
};

TEST_F(DemoSeedTest, RegionsFormATreeWithFullNames)
{
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_REGION WHERE CHINA_FLAG = '1'"), 3800);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_REGION WHERE PARENT_ID = '-1'"), 35);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_REGION R WHERE PARENT_ID <> '-1' AND NOT EXISTS"
                    " (SELECT 1 FROM BAS_REGION P WHERE P.REGION_ID = R.PARENT_ID)"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_REGION WHERE REGION_ID = '330106'"
                    " AND FULL_NAME = '浙江省杭州市西湖区' AND PARENT_ID = '330100'"),
              1);
}

TEST_F(DemoSeedTest, EveryStateTheWindowsDistinguishIsPresent)
{
    const char* present[] = {
        // all six organisation types, enabled and disabled
        "SELECT CASE WHEN COUNT(DISTINCT ORG_TYPE) = 6 THEN 1 ELSE 0 END FROM BAS_ORG"
        " WHERE LAST_OPERATE = '1'",
        "SELECT COUNT(*) FROM BAS_ORG WHERE ENABLE_FLAG = '0'",
        "SELECT COUNT(*) FROM BAS_ORG WHERE LAST_OPERATE = 'D'",
        // order items that may and may not be rolled back
        "SELECT COUNT(*) FROM TRA_ORDER_ITEM WHERE SEND_QTY = 0 AND LAST_OPERATE = '1'",
        "SELECT COUNT(*) FROM TRA_ORDER_ITEM WHERE SEND_QTY > 0 AND SEND_QTY < ORD_QTY",
        "SELECT COUNT(*) FROM TRA_ORDER_ITEM WHERE ITEM_STATE = '2'",
        "SELECT COUNT(*) FROM TRA_ORDER WHERE LAST_OPERATE = 'D'",
        // deliveries awaiting receipt, received, and received with the invoice accepted
        "SELECT COUNT(*) FROM TRA_SEND WHERE SEND_FLAG = '1' AND RECEIVE_FLAG = '0'",
        "SELECT COUNT(*) FROM TRA_SEND WHERE RECEIVE_FLAG = '1' AND INVOICE_RECEIVE_FLAG = '0'",
        "SELECT COUNT(*) FROM TRA_SEND WHERE RECEIVE_FLAG = '1' AND INVOICE_RECEIVE_FLAG = '1'",
        // returns unanswered, confirmed, refused, and invoiced by the seller
        "SELECT COUNT(*) FROM TRA_RETURN WHERE CONFIRM_FLAG = '0' AND INVOICE_FLAG = '0'",
        "SELECT COUNT(*) FROM TRA_RETURN WHERE CONFIRM_FLAG = '1'",
        "SELECT COUNT(*) FROM TRA_RETURN WHERE CONFIRM_FLAG = '2'",
        "SELECT COUNT(*) FROM TRA_RETURN WHERE INVOICE_FLAG = '1' AND CONFIRM_FLAG <> '1'",
        // soft-deleted memberships and products, deleted affiliation nodes, published notices
        "SELECT COUNT(*) FROM UNI_ORG WHERE LAST_OPERATE = 'D'",
        "SELECT COUNT(*) FROM UNI_PRODUCT WHERE LAST_OPERATE = 'D'",
        "SELECT COUNT(*) FROM BAS_ORG_AFFILIATION WHERE ENABLE_FLAG = 'D'",
        "SELECT COUNT(*) FROM BAS_ORG_AFFILIATION WHERE LENGTH(TREE_CODE) = 6",
        "SELECT COUNT(*) FROM SYS_AFFICHE WHERE ENABLE_FLAG = '1'",
        "SELECT COUNT(*) FROM SYS_AFFICHE WHERE ENABLE_FLAG = '0'",
        "SELECT COUNT(*) FROM PRC_UNI_PRICE_TYPE WHERE ENABLE_FLAG = '0'",
        "SELECT COUNT(*) FROM STK_ORG_SET WHERE SHOW_QTY = '1'",
        "SELECT COUNT(*) FROM TRA_USER_BUY_CATALOG WHERE RELATION_FLAG IS NULL",
        "SELECT COUNT(*) FROM UNI_UNION WHERE LENGTH(UNION_CODE) = 8",
        "SELECT COUNT(*) FROM USR_USER WHERE USER_CODE = 'admin' AND USER_ID = '1000'",
    };
    for (const char* sql : present)
        EXPECT_GT(count(sql), 0) << sql;
}

// The quote window's sellers, price columns, status filter and buyer assignments each have
// a demo row in every state the window tells apart.
TEST_F(DemoSeedTest, QuoteWindowStatesArePresent)
{
    const std::string liveTypes =
        " FROM PRC_UNI_PRICE_TYPE WHERE LAST_OPERATE <> 'D' GROUP BY UNION_ID, SALE_ORGID";
    const std::string sellers =
        " FROM UNI_ORG B JOIN UNI_ORG_TYPE C ON B.ORG_TYPE_ID = C.ORG_TYPE_ID"
        " JOIN BAS_ORG A ON A.ORG_ID = B.ORG_ID WHERE C.SALER_FLAG = '1'"
        " AND A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D' AND C.LAST_OPERATE <> 'D'";
    const std::string buyers =
        " FROM UNI_ORG A JOIN UNI_ORG_TYPE C ON A.ORG_TYPE_ID = C.ORG_TYPE_ID"
        " JOIN BAS_ORG B ON A.ORG_ID = B.ORG_ID WHERE C.BUYER_FLAG = '1'"
        " AND A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D' AND C.LAST_OPERATE <> 'D'";
    const std::string livePrice =
        "SELECT 1 FROM PRC_UNI_PRICE_PRODUCT P WHERE P.UNION_ID = U.UNION_ID"
        " AND P.PRODUCT_ID = U.PRODUCT_ID AND P.LAST_OPERATE <> 'D' AND P.SALE_ORGID = "
        "T.SALE_ORGID";
    const std::string quotingSellers =
        " FROM (SELECT DISTINCT UNION_ID, SALE_ORGID FROM PRC_UNI_PRICE_TYPE"
        " WHERE LAST_OPERATE <> 'D') T JOIN UNI_PRODUCT U ON U.UNION_ID = T.UNION_ID"
        " JOIN BAS_PRODUCT A ON A.PRODUCT_ID = U.PRODUCT_ID"
        " WHERE U.LAST_OPERATE <> 'D' AND A.LAST_OPERATE <> 'D'";
    const std::string assigned =
        " EXISTS (SELECT 1 FROM PRC_UNI_PRICE_ORG V JOIN PRC_UNI_PRICE_TYPE T"
        " ON T.PRICE_TYPE_ID = V.PRICE_TYPE_ID WHERE V.UNION_ID = A.UNION_ID"
        " AND V.BUY_ORGID = A.ORG_ID AND V.LAST_OPERATE <> 'D' AND T.LAST_OPERATE <> 'D'";
    const std::string present[] = {
        // the admin's groups, with sellers that quote and sellers without any price type
        "SELECT COUNT(*) FROM UNI_USER_UNION A JOIN UNI_UNION B ON A.UNION_ID = B.UNION_ID"
        " WHERE A.USER_ID = '1000' AND A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D'",
        "SELECT COUNT(*)" + sellers
            + " AND EXISTS (SELECT 1 FROM PRC_UNI_PRICE_TYPE T WHERE T.UNION_ID = B.UNION_ID"
              " AND T.SALE_ORGID = B.ORG_ID AND T.LAST_OPERATE <> 'D')",
        "SELECT COUNT(*)" + sellers
            + " AND NOT EXISTS (SELECT 1 FROM PRC_UNI_PRICE_TYPE T WHERE T.UNION_ID = B.UNION_ID"
              " AND T.SALE_ORGID = B.ORG_ID AND T.LAST_OPERATE <> 'D')",
        // a seller with all nine slots enabled, one with a disabled type, one with a free slot
        "SELECT COUNT(*) FROM (SELECT 1" + liveTypes
            + " HAVING COUNT(DISTINCT PRICE_FIELD) = 9 AND MIN(ENABLE_FLAG) = '1') AS T",
        "SELECT COUNT(*) FROM (SELECT 1" + liveTypes + " HAVING MIN(ENABLE_FLAG) = '0') AS T",
        "SELECT COUNT(*) FROM (SELECT 1" + liveTypes
            + " HAVING COUNT(DISTINCT PRICE_FIELD) < 9) AS T",
        "SELECT COUNT(*) FROM PRC_UNI_PRICE_TYPE WHERE LAST_OPERATE = 'D'",
        // "已报价" and "未报价" both list products for a quoting seller, a deleted row is unquoted
        "SELECT COUNT(*)" + quotingSellers + " AND EXISTS (" + livePrice + ")",
        "SELECT COUNT(*)" + quotingSellers + " AND NOT EXISTS (" + livePrice + ")",
        "SELECT COUNT(*) FROM PRC_UNI_PRICE_PRODUCT WHERE LAST_OPERATE = 'D'",
        "SELECT COUNT(*) FROM PRC_UNI_PRICE_PRODUCT WHERE PRICE_09 IS NOT NULL",
        // buyers with a price type, without one, and with a disabled one
        "SELECT COUNT(*)" + buyers + " AND" + assigned + ")",
        "SELECT COUNT(*)" + buyers + " AND NOT" + assigned + ")",
        "SELECT COUNT(*)" + buyers + " AND" + assigned + " AND T.ENABLE_FLAG = '0')",
    };
    for (const std::string& sql : present)
        EXPECT_GT(count(sql), 0) << sql;
}

// Pickers and grids show names, not codes: two organisations of one name cannot be told apart.
TEST_F(DemoSeedTest, NoTwoLiveOrganisationsShareAName)
{
    db::Statement shared(connection,
                         "SELECT ORG_NAME, COUNT(*) FROM BAS_ORG WHERE LAST_OPERATE <> 'D'"
                         " GROUP BY ORG_NAME HAVING COUNT(*) > 1 ORDER BY ORG_NAME");
    std::vector<std::string> names;
    while (shared.step())
        names.push_back(shared.text(0) + " x" + shared.text(1));
    EXPECT_EQ(names, std::vector<std::string>{});
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_ORG WHERE LAST_OPERATE <> 'D'"), 292);
}

// Empty texts are NULL and no live row lacks LAST_OPERATE, on every table and text column.
// The workbench is the platform operators': the users of the administrator's organisation hold
// the right, no member organisation's user does.
TEST_F(DemoSeedTest, OnlyThePlatformsOwnUsersHoldTheWorkbenchRight)
{
    const std::string platformUsers = "SELECT USER_ID FROM USR_USER WHERE ORG_ID ="
                                      " (SELECT ORG_ID FROM USR_USER WHERE USER_CODE = 'admin')";
    EXPECT_EQ(count("SELECT COUNT(*) FROM (" + platformUsers + ") P"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAVO_WORKBENCH_OPERATOR WHERE USER_ID IN ("
                    + platformUsers + ")"),
              4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRAVO_WORKBENCH_OPERATOR WHERE USER_ID NOT IN ("
                    + platformUsers + ")"),
              0);
}

// The seed's accounts share one password, but each stored hash has a salt of its own: no two
// are alike, each verifies the password and nothing else, and a hash altered in any part
// verifies nothing.
TEST_F(DemoSeedTest, EveryAccountGetsAHashWithASaltOfItsOwn)
{
    db::Connection writer = db::openWritable(server.dbFile());
    const int accounts = auth::setMissingPasswords(writer, "shared-demo-1");
    EXPECT_GT(accounts, 500);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT PASSWORD_HASH) FROM SYS_ACCOUNT"), accounts);
    db::Statement two(connection, "SELECT PASSWORD_HASH FROM SYS_ACCOUNT ORDER BY USER_ID LIMIT 2");
    ASSERT_TRUE(two.step());
    const std::string first = two.text(0);
    ASSERT_TRUE(two.step());
    EXPECT_TRUE(auth::verifyPassword(first, "shared-demo-1"));
    EXPECT_TRUE(auth::verifyPassword(two.text(0), "shared-demo-1"));
    EXPECT_FALSE(auth::verifyPassword(first, "shared-demo-2"));
    for (std::size_t at : {first.size() - 1, first.size() - 70, first.size() - 100}) {
        std::string altered = first;
        altered[at] = altered[at] == '0' ? '1' : '0';
        EXPECT_FALSE(auth::verifyPassword(altered, "shared-demo-1")) << at;
    }
    EXPECT_FALSE(auth::verifyPassword(first.substr(0, first.size() - 2), "shared-demo-1"));
}

TEST_F(DemoSeedTest, NoEmptyTextsAndNoRowWithoutLastOperate)
{
    db::Statement tables(connection, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (tables.step()) {
        std::string table = tables.text(0);
        db::Statement columns(connection, "PRAGMA table_info(" + table + ")");
        while (columns.step()) {
            std::string column = columns.text(1);
            std::string type = columns.text(2);
            if (type == "TEXT" || type == "DATETIME") {
                EXPECT_EQ(count("SELECT COUNT(*) FROM " + table + " WHERE " + column + " = ''"), 0)
                    << table << "." << column;
            }
            if (column == "LAST_OPERATE") {
                EXPECT_EQ(count("SELECT COUNT(*) FROM " + table
                                + " WHERE LAST_OPERATE IS NULL"
                                  " OR LAST_OPERATE NOT IN ('1', 'D')"),
                          0)
                    << table;
            }
        }
    }
}

} // namespace
} // namespace travo::test
