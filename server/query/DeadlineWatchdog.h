#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace travo::query {

// One thread that runs each armed action once its deadline has passed, for every request at
// once: a request arms its deadline and disarms it when done, without a thread of its own.
class DeadlineWatchdog {
public:
    using Clock = std::chrono::steady_clock;
    using Ticket = std::uint64_t;

    DeadlineWatchdog();
    ~DeadlineWatchdog(); // actions still armed never run
    DeadlineWatchdog(const DeadlineWatchdog&) = delete;
    DeadlineWatchdog& operator=(const DeadlineWatchdog&) = delete;

    // The one every reading connection of the process shares.
    static DeadlineWatchdog& shared();

    Ticket arm(Clock::time_point deadline, std::function<void()> action);
    // Once it returns the action is not running and never will: what it uses may go.
    void disarm(Ticket ticket);

private:
    void watch();

    struct Armed {
        Ticket ticket;
        std::function<void()> action;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<Clock::time_point, Armed> armed_;
    std::map<Ticket, Clock::time_point> deadlines_;
    Ticket next_ = 1;
    Ticket running_ = 0; // the action under way, if any
    bool stopping_ = false;
    std::thread thread_; // last: it uses the members above
};

// Arms the shared watchdog for the lifetime of the scope.
class ArmedDeadline {
public:
    ArmedDeadline(std::chrono::milliseconds after, std::function<void()> action)
        : ticket_(DeadlineWatchdog::shared().arm(DeadlineWatchdog::Clock::now() + after,
                                                 std::move(action)))
    {
    }
    ~ArmedDeadline() { DeadlineWatchdog::shared().disarm(ticket_); }
    ArmedDeadline(const ArmedDeadline&) = delete;
    ArmedDeadline& operator=(const ArmedDeadline&) = delete;

private:
    DeadlineWatchdog::Ticket ticket_;
};

} // namespace travo::query
