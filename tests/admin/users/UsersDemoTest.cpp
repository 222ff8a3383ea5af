// The window's statements on the demo database: each returns rows, and every state the
// window and its dialog tell apart has demo rows.

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/users/FrmUniUser.h"
#include "admin/users/FrmUniUserAdd.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class UsersDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { demo = new travo::test::TestServer("demo"); }
    static void TearDownTestSuite()
    {
        delete demo;
        demo = nullptr;
    }
    void SetUp() override
    {
        session = std::make_unique<SoapCtrlSession>(
            demo->signedInUrl(travo::test::TestServer::testOperator()));
    }

    // The rows a window statement gives through the library's server access.
    static int rowsOf(const QString& sql, int* total = nullptr)
    {
        ClientDataSet rows;
        const int count =
            SoapCtrl->SQLQuery(sql, total ? 1 : 0, total ? 50 : 0, &rows, total ? 2 : 1);
        if (total)
            *total = count;
        return rows.recordCount();
    }
    // The first column of the first row, read from the demo database file.
    static std::string first(const std::string& sql)
    {
        travo::db::Connection connection = travo::db::openReadOnly(demo->dbFile());
        travo::db::Statement statement(connection, sql);
        return statement.step() && !statement.isNull(0) ? statement.text(0) : std::string();
    }
    static QString group(const char* code)
    {
        return QString::fromStdString(
            first(std::string("SELECT UNION_ID FROM UNI_UNION WHERE UNION_CODE = '") + code + "'"));
    }

    static travo::test::TestServer* demo;
    std::unique_ptr<SoapCtrlSession> session;
};

travo::test::TestServer* UsersDemo::demo = nullptr;

TEST_F(UsersDemo, EveryStatementReturnsRows)
{
    EXPECT_GT(rowsOf(TFrmUniUser::UnionSql({})), 10);
    EXPECT_GT(rowsOf(TFrmUniUser::UnionSql(QStringLiteral("采购小组"))), 3);
    EXPECT_GT(rowsOf(TFrmUniUser::UserSql(group("000101"))), 0);

    int total = 0;
    EXPECT_EQ(rowsOf(TFrmUniUserAdd::CandidateSql(group("000101"), {}, {}, {}), &total), 50);
    EXPECT_GT(total, 100); // more than one page
    for (const char* type : {"1", "2", "3", "4", "5", "6"}) {
        SCOPED_TRACE(type);
        EXPECT_GT(rowsOf(TFrmUniUserAdd::CandidateSql(group("000101"), {}, {}, type), &total), 0);
    }
    EXPECT_GT(rowsOf(TFrmUniUserAdd::CandidateSql(group("000101"), QStringLiteral("王"),
                                                  QStringLiteral("医院"), QStringLiteral("4")),
                     &total),
              0);
}

TEST_F(UsersDemo, EveryStateTheWindowTellsApartIsPresent)
{
    const char* const present[] = {
        // a group without any user: an empty list, then the seven-field rebuild
        "SELECT COUNT(*) FROM UNI_UNION G WHERE G.LAST_OPERATE <> 'D' AND NOT EXISTS (SELECT 1"
        " FROM UNI_USER_UNION M WHERE M.UNION_ID = G.UNION_ID AND M.LAST_OPERATE <> 'D')",
        // an ended membership of an active user, who is offered again
        "SELECT COUNT(*) FROM UNI_USER_UNION M JOIN USR_USER U ON U.USER_ID = M.USER_ID"
        " JOIN BAS_ORG O ON O.ORG_ID = U.ORG_ID WHERE M.LAST_OPERATE = 'D'"
        " AND U.ENABLE_FLAG = '1' AND O.ENABLE_FLAG = '1' AND O.LAST_OPERATE <> 'D'",
        // disabled users among the members (shown as 禁用) and never offered
        "SELECT COUNT(*) FROM UNI_USER_UNION M JOIN USR_USER U ON U.USER_ID = M.USER_ID"
        " WHERE M.LAST_OPERATE <> 'D' AND U.ENABLE_FLAG = '0'",
        // enabled users of disabled and of deleted organisations, never offered
        "SELECT COUNT(*) FROM USR_USER U JOIN BAS_ORG O ON O.ORG_ID = U.ORG_ID"
        " WHERE U.ENABLE_FLAG = '1' AND O.ENABLE_FLAG = '0'",
        "SELECT COUNT(*) FROM USR_USER U JOIN BAS_ORG O ON O.ORG_ID = U.ORG_ID"
        " WHERE U.ENABLE_FLAG = '1' AND O.LAST_OPERATE = 'D'",
    };
    for (const char* sql : present)
        EXPECT_NE(first(sql), "0") << sql;
    // Names are the operator's way to tell users apart.
    EXPECT_EQ(first("SELECT COUNT(*) - COUNT(DISTINCT USER_NAME) FROM USR_USER"), "0");
}

TEST_F(UsersDemo, TheGroupWithoutUsersStillOffersCandidates)
{
    const QString empty = group("000203");
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_EQ(rowsOf(TFrmUniUser::UserSql(empty)), 0);
    int total = 0;
    rowsOf(TFrmUniUserAdd::CandidateSql(empty, {}, {}, {}), &total);
    EXPECT_EQ(std::to_string(total),
              first("SELECT COUNT(*) FROM USR_USER U JOIN BAS_ORG O ON O.ORG_ID = U.ORG_ID"
                    " WHERE U.ENABLE_FLAG = '1' AND O.ENABLE_FLAG = '1'"
                    " AND O.LAST_OPERATE <> 'D'"));
}

} // namespace
