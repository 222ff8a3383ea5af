// The same failures on either engine give the same error kind, so that callers decide on the
// kind alone; each engine's own code stays beside it.

#include "tests/server/pg/ScratchDatabase.h"

#include "server/db/Connection.h"
#include "server/db/SerializationRetry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace travo::db::test {

namespace {

using travo::test::kNoPostgres;
using travo::test::ScratchDatabase;

// Each constraint serves one failing case below: the key on ID, NOT NULL on NAME and the check on
// QTY.
const char* kTable = "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL,"
                     " QTY INTEGER CHECK (QTY >= 0))";

// Returns the kind of the DbError that work throws. If nothing is thrown the test is marked
// failed, so the Other returned then cannot pass for a case that expects Other. An exception of
// another type goes through to the caller.
DbErrorKind kindOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const DbError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return DbErrorKind::Other;
}

// Failures both engines meet on the same table, through exec and through bound statements.
void expectSharedKinds(Connection& connection)
{
    connection.exec(kTable);
    connection.exec("INSERT INTO T (ID, NAME, QTY) VALUES (1, 'one', 1)");
    const auto insert = [&connection](std::optional<std::string> name, int id, int qty) {
        Statement row(connection, "INSERT INTO T (ID, NAME, QTY) VALUES (?1, ?2, ?3)");
        row.bind(1, id).bindText(2, name).bind(3, qty);
        row.run();
    };
    struct Case {
        const char* what;
        std::function<void()> work;
        DbErrorKind kind;
    };
    // The cases lean on row 1 from above: its key is the taken one, and the UPDATE needs a row to
    // fail on, since over an empty table it would check nothing.
    const Case cases[] = {
        {"a taken key", [&] { insert("two", 1, 1); }, DbErrorKind::Constraint},
        {"a missing name", [&] { insert(std::nullopt, 2, 1); }, DbErrorKind::Constraint},
        {"a failed check", [&] { connection.exec("UPDATE T SET QTY = -1"); },
         DbErrorKind::Constraint},
        {"an unknown table", [&] { connection.exec("DELETE FROM NO_SUCH_TABLE"); },
         DbErrorKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kindOf(c.work), c.kind);
    }
    // Both refused inserts carry QTY 1 as well, so a count of 1 shows that neither came in and
    // that the failed UPDATE left row 1 as it was.
    Statement count(connection, "SELECT COUNT(*) FROM T WHERE QTY = 1");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 1);
}

class EngineErrorsTest : public ::testing::Test {
protected:
    std::filesystem::path file = std::filesystem::temp_directory_path()
                                 / ("engine-errors-" + std::to_string(::getpid()) + ".db");
    // Runs once the test body has closed its connections. Removing a path that was never created
    // is no error, so the PostgreSQL tests can share the fixture.
    void TearDown() override { std::filesystem::remove(file); }
};

TEST_F(EngineErrorsTest, SqliteFailuresHaveTheirKinds)
{
    Connection connection(file.string(), Connection::Mode::ReadWriteCreate);
    expectSharedKinds(connection);

    // A second writer that finds the lock taken is busy, which is no serialization failure.
    Connection other(file.string(), Connection::Mode::ReadWrite);
    // Holds the write lock to the end of the test, so the second transaction must fail as it
    // begins, before it has run any statement.
    Transaction holding(connection);
    try {
        Transaction waiting(other);
        ADD_FAILURE() << "the second writer began";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbErrorKind::Busy);
        EXPECT_FALSE(isSerializationFailure(error));
    }

    // SQLite creates no folders, so this open has to fail. It is expected to be the same kind as a
    // server that cannot be reached.
    const std::string missing = (file.parent_path() / "no-such-folder" / "x.db").string();
    EXPECT_EQ(kindOf([&] { Connection opened(missing, Connection::Mode::ReadOnly); }),
              DbErrorKind::Outage);
}

TEST_F(EngineErrorsTest, PostgresFailuresHaveTheSameKindsAndKeepTheirState)
{
    ScratchDatabase scratch;
    if (!scratch.available())
        GTEST_SKIP() << kNoPostgres;
    Connection connection = Connection::openPostgres(scratch.uri());
    expectSharedKinds(connection);
    try {
        connection.exec("INSERT INTO T (ID, NAME, QTY) VALUES (1, 'again', 1)");
        ADD_FAILURE() << "a taken key was inserted";
    } catch (const DbError& error) {
        // 23505 is PostgreSQL's code for a unique violation; the SQLite code stays 0 for an error
        // from this engine.
        EXPECT_EQ(error.sqlState(), "23505");
        EXPECT_EQ(error.sqliteCode(), 0);
    }

    // Two writers of one row: the one whose snapshot is older loses and may run again.
    Connection other = Connection::openPostgres(scratch.uri());
    Transaction older(connection);
    // PostgreSQL takes a transaction's snapshot at its first query, not at BEGIN. Without this
    // read the older transaction would start from QTY 2 and its update would meet no conflict.
    Statement(connection, "SELECT QTY FROM T WHERE ID = 1").run();
    {
        Transaction newer(other);
        other.exec("UPDATE T SET QTY = 2 WHERE ID = 1");
        // The commit must come before the other update: that one would otherwise wait for the row
        // lock, which this same thread holds.
        newer.commit();
    }
    try {
        connection.exec("UPDATE T SET QTY = 3 WHERE ID = 1");
        ADD_FAILURE() << "both writers kept their update";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbErrorKind::Serialization);
        EXPECT_TRUE(isSerializationFailure(error));
    }
}

TEST_F(EngineErrorsTest, AnUnreachablePostgresIsAnOutage)
{
    // Nothing listens on port 1.
    EXPECT_EQ(kindOf([] {
                  // Opening and a first statement are both inside the call, so the failure may
                  // come from either.
                  Connection::openPostgres("postgresql://travo@127.0.0.1:1/travo").exec("SELECT 1");
              }),
              DbErrorKind::Outage);
}

} // namespace

} // namespace travo::db::test
