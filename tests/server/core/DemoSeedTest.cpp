// The demo data is coherent: what the windows filter on is present in every state.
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
        "SELECT COUNT(DISTINCT ORG_TYPE) = 6 FROM BAS_ORG WHERE LAST_OPERATE = '1'",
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
