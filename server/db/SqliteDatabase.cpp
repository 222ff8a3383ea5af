#include "server/db/SqliteDatabase.h"

#include "server/db/Schema.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace travo::db::sqlite {

namespace {

void applyCommonSettings(Connection& connection)
{
    sqlite3_busy_timeout(connection.handle(), kBusyTimeoutMs);
}

// The readers open the file again by its name, so it must be a file: an in-memory database (or
// a URI, which can ask for one) would give every reader a database of its own, and empty.
void requireFilePath(const std::string& path)
{
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0)
        throw DbError(SQLITE_CANTOPEN, "the database must be a file path, not \"" + path
                                           + "\" (in-memory databases and file: URIs are refused)");
}

// A new file readable by its owner alone; SQLite gives its -wal and -shm files the same mode.
void createPrivateFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST)
        throw DbError(SQLITE_CANTOPEN,
                      "cannot create database " + path + ": " + std::strerror(errno));
}

// Tables but no schema version: some other program's database, which migrating would mix with
// the platform's tables.
void refuseForeignDatabase(Connection& connection)
{
    if (schemaVersion(connection) != 0)
        return;
    Statement tables(connection, "SELECT COUNT(*) FROM sqlite_master");
    tables.step();
    if (tables.integer(0) > 0)
        throw DbError(SQLITE_CANTOPEN, "database " + connection.path()
                                           + " is not a workbench database (it holds other"
                                             " tables); give a new or empty file");
}

} // namespace

Connection openWritable(const std::string& path)
{
    requireFilePath(path);
    createPrivateFile(path);
    Connection connection(path, Connection::Mode::ReadWriteCreate);
    applyCommonSettings(connection);
    refuseForeignDatabase(connection);
    connection.exec("PRAGMA journal_mode = WAL");
    // NORMAL is durable across application crashes in WAL mode; only power loss may lose the
    // last commits, which suits a stand-in server.
    connection.exec("PRAGMA synchronous = NORMAL");
    migrate(connection);
    // The declared references hold for every write, as the readers' counts rely on them.
    connection.exec("PRAGMA foreign_keys = ON");
    // Posts run the same statements row after row; compiling them once pays off.
    connection.keepPreparedStatements();
    return connection;
}

Connection openExistingWritable(const std::string& path)
{
    if (::access(path.c_str(), F_OK) != 0)
        throw DbError(SQLITE_CANTOPEN, "no database file " + path + " (check the path)");
    return openWritable(path);
}

Connection openReadOnly(const std::string& path)
{
    Connection connection(path, Connection::Mode::ReadOnly);
    applyCommonSettings(connection);
    return connection;
}

} // namespace travo::db::sqlite
