#pragma once

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace travo::http {

// error: failures only; info: also one line per request and the server's own events;
// debug: also the sizes of bodies and answers.
enum class LogLevel { Error = 0, Info = 1, Debug = 2 };

// "error", "info" or "debug"; nothing for any other name.
std::optional<LogLevel> parseLogLevel(std::string_view name);

// One line per event, each starting with the time (UTC) and the level. travo-server writes to
// standard error, which a service manager keeps in its journal. Lines are whole even when
// several threads write at once.
class ServerLog {
public:
    explicit ServerLog(LogLevel level = LogLevel::Error, std::FILE* stream = stderr);

    bool enabled(LogLevel level) const { return level <= level_; }
    void write(LogLevel level, std::string_view message);

    // A text from a client made safe for one log line: no line breaks or other control
    // characters, no spaces, at most `limit` bytes.
    static std::string clientText(std::string_view text, std::size_t limit = 120);

private:
    LogLevel level_;
    std::FILE* stream_;
    std::mutex mutex_;
};

} // namespace travo::http
