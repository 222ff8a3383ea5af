// Opening, migrating, ids and the change log.
#include "server/db/Database.h"
#include "server/db/ChangeLog.h"
#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"
#include "server/db/Schema.h"
#include "server/http/EmbeddedServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace travo::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own, with a database path where no file exists yet; the test
// decides how the file is created.
class DatabaseFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, hence a modifiable string that is read
        // back afterwards.
        std::string pattern = (fs::temp_directory_path() / "travo-db-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        path = directory + "/platform.db";
    }
    // Removes the whole directory, and with it any side files SQLite has put next to the database.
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
        // Stops at version 1, which leaves a file as an old server would have had it. The block
        // closes the connection before the server opens the same file.
        db::migrate(old, 1);
        ASSERT_EQ(db::schemaVersion(old), 1);
        old.exec("INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, LAST_OPERATE) VALUES ('7', 'Old', '1')");
    }
    server::EmbeddedServer::Options options;
    options.dbFile = path;
    // Demo data is asked for on purpose: the file already holds an organisation, so the request
    // must be ignored. One organisation and no regions afterwards prove it.
    options.seed = "demo";
    {
        server::EmbeddedServer server(options);
        server.start();
    }
    db::Connection migrated = db::openWritable(path);
    EXPECT_EQ(db::schemaVersion(migrated), db::latestSchemaVersion());
    EXPECT_EQ(scalar(migrated, "SELECT COUNT(*) FROM BAS_ORG"), 1);
    EXPECT_EQ(scalar(migrated, "SELECT COUNT(*) FROM BAS_REGION"), 0);
    // The index shows that the later schema steps really ran, not merely that the version number
    // was raised.
    EXPECT_EQ(scalar(migrated, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'"
                               " AND name = 'IDX_UNI_ORG_ORG'"),
              1);
}

TEST_F(DatabaseFile, AFileFromANewerServerIsNotTouched)
{
    {
        db::Connection newer(path, db::Connection::Mode::ReadWriteCreate);
        // `user_version` is where the SQLite file keeps its schema version; 999 stands for one
        // this server does not know.
        newer.exec("PRAGMA user_version = 999");
    }
    server::EmbeddedServer::Options options;
    options.dbFile = path;
    options.seed = "none";
    server::EmbeddedServer server(options);
    EXPECT_THROW(server.start(), std::runtime_error);
    // Opened read-only and without migrating, so the check cannot itself alter the version it
    // reads.
    db::Connection connection(path, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(db::schemaVersion(connection), 999);
}

TEST_F(DatabaseFile, IdsAreUniqueTextAndTheChangeLogRecordsWhoAndWhat)
{
    db::Connection connection = db::openWritable(path);
    // A set drops duplicates, so 50 entries after 50 calls mean 50 different ids.
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i)
        ids.insert(db::nextId(connection, "UNI_UNION"));
    EXPECT_EQ(ids.size(), 50u);
    // Reserves ten ids in a row and gives the first: if that is 51, the block is 51 to 60, and the
    // next single id must not be 60.
    std::int64_t first = db::reserveIds(connection, "UNI_UNION", 10);
    EXPECT_EQ(ids.count(std::to_string(first)), 0u);
    EXPECT_NE(db::nextId(connection, "UNI_UNION"), std::to_string(first + 9));

    // The empty second key must be stored as NULL, which the query reads back as 1. A soft delete
    // is logged as "5", and the date has 19 characters, as in "2026-12-01 08:00:00".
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

// The writer keeps its statements compiled between uses: a kept statement must behave as a
// fresh one (no old bindings or rows), a text in use twice at once gets two statements, a
// schema change reaches kept ones, and a statement may outlive its connection.
TEST_F(DatabaseFile, KeptStatementsBehaveAsFreshOnes)
{
    db::Connection connection = db::openWritable(path);
    connection.exec("CREATE TABLE KEPT (N INTEGER, T TEXT);"
                    "INSERT INTO KEPT VALUES (1, 'a'), (2, 'b'), (3, NULL)");
    const std::string byNumber = "SELECT T FROM KEPT WHERE N = ?";
    {
        // The inner blocks matter: the statement has to be destroyed before its text is used
        // again, or the second use would get a different statement.
        db::Statement first(connection, byNumber);
        first.bind(1, 2);
        ASSERT_TRUE(first.step());
        EXPECT_EQ(first.text(0), "b");
    }
    {
        // With the old binding 2 left in place this would find 'b' again.
        db::Statement again(connection, byNumber); // the kept one, bindings cleared
        EXPECT_FALSE(again.step()) << "N = NULL matches nothing";
    }

    const std::string all = "SELECT N FROM KEPT ORDER BY N";
    db::Statement outer(connection, all);
    std::vector<std::int64_t> pairs;
    while (outer.step()) {
        // Same text while the outer one is still stepping. If both shared one compiled statement,
        // the inner loop would move the outer's position; two give 3 times 3 pairs, from 11 to 33.
        db::Statement inner(connection, all);
        while (inner.step())
            pairs.push_back(outer.integer(0) * 10 + inner.integer(0));
    }
    EXPECT_EQ(pairs.size(), 9u);
    EXPECT_EQ(pairs.front(), 11);
    EXPECT_EQ(pairs.back(), 33);

    const std::string star = "SELECT * FROM KEPT";
    {
        // The temporary is gone at the end of this line, so its statement is already kept when the
        // table changes.
        db::Statement(connection, star).step();
    }
    connection.exec("ALTER TABLE KEPT ADD COLUMN EXTRA TEXT DEFAULT 'x'");
    // A kept statement still has to show the new column: three instead of two, with the default
    // 'x' in the existing rows.
    db::Statement widened(connection, star);
    ASSERT_TRUE(widened.step());
    EXPECT_EQ(widened.columnCount(), 3);
    EXPECT_EQ(widened.text(2), "x");

    auto outliving = std::make_unique<db::Statement>(connection, byNumber);
    outliving->bind(1, 1);
    ASSERT_TRUE(outliving->step());
    // Assigning closes the writer while the statement stands on a row. The row must stay readable,
    // and releasing the statement afterwards must not touch a connection that is gone.
    connection = db::Connection(path, db::Connection::Mode::ReadOnly); // the writer closes
    EXPECT_EQ(outliving->text(0), "a");
    outliving.reset();
}

TEST_F(DatabaseFile, APortInUseIsReportedAndTheFirstServerGoesOn)
{
    server::EmbeddedServer::Options options;
    options.dbFile = path;
    options.seed = "none";
    server::EmbeddedServer first(options);
    // The first server's actual port goes into the options only now, so the second is told to use
    // a port that is already taken.
    options.port = first.start();
    server::EmbeddedServer second(options);
    EXPECT_THROW(second.start(), std::runtime_error);
    // The failed start must leave the first server at its address.
    EXPECT_EQ(first.url(), "http://127.0.0.1:" + std::to_string(options.port));
}

} // namespace
} // namespace travo::test
