// The region table cached in TravoData/TravoRegion.dat.

#include "TestDataModule.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SoapCtrlSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

const std::string Select = "VelmoraSelectServlet";

// Builds the answer to the region query. The values in each row must follow the order of these six
// columns, and the total is simply the number of rows.
json regionAnswer(const json& rows)
{
    return ScriptedServer::queryAnswer(static_cast<int>(rows.size()),
                                       json::array({{{"name", "REGION_CODE"}, {"type", "string"}},
                                                    {{"name", "REGION_NAME"}, {"type", "string"}},
                                                    {{"name", "CHINA_FLAG"}, {"type", "string"}},
                                                    {{"name", "HOLD1"}, {"type", "string"}},
                                                    {{"name", "HOLD2"}, {"type", "string"}},
                                                    {{"name", "SELECTED"}, {"type", "string"}}}),
                                       rows);
}

class RegionCache : public ::testing::Test {
protected:
    // The folder is redirected before any load can run, so no test touches the program's real
    // cache file.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        TestDataModule().SetAppFolderForTests(folder.path());
        // The session sits in an optional so that it can be opened here. Declared after the
        // server, it is destroyed before it.
        session.emplace(server.address());
    }
    // The data module outlives the test, so it must not keep the path of a folder that is deleted
    // with the fixture.
    void TearDown() override { Data_Module->SetAppFolderForTests({}); }

    QString cacheFile() const { return folder.path() + "/TravoData/TravoRegion.dat"; }

    QTemporaryDir folder;
    ScriptedServer server;
    std::optional<SoapCtrlSession> session;
};

TEST_F(RegionCache, FirstLoadQueriesOnceAndWritesTheFileLaterLoadsReadIt)
{
    // Only one answer is queued, so the later loads have to manage without the server. The flags
    // "1", "0" and null cover a domestic row, a foreign one and one without a value.
    server.enqueueJson(Select,
                       regionAnswer(json::array({{"11", "北京", "1", nullptr, nullptr, "0"},
                                                 {"81", "香港", "0", nullptr, nullptr, "0"},
                                                 {"90", "海外", nullptr, nullptr, nullptr, "0"}})));
    ClientDataSet first;
    Data_Module->LoadRegionCache(&first, false);

    ASSERT_EQ(server.requestCount(), 1);
    const json sent = server.lastRequest().json();
    EXPECT_EQ(sent["sql"], Data_Module->RegionSql().toStdString());
    // The full text is spelled out as well, because comparing with RegionSql() alone would not
    // notice a change in the statement.
    EXPECT_EQ(sent["sql"], "select a.*, cast('' as VARCHAR2(100)) as HOLD1, cast('' as "
                           "VARCHAR2(100)) as HOLD2, '0' as SELECTED  from BAS_REGION a order "
                           "by a.REGION_CODE");
    // Zero for page and size asks for the whole table; a single page would make an incomplete
    // cache.
    EXPECT_EQ(sent["pageNum"], 0);
    EXPECT_EQ(sent["pageSize"], 0);
    EXPECT_EQ(sent["queryType"], 2);
    EXPECT_TRUE(QFile::exists(cacheFile()));
    EXPECT_EQ(first.recordCount(), 3);
    // The load leaves the cursor on the first row and the controls switched on again, ready for a
    // bound grid.
    EXPECT_EQ(first.recNo(), 1);
    EXPECT_FALSE(first.controlsDisabled());

    ClientDataSet second;
    // The request count stays at 1, so these rows can only have come from the file.
    Data_Module->LoadRegionCache(&second, false);
    EXPECT_EQ(server.requestCount(), 1);
    ASSERT_EQ(second.recordCount(), 3);
    second.last();
    EXPECT_EQ(second.asString("REGION_NAME"), "海外");
    // A null must come back from the file as null and not as an empty text.
    EXPECT_TRUE(second.isNull("CHINA_FLAG"));
    EXPECT_EQ(second.asString("SELECTED"), "0");

    ClientDataSet domestic;
    // The file keeps all three regions and the filter works on the loaded rows: "0" and null are
    // dropped and only code 11 stays.
    Data_Module->LoadRegionCache(&domestic, true);
    ASSERT_EQ(domestic.recordCount(), 1);
    EXPECT_EQ(domestic.asString("REGION_CODE"), "11");
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(RegionCache, KeepOnlyDomesticWithNoDomesticRowEndsEmpty)
{
    // Neither "0" nor an empty flag counts as domestic, so every row is removed.
    server.enqueueJson(Select,
                       regionAnswer(json::array({{"81", "香港", "0", nullptr, nullptr, "0"},
                                                 {"82", "澳门", "", nullptr, nullptr, "0"}})));
    ClientDataSet target;
    Data_Module->LoadRegionCache(&target, true);
    // Empty is not closed: the set stays open with no rows, and the controls are on again even
    // though nothing was kept.
    EXPECT_TRUE(target.active());
    EXPECT_EQ(target.recordCount(), 0);
    EXPECT_FALSE(target.controlsDisabled());
}

TEST_F(RegionCache, DamagedFileRaisesAndNothingIsAskedOfTheServer)
{
    // No load has run yet to create the subfolder, so the test makes it before placing the file.
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/TravoData"));
    QFile damaged(cacheFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a data packet\x01\x02");
    damaged.close();

    ClientDataSet target;
    // Gives the target a field of its own, which shows afterwards whether the failed load touched
    // it.
    target.createDataSet({{"KEEP", FieldType::String, 4}});
    // The damage is reported to the caller instead of being covered up by a new query, hence the
    // request count of zero.
    EXPECT_THROW(Data_Module->LoadRegionCache(&target, false), DataSetError);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(target.hasField("KEEP"));
    // The controls must come back on after an exception too, or bound views would stay frozen.
    EXPECT_FALSE(target.controlsDisabled());
}

TEST_F(RegionCache, AFailedQueryWritesNoFile)
{
    // The server refuses the statement, so there are no rows to store.
    server.enqueue(Select, {422, R"({"error":"no such table: BAS_REGION"})"});
    ClientDataSet target;
    EXPECT_THROW(Data_Module->LoadRegionCache(&target, false), ServerError);
    // A file left behind here would be read by the next load in place of asking the server again.
    EXPECT_FALSE(QFile::exists(cacheFile()));
    EXPECT_FALSE(target.active());
}

TEST(AppFolder, IsTheProgramsFolderWithATrailingSlash)
{
    // Clears the folder set for tests, so that the module falls back on the program's own.
    TestDataModule().SetAppFolderForTests({});
    const QString folder = Data_Module->AppFolder();
    EXPECT_TRUE(folder.endsWith('/'));
    // Both sides go through QDir, so the trailing slash checked above does not make the paths
    // differ.
    EXPECT_EQ(QDir(folder).absolutePath(),
              QDir(QCoreApplication::applicationDirPath()).absolutePath());
}

} // namespace
