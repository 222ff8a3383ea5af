// What each engine tells the writer pool: how to open more connections to its database, and
// whether posts run side by side on them or queue for one writer.

#include "tests/server/pg/ScratchDatabase.h"

#include "server/db/Connection.h"
#include "server/db/WriterPool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace travo::db::test {

namespace {

using travo::test::kNoPostgres;
using travo::test::ScratchDatabase;

std::int64_t countRows(Connection& connection)
{
    Statement count(connection, "SELECT COUNT(*) FROM WRITTEN");
    count.step();
    return count.integer(0);
}

// A row written on the first connection is seen on one its opener made, also once the first
// has closed.
void expectOpenerReachesSameDatabase(Connection first)
{
    first.exec("CREATE TABLE WRITTEN (NAME TEXT)");
    first.exec("INSERT INTO WRITTEN (NAME) VALUES ('first')");
    const std::function<Connection()> open = first.opener();
    Connection second = open();
    EXPECT_EQ(countRows(second), 1);
    second.exec("INSERT INTO WRITTEN (NAME) VALUES ('second')");
    EXPECT_EQ(countRows(first), 2);

    first = Connection(open());
    EXPECT_EQ(countRows(first), 2);
}

class SqliteFile {
public:
    SqliteFile()
        : path_(std::filesystem::temp_directory_path()
                / ("engine-writers-" + std::to_string(::getpid()) + ".db"))
    {
    }
    ~SqliteFile()
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix);
    }
    Connection open() const
    {
        return Connection(path_.string(), Connection::Mode::ReadWriteCreate);
    }

private:
    std::filesystem::path path_;
};

TEST(EngineWriters, SqliteOpenerReachesTheSameFileAndPostsQueue)
{
    const SqliteFile file;
    expectOpenerReachesSameDatabase(file.open());

    Connection first = file.open();
    EXPECT_FALSE(first.postsRunSideBySide());
    WriterPool pool(std::move(first), 4);
    EXPECT_EQ(pool.size(), 1u);
}

TEST(EngineWriters, PostgresOpenerReachesTheSameDatabaseAndPostsRunSideBySide)
{
    ScratchDatabase scratch;
    if (!scratch.available())
        GTEST_SKIP() << kNoPostgres;
    expectOpenerReachesSameDatabase(Connection::openPostgres(scratch.uri()));

    Connection first = Connection::openPostgres(scratch.uri());
    EXPECT_TRUE(first.postsRunSideBySide());
    WriterPool pool(std::move(first), 4);
    EXPECT_EQ(pool.size(), 4u);
    // Two posts at once hold connections of their own, both on the scratch database.
    const WriterPool::Lease one = pool.acquire();
    const WriterPool::Lease other = pool.acquire();
    EXPECT_NE(&*one, &*other);
    EXPECT_EQ(countRows(*one), 2);
    EXPECT_EQ(countRows(*other), 2);
}

} // namespace

} // namespace travo::db::test
