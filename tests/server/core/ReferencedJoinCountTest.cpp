// Orders reference their buyer, sender and product: the count of a list joining them may leave
// those tables out, and must still give the number of rows the list shows. The references are
// kept by every write, and a database whose rows break them is not given them.
#include "ServerClient.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/Schema.h"
#include "server/db/pg/PgConnection.h"
#include "server/query/ReadOnlyConnection.h"
#include "server/query/SchemaCatalog.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace travo::test {
namespace {

// Orders without a buyer or a sender, items without a product, deleted rows, an order without
// items, several items per order, and buyers sharing a name (ties in the list's order); and
// deliveries as unevenly filled.
const char* const kOrders = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, LAST_OPERATE) VALUES
  ('B1', '同名医院', '1'), ('B2', '同名医院', '1'), ('S1', '配送公司', 'D');
INSERT INTO BAS_PRODUCT (PRODUCT_ID, PRODUCT_NAME, LAST_OPERATE) VALUES
  ('P1', '阿莫西林', '1'), ('P2', '布洛芬', 'D');
INSERT INTO TRA_ORDER (ORD_ID, ORD_CODE, BUY_ORGID, SALE_ORGID, SEND_ORGID, LAST_OPERATE) VALUES
  ('O1', 'DD1', 'B1', 'S1', 'S1', '1'), ('O2', 'DD1', 'B2', 'S1', 'S1', '1'),
  ('O3', 'DD3', NULL, 'S1', 'S1', '1'), ('O4', 'DD4', 'B1', 'S1', NULL, '1'),
  ('O5', 'DD5', 'B2', 'S1', 'S1', 'D'), ('O6', 'DD6', 'B1', 'NO_ORG', 'S1', '1'),
  ('O7', 'DD7', 'B1', 'S1', 'B1', '1'), ('O8', 'DD8', 'B2', 'S1', 'B2', '1');
INSERT INTO TRA_ORDER_ITEM (ORD_ITEM_ID, ORD_ID, PRODUCT_ID, LAST_OPERATE) VALUES
  ('I11', 'O1', 'P1', '1'), ('I12', 'O1', 'P2', '1'), ('I13', 'O1', NULL, '1'),
  ('I14', 'O1', 'P1', 'D'), ('I21', 'O2', 'P1', '1'), ('I22', 'O2', 'P1', '1'),
  ('I31', 'O3', 'P1', '1'), ('I41', 'O4', 'P2', '1'), ('I51', 'O5', 'P1', '1'),
  ('I61', 'O6', 'P2', '1'), ('I71', 'NO_ORDER', 'P1', '1');
INSERT INTO TRA_SEND (SEND_ID, BUY_ORGID, SALE_ORGID, PRODUCT_ID, SEND_FLAG, RECEIVE_FLAG,
                      LAST_OPERATE) VALUES
  ('D1', 'B1', 'S1', 'P1', '1', '1', '1'), ('D2', 'B1', 'S1', 'P1', '1', '1', '1'),
  ('D3', 'B2', 'S1', NULL, '1', '1', '1'), ('D4', NULL, 'S1', 'P2', '1', '1', '1'),
  ('D5', 'B2', 'S1', 'P2', '1', '0', '1'), ('D6', 'B2', 'S1', 'P2', '1', '1', 'D'),
  ('D7', 'B2', 'S1', 'P2', '1', '1', '1');
)SQL";

const std::string kOrderList =
    "SELECT A.ORD_ID, A.ORD_CODE, B.ORD_ITEM_ID, D.ORG_NAME AS BUY_NAME, E.ORG_NAME AS SEND_NAME,"
    " F.PRODUCT_NAME FROM TRA_ORDER A, TRA_ORDER_ITEM B, BAS_ORG D, BAS_ORG E, BAS_PRODUCT F"
    " WHERE A.ORD_ID = B.ORD_ID AND A.BUY_ORGID = D.ORG_ID AND A.SEND_ORGID = E.ORG_ID"
    " AND B.PRODUCT_ID = F.PRODUCT_ID AND A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D' ";

class ReferencedJoinCountTest : public ::testing::Test {
protected:
    void SetUp() override { server.exec(kOrders); }

    // The count statement the servlet runs for the text (SQLite's, read from the file).
    std::string countStatement(const std::string& oracle)
    {
        query::ReadOnlyConnection connection(server.dbFile());
        query::SchemaCatalog catalog(connection);
        return sql::translateToSqlite(oracle, catalog, true).countSql;
    }

    TestServer server;
    ServerClient client{server.port(), server.token()};
};

struct CountCase {
    const char* what;
    std::string sql;
    const char* keptJoin; // a table the count still joins ("" when it joins none of them)
};

TEST_F(ReferencedJoinCountTest, TheCountGivesTheListsRowsWithOrWithoutTheReferencedTables)
{
    const CountCase cases[] = {
        {"the buyer order list", kOrderList + "ORDER BY D.ORG_NAME, A.ORD_CODE", ""},
        {"the receipt list",
         "SELECT A.*, C.PRODUCT_NAME, D.ORG_NAME AS SALE_NAME, E.ORG_NAME AS BUY_NAME"
         " FROM TRA_SEND A, BAS_PRODUCT C, BAS_ORG E, BAS_ORG D WHERE A.SEND_FLAG = '1'"
         " AND A.RECEIVE_FLAG = '1' AND A.PRODUCT_ID=C.PRODUCT_ID AND A.SALE_ORGID=D.ORG_ID"
         " AND A.BUY_ORGID=E.ORG_ID AND A.LAST_OPERATE <>'D' ",
         ""},
        {"equalities written the other way round",
         "SELECT A.ORD_ID FROM BAS_PRODUCT F, TRA_ORDER_ITEM B, TRA_ORDER A WHERE"
         " F.PRODUCT_ID = B.PRODUCT_ID AND B.ORD_ID = A.ORD_ID",
         ""},
        {"the product also filtered", kOrderList + "AND F.LAST_OPERATE <> 'D'", "BAS_PRODUCT"},
        {"a column without a declared reference",
         "SELECT A.ORD_ID FROM TRA_ORDER A, BAS_ORG D WHERE A.SALE_ORGID = D.ORG_ID", "BAS_ORG"},
        {"one organisation for two references",
         "SELECT A.ORD_ID FROM TRA_ORDER A, BAS_ORG D WHERE A.BUY_ORGID = D.ORG_ID"
         " AND A.SEND_ORGID = D.ORG_ID",
         "BAS_ORG"},
        {"the referencing side outer-joined",
         "SELECT A.ORD_ID FROM TRA_ORDER A, TRA_ORDER_ITEM B, BAS_PRODUCT F"
         " WHERE A.ORD_ID = B.ORD_ID(+) AND B.PRODUCT_ID = F.PRODUCT_ID",
         "BAS_PRODUCT"},
        {"DISTINCT decides the rows",
         "SELECT DISTINCT A.ORD_CODE FROM TRA_ORDER A, BAS_ORG D WHERE A.BUY_ORGID = D.ORG_ID",
         "BAS_ORG"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        JsonReply all = client.query(c.sql);
        ASSERT_EQ(all.status, 200) << all.text;
        ASSERT_GE(all.body["rows"].size(), 2u);
        JsonReply first = client.query(c.sql, 1, 1); // a full page: the total is counted
        ASSERT_EQ(first.status, 200) << first.text;
        EXPECT_EQ(first.body["total"], all.body["rows"].size());
        if (server.dbFile().rfind("postgresql:", 0) == 0)
            continue;
        const std::string count = countStatement(c.sql);
        for (const char* table : {"BAS_ORG", "BAS_PRODUCT"}) {
            EXPECT_EQ(count.find(table) != std::string::npos, std::string(c.keptJoin) == table)
                << count;
        }
    }
}

TEST_F(ReferencedJoinCountTest, WritesThatWouldBreakAReferenceAreRefused)
{
    for (const char* write : {
             "INSERT INTO TRA_ORDER (ORD_ID, BUY_ORGID) VALUES ('O9', 'NO_ORG')",
             "UPDATE TRA_ORDER SET SEND_ORGID = 'NO_ORG' WHERE ORD_ID = 'O1'",
             "UPDATE TRA_ORDER_ITEM SET PRODUCT_ID = 'NO_PRODUCT' WHERE ORD_ITEM_ID = 'I11'",
             "DELETE FROM BAS_ORG WHERE ORG_ID = 'B2'",
             "DELETE FROM BAS_PRODUCT WHERE PRODUCT_ID = 'P2'",
             "UPDATE TRA_SEND SET SALE_ORGID = 'NO_ORG' WHERE SEND_ID = 'D1'",
         }) {
        EXPECT_ANY_THROW(server.exec(write)) << write;
    }
    JsonReply list = client.query(kOrderList);
    ASSERT_EQ(list.status, 200) << list.text;
    EXPECT_EQ(list.body["rows"].size(), 5u); // I11, I12 (O1); I21, I22 (O2); I61 (O6)
}

// A file made before the references whose rows break them keeps its version and its rows;
// once mended, it takes the step.
TEST(OrderReferencesStep, IsRefusedWhileARowLacksItsPartner)
{
    const std::string file = (std::filesystem::temp_directory_path()
                              / ("travo-references-" + std::to_string(::getpid()) + ".db"))
                                 .string();
    std::filesystem::remove(file);
    {
        db::Connection connection(file, db::Connection::Mode::ReadWriteCreate);
        db::migrate(connection, 15);
        connection.exec("INSERT INTO BAS_ORG (ORG_ID) VALUES ('B1');"
                        "INSERT INTO TRA_ORDER (ORD_ID, BUY_ORGID) VALUES ('O1', 'B1'),"
                        " ('O2', 'GONE'); ANALYZE");
        try {
            db::migrate(connection);
            ADD_FAILURE() << "the step was taken";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("rows of TRA_ORDER name a BAS_ORG row"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(db::schemaVersion(connection), 15);
        {
            db::Statement orders(connection, "SELECT COUNT(*) FROM TRA_ORDER");
            ASSERT_TRUE(orders.step());
            EXPECT_EQ(orders.integer(0), 2);
        }
        connection.exec("DELETE FROM TRA_ORDER WHERE ORD_ID = 'O2'");
        db::migrate(connection);
        EXPECT_EQ(db::schemaVersion(connection), db::latestSchemaVersion());
        // The tables made anew keep the planner's statistics.
        db::Statement measured(connection,
                               "SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'TRA_ORDER'");
        ASSERT_TRUE(measured.step());
        EXPECT_GT(measured.integer(0), 0);
    }
    std::filesystem::remove(file);
}

} // namespace
} // namespace travo::test
