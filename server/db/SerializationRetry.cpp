/*
 * Tells which database errors are worth another try and paces those tries with random, growing
 * waits, up to a deadline fixed when the backoff is constructed.
 */
#include "server/db/SerializationRetry.h"

#include <algorithm>
#include <thread>

namespace travo::db {

bool isSerializationFailure(const DbError& error)
{
    return error.kind() == DbErrorKind::Serialization;
}

RetryBackoff::RetryBackoff(const RetryPolicy& policy)
    : policy_(policy), deadline_(std::chrono::steady_clock::now() + policy.deadline),
      bound_(policy.firstWait)
{
}

bool RetryBackoff::waitBeforeRetry()
{
    if (!random_)
        random_.emplace(std::random_device()());
    const auto wait = std::chrono::milliseconds(std::uniform_int_distribution<long long>(
        0, std::max<long long>(bound_.count(), 1))(*random_));
    if (std::chrono::steady_clock::now() + wait >= deadline_)
        return false;
    std::this_thread::sleep_for(wait);
    // With the default policy the bound runs 4, 8, 16, 32, 64, 128, then stays at 250 ms.
    bound_ = std::min(bound_ * 2, policy_.longestWait);
    ++retries_;
    return true;
}

} // namespace travo::db
