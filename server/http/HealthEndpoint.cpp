#include "server/http/HealthEndpoint.h"

#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/Listener.h"

namespace travo::http {

HealthEndpoint::HealthEndpoint(std::string dbFile) : dbFile_(std::move(dbFile)) { }

HealthEndpoint::~HealthEndpoint() = default;

Answer HealthEndpoint::answer()
{
    if (databaseAnswers())
        return {200, R"({"status":"ok"})"};
    // The cause stays in the server's own log: a balancer needs only the status.
    return errorAnswer(503, "数据库暂时无法连接，请稍后再试");
}

bool HealthEndpoint::databaseAnswers()
{
    std::lock_guard lock(mutex_);
    try {
        if (!connection_)
            connection_ = std::make_unique<db::Connection>(db::openReadOnly(dbFile_));
        db::Statement probe(*connection_, "SELECT 1");
        probe.run();
        return true;
    } catch (const std::exception&) {
        connection_.reset(); // the next check opens a new one
        return false;
    }
}

} // namespace travo::http
