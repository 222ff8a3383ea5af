// Opening, migrating, ids and the change log.
#include "server/db/Database.h"
#include "server/db/ChangeLog.h"
#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"
#include "server/db/Schema.h"
#include "server/http/EmbeddedServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace travo::test {
namespace {

namespace fs = std::filesystem;

class DatabaseFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "travo-db-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        path = directory + "/platform.db";
    }
    void TearDown() override { fs::remove_all(directory); }

    std::int64_t scalar(db::Connection& connection, const std::string& sql)
    {
        db::Statement statement(connection, sql);
        statement.step();
        return statement.integer(0);
    }

    std::string directory;
    std::string path;
};

TEST_F(DatabaseFile, AnOldFileIsMigratedKeepingItsRowsAndIsNotSeeded)
{
    {
        db::Connection old(path, db::Connection::Mode::ReadWriteCreate);
        db::migrate(old, 1);
        ASSERT_EQ(db::schemaVersion(old), 1);
        old.exec("INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, LAST_OPERATE) VALUES ('7', 'Old', '1')");
    }
    server::EmbeddedServer::Options options;
    options.dbFile = path;
    options.seed = "demo";
    {
        server::EmbeddedServer server(options);
        server.start();
    }
    db::Connection migrated = db::openWritable(path);
    EXPECT_EQ(db::schemaVersion(migrated), db::latestSchemaVersion());
    EXPECT_EQ(scalar(migrated, "SELECT COUNT(*) FROM BAS_ORG"), 1);
    EXPECT_EQ(scalar(migrated, "SELECT COUNT(*) FROM BAS_REGION"), 0);
    EXPECT_EQ(scalar(migrated, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'"
                               " AND name = 'IDX_UNI_ORG_ORG'"),
              1);
}

TEST_F(DatabaseFile, AFileFromANewerServerIsNotTouched)
{
    {
        db::Connection newer(path, db::Connection::Mode::ReadWriteCreate);
        newer.exec("PRAGMA user_version = 999");
    }
    server::EmbeddedServer::Options options;
    options.dbFile = path;
    options.seed = "none";
    server::EmbeddedServer server(options);
    EXPECT_THROW(server.start(), std::runtime_error);
    db::Connection connection(path, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(db::schemaVersion(connection), 999);
}

TEST_F(DatabaseFile, IdsAreUniqueTextAndTheChangeLogRecordsWhoAndWhat)
{
    db::Connection connection = db::openWritable(path);
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i)
        ids.insert(db::nextId(connection, "UNI_UNION"));
    EXPECT_EQ(ids.size(), 50u);
    std::int64_t first = db::reserveIds(connection, "UNI_UNION", 10);
    EXPECT_EQ(ids.count(std::to_string(first)), 0u);
    EXPECT_NE(db::nextId(connection, "UNI_UNION"), std::to_string(first + 9));

    db::writeChangeLog(connection,
                       {"UNI_PRODUCT", "12", "", "U1", "张三", db::ChangeKind::SoftDelete});
    db::Statement row(connection, "SELECT TABLE_NAME, KEY_ID1, KEY_ID2 IS NULL, USER_NAME,"
                                  " OPTION_TYPE, length(OPTION_DATE) FROM SYS_UPDATE_LOG");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.text(0), "UNI_PRODUCT");
    EXPECT_EQ(row.text(1), "12");
    EXPECT_EQ(row.integer(2), 1);
    EXPECT_EQ(row.text(3), "张三");
    EXPECT_EQ(row.text(4), "5");
    EXPECT_EQ(row.integer(5), 19);
}

TEST_F(DatabaseFile, APortInUseIsReportedAndTheFirstServerGoesOn)
{
    server::EmbeddedServer::Options options;
    options.dbFile = path;
    options.seed = "none";
    server::EmbeddedServer first(options);
    options.port = first.start();
    server::EmbeddedServer second(options);
    EXPECT_THROW(second.start(), std::runtime_error);
    EXPECT_EQ(first.url(), "http://127.0.0.1:" + std::to_string(options.port));
}

} // namespace
} // namespace travo::test
