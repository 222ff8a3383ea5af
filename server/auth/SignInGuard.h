#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace travo::auth {

// Throttles failed sign-ins per (address, user code) pair: a few free failures, then each
// further try must wait a time that doubles with every failure. One pair's failures never
// slow another pair, so nobody can lock an operator out from an address of their own. What it
// keeps for clients without a password is bounded: a fixed number of records, each of a
// bounded size, and a timer drops the ones that have been quiet long enough. Where the counts
// are kept is the guard's own affair (makeSignInGuard picks it).
class SignInGuard {
public:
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

    virtual ~SignInGuard() = default;

    // Takes the pair's next try or refuses it. A taken try counts as a failure until
    // succeeded() says otherwise, so concurrent tries cannot all pass as the first; a refused
    // one records nothing.
    virtual Admission begin(const std::string& userCode, const std::string& address) = 0;
    // Forgets the pair's failures.
    virtual void succeeded(const std::string& userCode, const std::string& address) = 0;

    virtual std::size_t recordCount() const = 0;

protected:
    explicit SignInGuard(Limits limits) : limits_(limits) { }
    // How long a pair with that many failures waits before its next try.
    std::chrono::milliseconds waitAfter(int failures) const;
    // How long a quiet pair is kept at least: never shorter than the wait it is serving.
    std::chrono::milliseconds keptFor(int failures) const;
    static std::string bounded(const std::string& text);

    Limits limits_;
};

// Calls work every interval on a thread of its own, until destroyed.
class RepeatingTimer {
public:
    RepeatingTimer(std::chrono::milliseconds interval, std::function<void()> work);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// The counts in this process's memory.
class MemorySignInGuard : public SignInGuard {
public:
    using Clock = std::chrono::steady_clock;

    explicit MemorySignInGuard(Limits limits);
    ~MemorySignInGuard() override; // stops the pruning timer first

    Admission begin(const std::string& userCode, const std::string& address) override;
    void succeeded(const std::string& userCode, const std::string& address) override;
    std::size_t recordCount() const override;

private:
    struct Record {
        int failures = 0;
        Clock::time_point last;
    };
    using Key = std::pair<std::string, std::string>; // address, user code

    bool forgotten(const Record& record, Clock::time_point now) const;
    void prune(Clock::time_point now);
    void makeRoom();

    mutable std::mutex mutex_;
    std::map<Key, Record> records_;
    std::unique_ptr<RepeatingTimer> pruner_;
};

// In memory for a SQLite file; in the database on PostgreSQL, so that the servers over it
// share one count per pair (one cannot try each server in turn).
std::unique_ptr<SignInGuard> makeSignInGuard(const std::string& database,
                                             SignInGuard::Limits limits);

} // namespace travo::auth
