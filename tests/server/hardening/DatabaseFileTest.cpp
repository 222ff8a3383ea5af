// What travo-server is started on: a real file, its own or a new one, kept from other users.
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/Schema.h"
#include "server/http/EmbeddedServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace travo::test {
namespace {

namespace fs = std::filesystem;

// Checks which database names an EmbeddedServer will start on and what state it leaves the files
// in. In-memory names and a database holding someone else's tables make start() throw, while a
// missing or zero-byte file is accepted. Each test works in a fresh temporary directory, and path
// names a file there that does not exist until the test or the server creates it. The last test
// uses the same fixture to check how the server writes its own URL.
class StartingOn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in the buffer itself, so the real directory name is known only
        // after the call.
        std::string pattern = (fs::temp_directory_path() / "travo-start-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        path = directory + "/work.db";
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

    server::EmbeddedServer::Options options(const std::string& dbFile, const std::string& seed)
    {
        server::EmbeddedServer::Options result;
        result.dbFile = dbFile;
        result.seed = seed;
        return result;
    }

    static unsigned permissions(const std::string& file)
    {
        struct stat info { };
        // A file that cannot be examined reports 0, which fails a comparison with 0600 instead of
        // passing unnoticed.
        if (::stat(file.c_str(), &info) != 0)
            return 0;
        return info.st_mode & 0777;
    }

    std::string directory;
    std::string path;
};

TEST_F(StartingOn, AnInMemoryDatabaseIsRefusedAtStart)
{
    // The URI forms ask for memory through a parameter or a special file name, so comparing the
    // name with ":memory:" alone would let them through.
    for (std::string name : {std::string(":memory:"), "file:" + path + "?mode=memory",
                             std::string("file::memory:?cache=shared")}) {
        server::EmbeddedServer server(options(name, "none"));
        EXPECT_THROW(server.start(), std::runtime_error) << name;
    }
}

TEST_F(StartingOn, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas)
{
    {
        // The block closes this connection before a server opens the same file.
        db::Connection other(path, db::Connection::Mode::ReadWriteCreate);
        other.exec("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, BODY TEXT);"
                   "INSERT INTO NOTES (BODY) VALUES ('keep me')");
    }
    for (const char* seed : {"none", "demo"}) {
        server::EmbeddedServer server(options(path, seed));
        EXPECT_THROW(server.start(), std::runtime_error) << seed;
    }
    db::Connection other(path, db::Connection::Mode::ReadOnly);
    // The list is exactly "NOTES" only if neither refused start added a table or an index; an
    // INTEGER PRIMARY KEY creates no index of its own.
    db::Statement tables(other, "SELECT group_concat(name) FROM sqlite_master");
    ASSERT_TRUE(tables.step());
    EXPECT_EQ(tables.text(0), "NOTES");
    EXPECT_EQ(db::schemaVersion(other), 0);
}

TEST_F(StartingOn, NewAndEmptyFilesBecomeWorkbenchDatabases)
{
    {
        // Opening and closing the stream leaves a file of zero bytes.
        std::ofstream empty(directory + "/empty.db");
    }
    for (std::string file : {path, directory + "/empty.db"}) {
        server::EmbeddedServer server(options(file, "none"));
        EXPECT_NO_THROW(server.start()) << file;
    }
}

TEST_F(StartingOn, ANewDatabaseAndItsLogAreReadableByTheirOwnerOnly)
{
    server::EmbeddedServer server(options(path, "none"));
    server.start();
    // The server must still be running here: SQLite normally removes the -wal and -shm files when
    // the last connection closes.
    EXPECT_EQ(permissions(path), 0600u);
    EXPECT_EQ(permissions(path + "-wal"), 0600u);
    EXPECT_EQ(permissions(path + "-shm"), 0600u);
}

bool ipv6LoopbackAvailable()
{
    int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The port stays 0, so the system picks a free one and the probe cannot collide with a port in
    // use.
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

TEST_F(StartingOn, AnIpv6AddressIsBracketedInTheUrl)
{
    if (!ipv6LoopbackAvailable())
        GTEST_SKIP() << "no IPv6 loopback here";
    server::EmbeddedServer::Options settings = options(path, "none");
    settings.host = "::1";
    server::EmbeddedServer server(settings);
    const int port = server.start();
    EXPECT_EQ(server.url(), "http://[::1]:" + std::to_string(port));
}

} // namespace
} // namespace travo::test
