#pragma once

#include "server/query/QueryLimits.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace travo::db::pg {
class LogPositions;
}

namespace travo::query {

class PostgresQueryServlet;

// Where the query servlet's statements run when hot standbys are given. A statement waits,
// briefly, for a standby to replay the primary's log past the position the primary had when
// the statement arrived: every post answered before then, the operator's own on whichever
// server, is then visible, with nothing about operators shared between servers. A standby that
// does not catch up in time, lags too far or cannot be reached is left out for a while; when
// none serves, the primary does.
class ReadRouting {
public:
    struct Settings {
        std::chrono::milliseconds catchUpWait{250}; // per statement, over all standbys
        std::int64_t maxLagBytes = 16 * 1024 * 1024; // not worth waiting for
        std::chrono::milliseconds leaveOutFor{2000}; // a standby that was down or behind
    };

    ReadRouting(const std::string& primaryUri, const std::vector<std::string>& standbyUris,
                QueryLimits limits, Settings settings);
    ~ReadRouting();
    ReadRouting(const ReadRouting&) = delete;
    ReadRouting& operator=(const ReadRouting&) = delete;

    // As PostgresQueryServlet::answer, on a standby or on the primary. Throws QueryError.
    std::string answer(const std::string& oracleSql, std::int64_t first, std::int64_t count);

private:
    struct Standby;
    enum class Readiness { Ready, Late, Behind, Down };

    Readiness waitUntilReplayed(Standby& standby, std::int64_t position,
                                std::chrono::steady_clock::time_point deadline);
    void leaveOut(Standby& standby);
    std::vector<Standby*> candidates();

    Settings settings_;
    std::unique_ptr<PostgresQueryServlet> primary_;
    std::unique_ptr<db::pg::LogPositions> primaryLog_;
    std::vector<std::unique_ptr<Standby>> standbys_;
    std::atomic<std::size_t> next_{0}; // round robin over the standbys
};

} // namespace travo::query
