// The one watchdog thread behind every PostgreSQL request's deadline: due actions run, a
// disarmed one never does, and disarming waits for an action under way (its cancel handle is
// freed right after).
#include "server/query/DeadlineWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace travo::query {
namespace {

using Clock = DeadlineWatchdog::Clock;

TEST(DeadlineWatchdog, RunsWhatIsDueInDeadlineOrderAndNothingDisarmed)
{
    DeadlineWatchdog watchdog;
    std::promise<void> done;
    std::vector<int> ran; // written by the watchdog's thread alone until `done`
    const Clock::time_point now = Clock::now();
    const auto far = watchdog.arm(now + std::chrono::hours(1), [&] { ran.push_back(9); });
    const auto late = watchdog.arm(now - std::chrono::seconds(1), [&] { ran.push_back(2); });
    const auto early = watchdog.arm(now - std::chrono::seconds(2), [&] { ran.push_back(1); });
    const auto withdrawn = watchdog.arm(now + std::chrono::hours(1), [&] { ran.push_back(8); });
    watchdog.disarm(withdrawn);
    watchdog.arm(now, [&] { done.set_value(); });
    done.get_future().wait();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    watchdog.disarm(far);
    watchdog.disarm(late); // ran already: nothing left to do
    watchdog.disarm(early);
}

TEST(DeadlineWatchdog, DisarmingWaitsForTheActionUnderWay)
{
    DeadlineWatchdog watchdog;
    std::promise<void> started;
    std::promise<void> release;
    std::atomic<bool> finished{false};
    auto ticket = watchdog.arm(Clock::now(), [&] {
        started.set_value();
        release.get_future().wait();
        finished = true;
    });
    started.get_future().wait();
    std::atomic<bool> finishedWhenDisarmed{false};
    std::thread disarming([&] {
        watchdog.disarm(ticket);
        finishedWhenDisarmed = finished.load();
    });
    release.set_value();
    disarming.join();
    EXPECT_TRUE(finishedWhenDisarmed);
}

} // namespace
} // namespace travo::query
