// The region table cached in TravoData/TravoRegion.dat under the user's data folder.

#include "TestDataModule.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/server/RegionCache.h"
#include "admin/common/server/SoapCtrl.h"
#include "tests/support/NoteLog.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SoapCtrlSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

// The region cache in the folder the data module names, noting as the region picker does.
void LoadRegions(ClientDataSet* target, bool keepOnlyDomestic)
{
    ::RegionCache(Data_Module->RegionCacheFile(), ReportNote).load(target, keepOnlyDomestic);
}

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
    server.enqueueJson(Select,
                       regionAnswer(json::array({{"11", "北京", "1", nullptr, nullptr, "0"},
                                                 {"81", "香港", "0", nullptr, nullptr, "0"},
                                                 {"90", "海外", nullptr, nullptr, nullptr, "0"}})));
    ClientDataSet first;
    LoadRegions(&first, false);

    ASSERT_EQ(server.requestCount(), 1);
    const json sent = server.lastRequest().json();
    EXPECT_EQ(sent["sql"], ::RegionCache::sql().toStdString());
    EXPECT_EQ(sent["sql"], "select a.*, cast('' as VARCHAR2(100)) as HOLD1, cast('' as "
                           "VARCHAR2(100)) as HOLD2, '0' as SELECTED  from BAS_REGION a order "
                           "by a.REGION_CODE");
    EXPECT_EQ(sent["pageNum"], 0);
    EXPECT_EQ(sent["pageSize"], 0);
    EXPECT_EQ(sent["queryType"], 2);
    EXPECT_TRUE(QFile::exists(cacheFile()));
    EXPECT_EQ(first.recordCount(), 3);
    EXPECT_EQ(first.recNo(), 1);
    EXPECT_FALSE(first.controlsDisabled());

    ClientDataSet second;
    LoadRegions(&second, false);
    EXPECT_EQ(server.requestCount(), 1);
    ASSERT_EQ(second.recordCount(), 3);
    second.last();
    EXPECT_EQ(second.asString("REGION_NAME"), "海外");
    EXPECT_TRUE(second.isNull("CHINA_FLAG"));
    EXPECT_EQ(second.asString("SELECTED"), "0");

    ClientDataSet domestic;
    LoadRegions(&domestic, true);
    ASSERT_EQ(domestic.recordCount(), 1);
    EXPECT_EQ(domestic.asString("REGION_CODE"), "11");
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(RegionCache, KeepOnlyDomesticWithNoDomesticRowEndsEmpty)
{
    server.enqueueJson(Select,
                       regionAnswer(json::array({{"81", "香港", "0", nullptr, nullptr, "0"},
                                                 {"82", "澳门", "", nullptr, nullptr, "0"}})));
    ClientDataSet target;
    LoadRegions(&target, true);
    EXPECT_TRUE(target.active());
    EXPECT_EQ(target.recordCount(), 0);
    EXPECT_FALSE(target.controlsDisabled());
}

TEST_F(RegionCache, DamagedOrForeignFileIsNotedAndReplacedFromTheServer)
{
    ClientDataSet foreign;
    foreign.createDataSet({{"KEEP", FieldType::String, 4}});
    const QString foreignFile = folder.path() + "/foreign.dat";
    foreign.saveToFile(foreignFile);
    QFile foreignPacket(foreignFile);
    ASSERT_TRUE(foreignPacket.open(QIODevice::ReadOnly));

    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {{"garbage", "not a data packet\x01\x02"},
                 {"empty", ""},
                 {"another data set", foreignPacket.readAll()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(folder.path() + "/TravoData"));
        QFile damaged(cacheFile());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(c.content);
        damaged.close();
        server.enqueueJson(Select,
                           regionAnswer(json::array({{"11", "北京", "1", nullptr, nullptr, "0"}})));
        const int before = server.requestCount();

        NoteLog log;
        ClientDataSet target;
        ASSERT_NO_THROW(LoadRegions(&target, false));
        EXPECT_EQ(server.requestCount(), before + 1);
        ASSERT_EQ(target.recordCount(), 1);
        EXPECT_EQ(target.asString("REGION_NAME"), "北京");
        ASSERT_EQ(log.notes().size(), 1);
        EXPECT_TRUE(log.notes().front().contains("已忽略")) << log.notes().front().toStdString();

        ClientDataSet again; // the replaced file serves the next load
        LoadRegions(&again, false);
        EXPECT_EQ(server.requestCount(), before + 1);
        EXPECT_EQ(again.recordCount(), 1);
    }
}

TEST_F(RegionCache, AFolderThatCannotBeWrittenStillGivesTheRegions)
{
    // A file where the folder should be: no folder can be made there, even by root.
    const QString blocked = folder.path() + "/blocked";
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Data_Module->SetAppFolderForTests(blocked);
    server.enqueueJson(Select,
                       regionAnswer(json::array({{"11", "北京", "1", nullptr, nullptr, "0"}})));

    NoteLog log;
    ClientDataSet target;
    EXPECT_NO_THROW(LoadRegions(&target, false));
    EXPECT_EQ(target.recordCount(), 1);
    ASSERT_EQ(log.notes().size(), 1);
    EXPECT_TRUE(log.notes().front().contains("无法写入")) << log.notes().front().toStdString();
}

TEST_F(RegionCache, AFailedQueryWritesNoFile)
{
    server.enqueue(Select, {422, R"({"error":"no such table: BAS_REGION"})"});
    ClientDataSet target;
    EXPECT_THROW(LoadRegions(&target, false), ServerError);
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

// A real install's program folder is read-only and shared: the user's files go elsewhere.
TEST(UserDataFolder, HoldsTheRegionCacheAndIsNotTheProgramsFolder)
{
    QStandardPaths::setTestModeEnabled(true);
    TestDataModule().SetAppFolderForTests({});
    const QString folder = Data_Module->UserDataFolder();
    EXPECT_TRUE(folder.endsWith('/'));
    EXPECT_EQ(
        QDir(folder).absolutePath(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath());
    EXPECT_NE(QDir(folder).absolutePath(), QDir(Data_Module->AppFolder()).absolutePath());
    EXPECT_EQ(Data_Module->RegionCacheFile(), folder + "TravoData/TravoRegion.dat");
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace
