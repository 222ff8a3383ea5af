/*
 * Creates a PostgreSQL database under a unique name through the test server's admin connection,
 * and drops it in the destructor. The constructor derives the new database's URI from the admin
 * URI and, unless it copies a template, installs group_concat there. Without an admin URI it does
 * nothing, and both the name and the URI stay empty.
 */
#include "tests/server/pg/ScratchDatabase.h"

#include "tests/server/pg/PgTestDb.h"

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace travo::test {

namespace {

std::string uniqueName()
{
    // The counter separates databases within one process; the process ID and random number
    // separate processes.
    static std::atomic<int> counter{0};
    std::random_device random;
    return "travo_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_"
           + std::to_string(random() % 100000);
}

// The tests read what was stored with SQLite's group_concat; the same aggregate here lets one
// test text read both backends.
const char* const kTestFunctions =
    "CREATE FUNCTION travo_concat_step(list text, value text, separator text) RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN value IS NULL THEN list WHEN list IS NULL"
    " THEN value ELSE list || separator || value END $$;"
    "CREATE AGGREGATE group_concat(text, text) (SFUNC = travo_concat_step, STYPE = text);"
    "CREATE FUNCTION travo_concat_step(list text, value text) RETURNS text LANGUAGE sql"
    " IMMUTABLE AS $$ SELECT travo_concat_step(list, value, ',') $$;"
    "CREATE AGGREGATE group_concat(text) (SFUNC = travo_concat_step, STYPE = text)";

void execIn(const std::string& uri, const std::string& sql)
{
    PGconn* conn = PQconnectdb(uri.c_str());
    PGresult* result = PQexec(conn, sql.c_str());
    ExecStatusType status = PQresultStatus(result);
    // The text is copied before PQclear and PQfinish free it. Without a connection, the reason is
    // held by the connection and not by the result.
    std::string message =
        PQstatus(conn) == CONNECTION_OK ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("PostgreSQL test server: " + message + " in: " + sql);
}

} // namespace

void ScratchDatabase::execAsAdmin(const std::string& sql)
{
    execIn(sql::test::testPostgresUri(), sql);
}

ScratchDatabase::ScratchDatabase(const std::string& templateName)
{
    std::string admin = sql::test::testPostgresUri();
    if (admin.empty())
        return;
    name_ = uniqueName();
    // A template's last session may still be ending on the server after it was closed.
    for (int attempt = 1;; ++attempt) {
        try {
            execAsAdmin("CREATE DATABASE " + name_
                        + (templateName.empty() ? "" : " TEMPLATE " + templateName));
            break;
        } catch (const std::runtime_error& error) {
            // Only the busy-template error is retried, for 50 attempts with 49 pauses of 100 ms,
            // about five seconds. Any other error is thrown at once.
            if (attempt == 50 || !std::strstr(error.what(), "being accessed by other users"))
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Swaps the database name and keeps the parameters: ".../main?a=b" becomes
    // ".../travo_...?a=b". The last slash must be the one before the name.
    std::size_t slash = admin.rfind('/');
    std::size_t query = admin.find('?', slash);
    uri_ = admin.substr(0, slash + 1) + name_
           + (query == std::string::npos ? "" : admin.substr(query));
    if (templateName.empty())
        execIn(uri_, kTestFunctions);
}

ScratchDatabase::~ScratchDatabase()
{
    if (name_.empty())
        return;
    try {
        // FORCE ends sessions that are still connected, which would otherwise make the drop fail.
        execAsAdmin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
        // A database left behind goes with the throw-away cluster.
    }
}

} // namespace travo::test
