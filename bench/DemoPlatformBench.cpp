/*
 * Starts an embedded server on a temporary database file and builds the JSON bodies that
 * benchmarks post to it. The constructor lets the server create the database, then reads
 * organisation ids back from it and opens a session with the first. The body helpers nest: pairs
 * form a row, rows form the params of a post.
 */
#include "bench/DemoPlatformBench.h"

#include "server/db/Connection.h"
#include "server/db/Database.h"

#include <unistd.h>

namespace travo::bench {

DemoPlatformServer::DemoPlatformServer(const std::string& name)
    : dbFile_(std::filesystem::temp_directory_path()
              / ("travo-bench-" + name + "-" + std::to_string(::getpid()) + ".db"))
{
    // A file left by an earlier process with the same pid would otherwise be picked up again.
    std::filesystem::remove(dbFile_);
    server::EmbeddedServer::Options options;
    options.dbFile = dbFile_.string();
    server_ = std::make_unique<server::EmbeddedServer>(options);
    port_ = server_->start();
    db::Connection db = db::openReadOnly(dbFile_.string());
    db::Statement query(db, "SELECT ORG_ID FROM BAS_ORG WHERE LAST_OPERATE <> 'D'"
                            " ORDER BY ORG_ID LIMIT 9");
    while (query.step())
        orgIds_.push_back(query.text(0));
    // Must follow the loop, because orgId(0) reads orgIds_.
    token_ = server_->openSession({"bench", "bench", "bench", orgId(0), "", ""});
}

DemoPlatformServer::~DemoPlatformServer()
{
    // The server is destroyed before its files are deleted.
    server_.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(dbFile_.string() + suffix);
}

nlohmann::json paramRow(const std::vector<std::pair<std::string, std::string>>& row)
{
    // An explicit array keeps the pairs in order and lets a name repeat, which a JSON object would
    // not.
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [name, value] : row)
        pairs.push_back(nlohmann::json::array({name, value}));
    return pairs;
}

nlohmann::json postRows(const char* className, const char* methodName, nlohmann::json rows)
{
    return {{"className", className}, {"methodName", methodName}, {"params", std::move(rows)}};
}

nlohmann::json postBody(const char* className, const char* methodName,
                        const std::vector<std::pair<std::string, std::string>>& row)
{
    return postRows(className, methodName, nlohmann::json::array({paramRow(row)}));
}

} // namespace travo::bench
