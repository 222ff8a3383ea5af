/*
 * Counts failed sign-ins in one table, under a key for the user code and another for the address.
 * allowed and delay judge by the higher of the two counts, failed raises both, and succeeded
 * clears only the user's. The public methods take the lock; record and failures rely on it being
 * held.
 */
#include "server/auth/SignInGuard.h"

#include <algorithm>

namespace travo::auth {

namespace {

constexpr std::size_t kPruneAbove = 10000;

// The prefixes keep a user code and an address with the same text in separate records.
std::string userKey(const std::string& userCode) { return "user:" + userCode; }
std::string addressKey(const std::string& address) { return "addr:" + address; }

} // namespace

SignInGuard::Record& SignInGuard::record(const std::string& key, Clock::time_point now)
{
    // Creates a record with zero failures for an unknown key, so asking allowed or delay adds
    // entries as well.
    Record& entry = records_[key];
    // A quiet lockout time forgives the failures before it.
    if (entry.failures > 0 && now - entry.last > limits_.lockout)
        entry.failures = 0;
    return entry;
}

int SignInGuard::failures(const std::string& userCode, const std::string& address)
{
    const Clock::time_point now = Clock::now();
    return std::max(record(userKey(userCode), now).failures,
                    record(addressKey(address), now).failures);
}

bool SignInGuard::allowed(const std::string& userCode, const std::string& address)
{
    std::lock_guard lock(mutex_);
    // With the default limits, nine failures still pass and the tenth refuses, until more than 15
    // minutes have gone by since the last recorded failure.
    return failures(userCode, address) < limits_.lockoutFailures;
}

std::chrono::milliseconds SignInGuard::delay(const std::string& userCode,
                                             const std::string& address)
{
    std::lock_guard lock(mutex_);
    const int beyond = failures(userCode, address) - limits_.freeFailures;
    if (beyond <= 0)
        return std::chrono::milliseconds(0);
    // With the defaults, the fourth failure gives 500 ms, the fifth 1000 ms, and from the ninth on
    // the result stays at 3000 ms.
    return std::min(limits_.maxDelay, limits_.delayStep * beyond);
}

void SignInGuard::failed(const std::string& userCode, const std::string& address)
{
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    // Guesses over many made-up codes must not grow the table without end: forgiven
    // records go once it is large.
    if (records_.size() > kPruneAbove)
        std::erase_if(records_, [&](const auto& entry) {
            return now - entry.second.last > limits_.lockout;
        });
    for (const std::string& key : {userKey(userCode), addressKey(address)}) {
        Record& entry = record(key, now);
        ++entry.failures;
        entry.last = now;
    }
}

void SignInGuard::succeeded(const std::string& userCode, const std::string& address)
{
    std::lock_guard lock(mutex_);
    records_.erase(userKey(userCode));
    (void)address; // other users' failures from the same address still count
}

} // namespace travo::auth
