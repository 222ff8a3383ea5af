/*
 * One thread sleeps until the earliest deadline, takes that entry out of both maps and runs its
 * action with the mutex released, so arming goes on meanwhile. armed_ orders entries by deadline,
 * deadlines_ finds them by ticket, and both change under one hold of the mutex.
 */
#include "server/query/DeadlineWatchdog.h"

namespace travo::query {

DeadlineWatchdog::DeadlineWatchdog() : thread_([this] { watch(); }) { }

DeadlineWatchdog::~DeadlineWatchdog()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Waits for an action under way to finish, as stopping_ is read only between actions.
    thread_.join();
}

DeadlineWatchdog& DeadlineWatchdog::shared()
{
    static DeadlineWatchdog watchdog;
    return watchdog;
}

DeadlineWatchdog::Ticket DeadlineWatchdog::arm(Clock::time_point deadline,
                                               std::function<void()> action)
{
    std::lock_guard lock(mutex_);
    const Ticket ticket = next_++;
    const bool earliest = armed_.empty() || deadline < armed_.begin()->first;
    armed_.emplace(deadline, Armed{ticket, std::move(action)});
    deadlines_.emplace(ticket, deadline);
    if (earliest)
        changed_.notify_all(); // the watch sleeps until a later deadline
    return ticket;
}

void DeadlineWatchdog::disarm(Ticket ticket)
{
    std::unique_lock lock(mutex_);
    auto found = deadlines_.find(ticket);
    if (found != deadlines_.end()) {
        // Several tickets may share one deadline, so the ticket picks the entry among equal keys.
        auto [first, last] = armed_.equal_range(found->second);
        for (auto it = first; it != last; ++it) {
            if (it->second.ticket == ticket) {
                armed_.erase(it);
                break;
            }
        }
        deadlines_.erase(found);
        return;
    }
    // The action has run or is running now; one that disarmed its own ticket would wait here for
    // itself.
    changed_.wait(lock, [&] { return running_ != ticket; });
}

void DeadlineWatchdog::watch()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (armed_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const Clock::time_point earliest = armed_.begin()->first; // a copy: it may go meanwhile
        if (Clock::now() < earliest) {
            changed_.wait_until(lock, earliest);
            continue;
        }
        Armed due = std::move(armed_.begin()->second);
        armed_.erase(armed_.begin());
        deadlines_.erase(due.ticket);
        // Set before unlocking, so that a disarm finding its ticket gone from the maps still
        // waits.
        running_ = due.ticket;
        lock.unlock();
        try {
            due.action();
        } catch (...) {
            // a failed cancel leaves the statement to its own timeout
        }
        lock.lock();
        running_ = 0;
        changed_.notify_all();
    }
}

} // namespace travo::query
