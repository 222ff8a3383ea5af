#pragma once

#include "server/db/Connection.h"

#include <chrono>
#include <optional>
#include <random>

namespace travo::db {

// How long a post keeps trying when other writers take the same rows first.
struct RetryPolicy {
    std::chrono::milliseconds deadline{10000};
    std::chrono::milliseconds firstWait{4};
    std::chrono::milliseconds longestWait{250};
};

// A serialization failure or deadlock (PostgreSQL's 40001 and 40P01): the transaction lost to
// another and may simply run again.
bool isSerializationFailure(const DbError& error);

// The waits between tries: each a random part of a bound that doubles from firstWait to
// longestWait, so that writers who collided do not collide again in step.
class RetryBackoff {
public:
    explicit RetryBackoff(const RetryPolicy& policy);
    // Waits before the next try; false (at once) when that try would start past the deadline.
    bool waitBeforeRetry();
    int retries() const { return retries_; }

private:
    RetryPolicy policy_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds bound_;
    // Seeded at the first wait: most posts never wait.
    std::optional<std::minstd_rand> random_;
    int retries_ = 0;
};

// Runs attempt until it succeeds or fails otherwise than by a serialization failure; past
// the policy's deadline the last failure passes on.
template <typename Attempt>
auto retrySerializationFailures(Attempt attempt, const RetryPolicy& policy = {})
    -> decltype(attempt())
{
    RetryBackoff backoff(policy);
    for (;;) {
        try {
            return attempt();
        } catch (const DbError& error) {
            if (!isSerializationFailure(error) || !backoff.waitBeforeRetry())
                throw;
        }
    }
}

} // namespace travo::db
