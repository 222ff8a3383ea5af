/*
 * Runs the cluster script through a shell, reads the folder and the two addresses it prints, and
 * holds them in one object for the whole process; beside that it offers one-shot SQL helpers over
 * libpq. The first call of `shared()` starts the servers and seeds the primary, and later calls
 * return the same pointer, null included. The folder is what the stop and restart commands are
 * addressed by, and the destructor uses it to stop the cluster at program exit. The SQL helpers
 * share no state with the cluster: each call opens and closes a connection of its own.
 */
#include "StandbyCluster.h"

#include "server/http/EmbeddedServer.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace travo::test {

namespace {

std::string run(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

// The value of "export NAME=value" in the script's output.
std::string exported(const std::string& output, const std::string& name)
{
    const std::string marker = "export " + name + "=";
    const std::size_t at = output.find(marker);
    if (at == std::string::npos)
        return {};
    // The value runs to the end of its line: "export A=/tmp/x\n" asked for "A" gives "/tmp/x".
    // Without a final newline the huge length is clipped to the rest of the text.
    const std::size_t start = at + marker.size();
    return output.substr(start, output.find('\n', start) - start);
}

} // namespace

StandbyCluster* StandbyCluster::shared()
{
    // Initialised once, even when several threads call first. A null result is kept too, so a
    // machine without PostgreSQL runs the script one time only.
    static std::unique_ptr<StandbyCluster> cluster = [] {
        std::unique_ptr<StandbyCluster> started(new StandbyCluster);
        const std::string output =
            run(std::string("bash ") + TRAVO_PG_CLUSTER_SCRIPT + " start-standby 2>/dev/null");
        started->folder_ = exported(output, "TRAVO_PG_CLUSTER_DIR");
        started->primaryUri_ = exported(output, "TRAVO_TEST_PG_URI");
        started->standbyUri_ = exported(output, "TRAVO_TEST_PG_STANDBY_URI");
        // Leaving here destroys `started`, whose destructor still stops whatever the script had
        // named a folder for.
        if (started->standbyUri_.empty())
            return std::unique_ptr<StandbyCluster>();
        // The demo's operators with a password the tests know.
        server::EmbeddedServer::Options options;
        options.dbFile = started->primaryUri_;
        options.demoPassword = kPassword;
        server::EmbeddedServer seeding(options);
        seeding.start();
        return started;
    }();
    return cluster.get();
}

StandbyCluster::~StandbyCluster()
{
    if (!folder_.empty())
        script("stop " + folder_);
}

void StandbyCluster::script(const std::string& command) const
{
    run(std::string("bash ") + TRAVO_PG_CLUSTER_SCRIPT + " " + command + " >/dev/null 2>&1");
}

void StandbyCluster::stopStandby() { script("stop-standby " + folder_); }

void StandbyCluster::restartStandby() { script("restart-standby " + folder_); }

namespace {

// Closes the connection on every way out, exceptions included; libpq wants PQfinish even after a
// failed connect.
struct Connected {
    explicit Connected(const std::string& uri) : conn(PQconnectdb(uri.c_str())) { }
    ~Connected() { PQfinish(conn); }
    PGconn* conn;
};

} // namespace

std::string pgValue(const std::string& uri, const std::string& sql)
{
    Connected connected(uri);
    PGresult* result = PQexec(connected.conn, sql.c_str());
    const bool rows = PQresultStatus(result) == PGRES_TUPLES_OK;
    // Copied before PQclear frees the result it points into. No row and SQL NULL both come out as
    // an empty string.
    std::string value = rows && PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
    std::string error = rows ? "" : PQerrorMessage(connected.conn);
    PQclear(result);
    if (!rows)
        throw std::runtime_error(sql + ": " + error);
    return value;
}

std::string pgFailure(const std::string& uri, const std::string& sql)
{
    Connected connected(uri);
    PGresult* result = PQexec(connected.conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return {};
    // The message belongs to the connection, so it is still there after the result is cleared.
    return PQerrorMessage(connected.conn);
}

} // namespace travo::test
