#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace travo::auth {

// Slows down and then refuses repeated failed sign-ins, counted per user code and per address,
// so that guessing a password costs hours instead of seconds.
class SignInGuard {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        int freeFailures = 3; // failures answered without delay
        std::chrono::milliseconds delayStep{500}; // added per failure beyond the free ones
        std::chrono::milliseconds maxDelay{3000};
        int lockoutFailures = 10; // then refused for the lockout time
        std::chrono::seconds lockout{15 * 60};
    };

    explicit SignInGuard(Limits limits) : limits_(limits) { }

    // Whether a sign-in for this user code from this address may be tried now.
    bool allowed(const std::string& userCode, const std::string& address);
    // How long to hold back the answer to an attempt.
    std::chrono::milliseconds delay(const std::string& userCode, const std::string& address);
    void failed(const std::string& userCode, const std::string& address);
    void succeeded(const std::string& userCode, const std::string& address);

private:
    struct Record {
        int failures = 0;
        Clock::time_point last;
    };
    Record& record(const std::string& key, Clock::time_point now);
    int failures(const std::string& userCode, const std::string& address);

    Limits limits_;
    std::mutex mutex_;
    std::map<std::string, Record> records_;
};

} // namespace travo::auth
