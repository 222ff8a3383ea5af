#include "server/query/ReadRouting.h"

#include "server/db/Connection.h"
#include "server/db/pg/LogPositions.h"
#include "server/query/PostgresQueryServlet.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace travo::query {

using Clock = std::chrono::steady_clock;

struct ReadRouting::Standby {
    Standby(const std::string& uri, QueryLimits limits) : servlet(uri, limits), log(uri) { }

    PostgresQueryServlet servlet;
    db::pg::LogPositions log;
    std::atomic<std::int64_t> replayed{-1}; // the last position seen, to skip most probes
    std::atomic<Clock::rep> leftOutUntil{0};
};

namespace {

// Replaying the primary's log on a standby may cancel a statement that reads rows the log
// removes; the primary answers it instead.
bool cancelledByReplay(const std::exception& error)
{
    return std::strstr(error.what(), "conflict with recovery") != nullptr;
}

bool reachable(db::pg::LogPositions& log)
{
    try {
        log.replayed();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace

ReadRouting::ReadRouting(const std::string& primaryUri, const std::vector<std::string>& standbyUris,
                         QueryLimits limits, Settings settings)
    : settings_(settings), primary_(std::make_unique<PostgresQueryServlet>(primaryUri, limits)),
      primaryLog_(std::make_unique<db::pg::LogPositions>(primaryUri))
{
    for (const std::string& uri : standbyUris)
        standbys_.push_back(std::make_unique<Standby>(uri, limits));
}

ReadRouting::~ReadRouting() = default;

std::vector<ReadRouting::Standby*> ReadRouting::candidates()
{
    const Clock::rep now = Clock::now().time_since_epoch().count();
    const std::size_t start = next_.fetch_add(1, std::memory_order_relaxed);
    std::vector<Standby*> found;
    for (std::size_t i = 0; i < standbys_.size(); ++i) {
        Standby& standby = *standbys_[(start + i) % standbys_.size()];
        if (standby.leftOutUntil.load(std::memory_order_relaxed) <= now)
            found.push_back(&standby);
    }
    return found;
}

void ReadRouting::leaveOut(Standby& standby)
{
    standby.replayed = -1;
    standby.leftOutUntil = (Clock::now() + settings_.leaveOutFor).time_since_epoch().count();
}

ReadRouting::Readiness ReadRouting::waitUntilReplayed(Standby& standby, std::int64_t position,
                                                      Clock::time_point deadline)
{
    if (standby.replayed.load(std::memory_order_relaxed) >= position)
        return Readiness::Ready;
    // Replay on loopback takes well under a millisecond; the pause grows so that a standby
    // that lags is not asked a hundred times.
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        std::optional<std::int64_t> replayed;
        try {
            replayed = standby.log.replayed();
        } catch (const db::DbError&) {
            return Readiness::Down;
        }
        if (!replayed || position - *replayed > settings_.maxLagBytes)
            return Readiness::Behind;
        std::int64_t seen = standby.replayed.load(std::memory_order_relaxed);
        while (seen < *replayed && !standby.replayed.compare_exchange_weak(seen, *replayed)) { }
        if (*replayed >= position)
            return Readiness::Ready;
        if (Clock::now() + pause > deadline)
            return Readiness::Late;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

std::string ReadRouting::answer(const std::string& oracleSql, std::int64_t first,
                                std::int64_t count)
{
    std::vector<Standby*> standbys = candidates();
    if (standbys.empty())
        return primary_->answer(oracleSql, first, count);
    std::int64_t position = 0;
    try {
        position = primaryLog_->written();
    } catch (const db::DbError&) {
        // Without the primary's position no standby can be trusted to be recent enough; the
        // primary answers for itself, as it would without standbys.
        return primary_->answer(oracleSql, first, count);
    }
    const Clock::time_point deadline = Clock::now() + settings_.catchUpWait;
    for (Standby* standby : standbys) {
        const Readiness readiness = waitUntilReplayed(*standby, position, deadline);
        // Late counts against a standby only when it had the whole wait to itself.
        const bool hadWholeWait = standby == standbys.front();
        if (readiness == Readiness::Late && !hadWholeWait)
            continue;
        if (readiness != Readiness::Ready) {
            leaveOut(*standby);
            continue;
        }
        try {
            return standby->servlet.answer(oracleSql, first, count);
        } catch (const std::exception& error) {
            if (cancelledByReplay(error))
                continue;
            // A failure the primary would share is the statement's own; a standby gone quiet
            // is left out, and reading changes nothing, so the next one answers.
            if (reachable(standby->log))
                throw;
            leaveOut(*standby);
        }
    }
    return primary_->answer(oracleSql, first, count);
}

} // namespace travo::query
