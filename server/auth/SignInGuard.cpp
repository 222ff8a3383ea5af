/*
 * Slows repeated failed sign-ins by making each (address, user code) pair wait longer after every
 * failure. The in-memory guard charges a failure in begin() before the password outcome is known,
 * and succeeded() erases the pair's record. One mutex covers the record map, shared by callers and
 * a timer thread that drops records quiet for too long. makeSignInGuard chooses this guard or the
 * database one from the form of the database string.
 */
#include "server/auth/SignInGuard.h"

#include "server/auth/DatabaseSignInGuard.h"
#include "server/db/pg/PgConnection.h"

#include <algorithm>

namespace travo::auth {

std::chrono::milliseconds SignInGuard::waitAfter(int failures) const
{
    // With the default limits, 2 failures give no wait, 3 give 1 s, 4 give 2 s and 11 give 256 s;
    // 12 would give 512 s and are cut to 300 s. The loop stops at the cap, so a huge count cannot
    // overflow the duration.
    const int beyond = failures - limits_.freeFailures;
    if (beyond < 0)
        return std::chrono::milliseconds(0);
    // Doubling past the cap only needs to know that it is past it.
    std::chrono::milliseconds wait = limits_.firstDelay;
    for (int i = 0; i < beyond && wait < limits_.maxDelay; ++i)
        wait *= 2;
    return std::min(wait, limits_.maxDelay);
}

std::chrono::milliseconds SignInGuard::keptFor(int failures) const
{
    return std::max(limits_.forgetAfter, waitAfter(failures));
}

std::string SignInGuard::bounded(const std::string& text) { return text.substr(0, kMaxKeyBytes); }

RepeatingTimer::RepeatingTimer(std::chrono::milliseconds interval, std::function<void()> work)
{
    thread_ = std::thread([this, interval, work = std::move(work)] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // A spurious wake-up runs work early, so work must not rely on exact spacing.
            wake_.wait_for(lock, interval);
            if (stopping_)
                break;
            // The lock is released so that the destructor can set stopping_ during a long run;
            // join() then waits for that run to end.
            lock.unlock();
            work();
            lock.lock();
        }
    });
}

RepeatingTimer::~RepeatingTimer()
{
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // thread's check and its wait, which would delay the stop by a whole interval.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

MemorySignInGuard::MemorySignInGuard(Limits limits) : SignInGuard(limits)
{
    pruner_ = std::make_unique<RepeatingTimer>(limits_.pruneInterval, [this] {
        std::lock_guard lock(mutex_);
        prune(Clock::now());
    });
}

MemorySignInGuard::~MemorySignInGuard() { pruner_.reset(); }

bool MemorySignInGuard::forgotten(const Record& record, Clock::time_point now) const
{
    return now - record.last > keptFor(record.failures);
}

SignInGuard::Admission MemorySignInGuard::begin(const std::string& userCode,
                                                const std::string& address)
{
    const Clock::time_point now = Clock::now();
    Key key{bounded(address), bounded(userCode)};
    std::lock_guard lock(mutex_);
    auto it = records_.find(key);
    // A stale record is dropped here too, so a pair starts afresh even if the timer has not pruned
    // it yet.
    if (it != records_.end() && forgotten(it->second, now)) {
        records_.erase(it);
        it = records_.end();
    }
    if (it == records_.end()) {
        if (records_.size() >= limits_.maxRecords)
            makeRoom();
        it = records_.emplace(std::move(key), Record{}).first;
    }
    Record& record = it->second;
    const Clock::time_point allowedFrom = record.last + waitAfter(record.failures);
    if (record.failures > 0 && now < allowedFrom) {
        // Rounding up keeps a wait of 0.4 ms from being reported as 0, which would invite a try
        // that is refused again.
        return {false, std::chrono::ceil<std::chrono::milliseconds>(allowedFrom - now)};
    }
    ++record.failures;
    record.last = now;
    return {true, std::chrono::milliseconds(0)};
}

void MemorySignInGuard::succeeded(const std::string& userCode, const std::string& address)
{
    std::lock_guard lock(mutex_);
    records_.erase(Key{bounded(address), bounded(userCode)});
}

std::size_t MemorySignInGuard::recordCount() const
{
    std::lock_guard lock(mutex_);
    return records_.size();
}

void MemorySignInGuard::prune(Clock::time_point now)
{
    std::erase_if(records_, [&](const auto& entry) { return forgotten(entry.second, now); });
}

// The table is full of recent records (made-up codes, most likely): the longest quiet goes.
void MemorySignInGuard::makeRoom()
{
    // Stale records go first; a recent one is evicted when that freed no place.
    prune(Clock::now());
    if (records_.size() < limits_.maxRecords || records_.empty())
        return;
    auto oldest =
        std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
            return a.second.last < b.second.last;
        });
    records_.erase(oldest);
}

std::unique_ptr<SignInGuard> makeSignInGuard(const std::string& database,
                                             SignInGuard::Limits limits)
{
    if (db::pg::isPostgresUri(database))
        return std::make_unique<DatabaseSignInGuard>(database, limits);
    return std::make_unique<MemorySignInGuard>(limits);
}

} // namespace travo::auth
