// Server access against the real platform server (demo data) over HTTP.

#include "TestDataModule.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RealServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<travo::test::TestServer>("demo"); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        soap.SetServletURL(QString::fromStdString(server->url()), "VelmoraSelectServlet",
                           "VelmoraServlet", "VelmoraServlet");
    }

    static std::unique_ptr<travo::test::TestServer> server;
    TSoapCtrl soap;
};

std::unique_ptr<travo::test::TestServer> RealServer::server;

TEST_F(RealServer, RegionStatementRunsAndPagesKeepTheTotal)
{
    ClientDataSet all;
    const int total = soap.SQLQuery(TData_Module::RegionSql(), 0, 0, &all, 2);
    ASSERT_GT(total, 5);
    EXPECT_EQ(all.recordCount(), total);
    for (const char* field : {"REGION_CODE", "HOLD1", "HOLD2", "SELECTED"})
        EXPECT_TRUE(all.hasField(field)) << field;
    all.first();
    EXPECT_EQ(all.asString("SELECTED"), "0");
    EXPECT_TRUE(all.isNull("HOLD1")); // '' is NULL on the platform's database
    const QString firstCode = all.asString("REGION_CODE");

    ClientDataSet page;
    EXPECT_EQ(soap.SQLQuery(TData_Module::RegionSql(), 2, 5, &page, 2), total);
    ASSERT_EQ(page.recordCount(), 5);
    page.first();
    all.setRecNo(6);
    EXPECT_EQ(page.asString("REGION_CODE"), all.asString("REGION_CODE"));
    EXPECT_NE(page.asString("REGION_CODE"), firstCode);
}

TEST_F(RealServer, RefusalsCarryTheServersMessage)
{
    ClientDataSet cds;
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
    EXPECT_EQ(soap.ResultList->Count(), 0);
}

TEST_F(RealServer, RegionCacheFromTheRealServer)
{
    QTemporaryDir folder;
    TestDataModule().SetAppFolderForTests(folder.path());
    ClientDataSet first;
    ClientDataSet fromFile;
    {
        const SoapCtrlSession session(server->url());
        Data_Module->LoadRegionCache(&first, false);
        Data_Module->LoadRegionCache(&fromFile, false);
    }
    Data_Module->SetAppFolderForTests({});

    ASSERT_GT(first.recordCount(), 0);
    EXPECT_EQ(fromFile.recordCount(), first.recordCount());
    EXPECT_EQ(fromFile.fields().size(), first.fields().size());
    fromFile.last();
    first.last();
    EXPECT_EQ(fromFile.asString("REGION_CODE"), first.asString("REGION_CODE"));
}

} // namespace
