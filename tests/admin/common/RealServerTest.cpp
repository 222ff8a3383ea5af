// Server access against the real platform server (demo data) over HTTP.

#include "TestDataModule.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/server/RegionCache.h"
#include "admin/common/server/SoapCtrl.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QTemporaryDir>

#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The region cache in the folder the data module names, noting as the region picker does.
void LoadRegions(ClientDataSet* target, bool keepOnlyDomestic)
{
    // Each call builds a new RegionCache, so a second load can share no object with the first,
    // only the file.
    RegionCache(Data_Module->RegionCacheFile(), ReportNote).load(target, keepOnlyDomestic);
}

// One server serves the whole suite, while each test gets a new TSoapCtrl with a signed-in address
// of its own. The tests only read, or send what is refused, so their order does not matter.
class RealServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<travo::test::TestServer>("demo"); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        soap.SetServletURL(signedInAddress(), "VelmoraSelectServlet", "VelmoraServlet",
                           "VelmoraServlet");
    }

    static QString signedInAddress()
    {
        return QString::fromStdString(server->signedInUrl(travo::test::TestServer::testOperator()));
    }
    // The message of the error the statement raises; empty when it runs.
    QString failureOf(const QString& address, const QString& sql)
    {
        // The address is set on the fixture's own soap and stays after the call, so a test that
        // mixes addresses passes one each time.
        soap.SetServletURL(address, "VelmoraSelectServlet", "VelmoraServlet", "VelmoraServlet");
        ClientDataSet rows;
        try {
            soap.SQLQuery(sql, 0, 0, &rows, 2);
        } catch (const ServerError& error) {
            // Only a ServerError becomes a message; an exception of another type escapes and fails
            // the test.
            return error.message();
        }
        return {};
    }

    static std::unique_ptr<travo::test::TestServer> server;
    TSoapCtrl soap;
};

// A static data member declared in the class without inline needs this one definition outside it.
std::unique_ptr<travo::test::TestServer> RealServer::server;

TEST_F(RealServer, RegionStatementRunsAndPagesKeepTheTotal)
{
    ClientDataSet all;
    // Page 0 with size 0 fetches every row, so the returned total and the number of rows must
    // agree.
    const int total = soap.SQLQuery(RegionCache::sql(), 0, 0, &all, 2);
    ASSERT_GT(total, 5);
    EXPECT_EQ(all.recordCount(), total);
    for (const char* field : {"REGION_CODE", "HOLD1", "HOLD2", "SELECTED"})
        EXPECT_TRUE(all.hasField(field)) << field;
    all.first();
    EXPECT_EQ(all.asString("SELECTED"), "0");
    EXPECT_TRUE(all.isNull("HOLD1")); // '' is NULL on the platform's database
    const QString firstCode = all.asString("REGION_CODE");

    ClientDataSet page;
    // Page 2 of size 5 starts at row (2 - 1) * 5 + 1 = 6, which is the record number set below.
    // The returned total is that of the whole statement, not of the page.
    EXPECT_EQ(soap.SQLQuery(RegionCache::sql(), 2, 5, &page, 2), total);
    ASSERT_EQ(page.recordCount(), 5);
    page.first();
    all.setRecNo(6);
    EXPECT_EQ(page.asString("REGION_CODE"), all.asString("REGION_CODE"));
    // Equal rows alone would not rule out a server that ignores the page; the code must also
    // differ from that of row 1.
    EXPECT_NE(page.asString("REGION_CODE"), firstCode);
}

TEST_F(RealServer, RefusalsCarryTheServersMessage)
{
    ClientDataSet cds;
    // A try block takes the place of EXPECT_THROW because the message itself is examined.
    try {
        soap.SQLQuery("SELECT * FROM NO_SUCH_TABLE", 0, 0, &cds, 2);
        FAIL() << "no error";
    } catch (const ServerError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.message().contains("HTTP")) << e.message().toStdString();
    }
    soap.SendList->Clear();
    EXPECT_THROW(soap.PostDataList("com.business.NoSuchClass", "noSuchMethod", soap.SendList,
                                   soap.ResultList),
                 ServerError);
    // A refused post leaves no results that a caller could take for an answer.
    EXPECT_EQ(soap.ResultList->Count(), 0);
}

// A search text past what the server takes, as a window would send it: the operator reads
// Chinese and what to do, not the server's English.
TEST_F(RealServer, ABoundOfTheServerReachesTheOperatorInChinese)
{
    const QString longText(400, QChar(0x836F)); // 药 × 400
    const QString message = failureOf(
        signedInAddress(),
        QStringLiteral("SELECT ORG_NAME FROM BAS_ORG WHERE ORG_NAME LIKE '%%1%'").arg(longText));
    EXPECT_EQ(message, QStringLiteral("查询条件中的文字过长，请缩短后再查询。"));
}

TEST_F(RealServer, TheSessionTokenRidesInTheHeaderAndNeverInAMessage)
{
    const QString address = signedInAddress();
    // The signed-in address carries the session token as its password part.
    const QString token = QUrl(address).password();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(failureOf(address, "SELECT COUNT(*) FROM BAS_ORG").isEmpty());
    // The same statement ran with the token just above, so its absence alone causes this refusal.
    EXPECT_EQ(failureOf(QString::fromStdString(server->url()), "SELECT COUNT(*) FROM BAS_ORG"),
              QStringLiteral("未登录或登录已超时，请重新登录"));
    const QString badStatement = failureOf(address, "SELECT * FROM NO_SUCH_TABLE");
    EXPECT_FALSE(badStatement.isEmpty());
    EXPECT_FALSE(badStatement.contains(token));
    // Nothing is expected to listen on port 1, so the connection itself fails. The message then
    // has to name the host and port out of an address that also holds the token.
    const QString down = failureOf("http://:" + token + "@127.0.0.1:1", "SELECT 1 FROM DUAL");
    EXPECT_TRUE(down.contains("127.0.0.1:1")) << down.toStdString();
    EXPECT_FALSE(down.contains(token)) << down.toStdString();
}

TEST_F(RealServer, RegionCacheFromTheRealServer)
{
    QTemporaryDir folder;
    TestDataModule().SetAppFolderForTests(folder.path());
    ClientDataSet first;
    ClientDataSet fromFile;
    {
        // The session has to live through both loads, so the block ends only after them.
        const SoapCtrlSession session(signedInAddress());
        LoadRegions(&first, false);
        LoadRegions(&fromFile, false);
    }
    // The folder is reset before the assertions, because a failing ASSERT leaves the test at once
    // and would skip it.
    Data_Module->SetAppFolderForTests({});

    ASSERT_GT(first.recordCount(), 0);
    EXPECT_EQ(fromFile.recordCount(), first.recordCount());
    EXPECT_EQ(fromFile.fields().size(), first.fields().size());
    // Comparing the last rows, besides the counts, shows that the second load is complete and in
    // the same order.
    fromFile.last();
    first.last();
    EXPECT_EQ(fromFile.asString("REGION_CODE"), first.asString("REGION_CODE"));
}

} // namespace
