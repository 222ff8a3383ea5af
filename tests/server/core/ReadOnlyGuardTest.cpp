// Nothing sent to the query servlet can change the database.
#include "ServerClient.h"
#include "server/db/Connection.h"
#include "server/query/ReadOnlyConnection.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace travo::test {
namespace {

// Reads the file as raw bytes. A path that can't be opened gives an empty string, so the -wal file
// can be read the same way whether or not it exists at that moment.
std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ReadOnlyGuard, WriteAttemptsAreRefusedAndLeaveTheFileUnchanged)
{
    TestServer server("demo");
    ServerClient client(server.port(), server.token());
    // A first query opens the reading connections, so the comparison starts from a quiet file.
    ASSERT_EQ(client.query("SELECT COUNT(*) AS N FROM BAS_ORG").status, 200);
    // The write-ahead log is compared along with the main file because a committed change in WAL
    // mode goes to the log first and may reach the main file only later.
    std::string before = fileBytes(server.dbFile()) + fileBytes(server.dbFile() + "-wal");

    // Two of the attempts put a write behind a complete, valid SELECT, so a check that looks only
    // at how the text begins would let them through.
    const char* attempts[] = {
        "INSERT INTO BAS_ORG (ORG_ID) VALUES ('X')",
        "UPDATE BAS_ORG SET ORG_NAME = 'X'",
        "DELETE FROM BAS_ORG",
        "DROP TABLE BAS_ORG",
        "CREATE TABLE X (A TEXT)",
        "ATTACH DATABASE '/tmp/travo-attack.db' AS X",
        "PRAGMA journal_mode = DELETE",
        "PRAGMA user_version = 7",
        "VACUUM",
        "SELECT ORG_ID FROM BAS_ORG; DELETE FROM BAS_ORG",
        "SELECT ORG_ID FROM BAS_ORG WHERE ORG_ID = 'x'; DROP TABLE BAS_ORG",
        "SELECT load_extension('/tmp/travo-missing.so') AS X FROM BAS_ORG",
        "REPLACE INTO BAS_ORG (ORG_ID) VALUES ('X')",
    };
    // Each refusal must be a 4xx with a message: a lost connection leaves status 0 and fails the
    // lower bound, a server error fails the upper one.
    for (const char* sql : attempts) {
        JsonReply reply = client.query(sql);
        EXPECT_GE(reply.status, 400) << sql;
        EXPECT_LT(reply.status, 500) << sql << ": " << reply.text;
        EXPECT_FALSE(reply.body.value("error", "").empty()) << sql;
    }
    std::string after = fileBytes(server.dbFile()) + fileBytes(server.dbFile() + "-wal");
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two database
    // images.
    EXPECT_TRUE(before == after) << "the database file changed";
    EXPECT_EQ(client.query("SELECT COUNT(*) AS N FROM BAS_ORG").body["rows"][0][0], 303);
}

// The guard itself, below the translator: whatever SQLite text reaches the reading
// connection, only reading runs.
TEST(ReadOnlyGuard, TheReadingConnectionRefusesEverythingButReading)
{
    TestServer server("demo");
    query::ReadOnlyConnection reader(server.dbFile());
    // The statement is only compiled, never stepped, so a refusal has to come while it is being
    // prepared. It also means that an attempt wrongly let through would not alter the table for
    // those after it.
    auto prepares = [&](const char* sql) {
        try {
            db::Statement statement(reader.connection(), sql);
            return true;
        } catch (const db::DbError&) {
            return false;
        }
    };
    const char* refused[] = {
        "INSERT INTO BAS_ORG (ORG_ID) VALUES ('X')",
        "DELETE FROM BAS_ORG",
        "UPDATE BAS_ORG SET ORG_NAME = NULL",
        "DROP TABLE BAS_ORG",
        "ATTACH DATABASE ':memory:' AS X",
        "PRAGMA writable_schema = 1",
        "PRAGMA table_info(BAS_ORG)",
        "SELECT load_extension('x')",
        "CREATE TEMP TABLE X (A)",
        "BEGIN IMMEDIATE",
    };
    for (const char* sql : refused)
        EXPECT_FALSE(prepares(sql)) << sql;
    EXPECT_TRUE(prepares("SELECT ORG_ID, upper(ORG_NAME) FROM BAS_ORG WHERE ORG_NAME LIKE 'A%'"));

    reader.setPhase(query::ReadOnlyConnection::Phase::Catalog);
    EXPECT_TRUE(prepares("PRAGMA table_info(BAS_ORG)"));
    EXPECT_FALSE(prepares("PRAGMA journal_mode = DELETE"));
    EXPECT_FALSE(prepares("SELECT ORG_ID FROM BAS_ORG"));
}

TEST(ReadOnlyGuard, LikeIsCaseSensitiveAsInOracle)
{
    TestServer server;
    // SQLite's own LIKE ignores the case of ASCII letters, so 'AB%' would also match 'abc' and
    // return both rows. Only row 1 may come back.
    server.exec("INSERT INTO BAS_ORG (ORG_ID, ORG_NAME_PY) VALUES ('1', 'ABC'), ('2', 'abc');");
    JsonReply reply = ServerClient(server.port(), server.token())
                          .query("SELECT ORG_ID FROM BAS_ORG WHERE ORG_NAME_PY LIKE 'AB%'");
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.body["rows"], nlohmann::json::parse(R"([["1"]])"));
}

} // namespace
} // namespace travo::test
