#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace travo::db {
class Connection;
}

namespace travo::http {

struct Answer;

// GET /health, for a load balancer's checks: 200 while this server can reach its database,
// 503 otherwise. It needs no session and says nothing beyond up or down.
class HealthEndpoint {
public:
    explicit HealthEndpoint(std::string dbFile);
    ~HealthEndpoint();
    HealthEndpoint(const HealthEndpoint&) = delete;
    HealthEndpoint& operator=(const HealthEndpoint&) = delete;

    Answer answer();

private:
    bool databaseAnswers();

    std::string dbFile_;
    std::mutex mutex_; // checks come one at a time: a balancer asks every second or two
    std::unique_ptr<db::Connection> connection_;
};

} // namespace travo::http
