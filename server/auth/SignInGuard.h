#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace travo::auth {

// Throttles failed sign-ins per (address, user code) pair: a few free failures, then each
// further try must wait a time that doubles with every failure. One pair's failures never
// slow another pair, so nobody can lock an operator out from an address of their own. What it
// keeps for clients without a password is bounded: a fixed number of records, each of a
// bounded size, and a timer drops the ones that have been quiet long enough.
class SignInGuard {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        int freeFailures = 3; // failures of a pair that need no wait before the next try
        std::chrono::milliseconds firstDelay{1000}; // the wait after them, doubled per failure
        std::chrono::milliseconds maxDelay{5 * 60 * 1000};
        // A pair quiet this long starts afresh.
        std::chrono::milliseconds forgetAfter{15 * 60 * 1000};
        std::size_t maxRecords = 10000; // the oldest goes to make room
        std::chrono::milliseconds pruneInterval{60 * 1000};
    };

    // Longest user code and address kept in a record (longer codes never reach the guard).
    static constexpr std::size_t kMaxKeyBytes = 256;

    struct Admission {
        bool admitted = false;
        std::chrono::milliseconds retryAfter{0}; // when refused: how long the pair must wait
    };

    explicit SignInGuard(Limits limits);
    ~SignInGuard(); // stops the pruning timer
    SignInGuard(const SignInGuard&) = delete;
    SignInGuard& operator=(const SignInGuard&) = delete;

    // Takes the pair's next try or refuses it. A taken try counts as a failure until
    // succeeded() says otherwise, so concurrent tries cannot all pass as the first; a refused
    // one records nothing.
    Admission begin(const std::string& userCode, const std::string& address);
    // Forgets the pair's failures.
    void succeeded(const std::string& userCode, const std::string& address);

    std::size_t recordCount() const;

private:
    struct Record {
        int failures = 0;
        Clock::time_point last;
    };
    using Key = std::pair<std::string, std::string>; // address, user code

    std::chrono::milliseconds waitAfter(int failures) const;
    bool forgotten(const Record& record, Clock::time_point now) const;
    void prune(Clock::time_point now);
    void makeRoom();
    void pruneOnTimer();

    Limits limits_;
    mutable std::mutex mutex_;
    std::map<Key, Record> records_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread pruner_;
};

} // namespace travo::auth
