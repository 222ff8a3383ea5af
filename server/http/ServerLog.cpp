/*
 * Writes timestamped log lines to a C stream, dropping those above the configured level. A message
 * goes in as given, so callers pass client text through clientText first to keep an event on one
 * line.
 */
#include "server/http/ServerLog.h"

#include <chrono>
#include <ctime>

namespace travo::http {

namespace {

const char* levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Error:
        return "error";
    case LogLevel::Info:
        return "info";
    case LogLevel::Debug:
        return "debug";
    }
    // Reached only for a value outside the enumerators.
    return "info";
}

// 2027-01-01T04:37:43.123Z
std::string timestamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills a local struct; gmtime's shared one would be unsafe, since write calls this
    // before taking the lock.
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // strftime returned the length without the terminator, so the milliseconds overwrite it: 7 ms
    // appends ".007Z".
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

} // namespace

std::optional<LogLevel> parseLogLevel(std::string_view name)
{
    // Matching against levelName keeps parsing and printing on the same spelling, which is
    // case-sensitive.
    for (LogLevel level : {LogLevel::Error, LogLevel::Info, LogLevel::Debug})
        if (name == levelName(level))
            return level;
    return std::nullopt;
}

ServerLog::ServerLog(LogLevel level, std::FILE* stream) : level_(level), stream_(stream) { }

void ServerLog::write(LogLevel level, std::string_view message)
{
    if (!enabled(level) || !stream_)
        return;
    std::string line = timestamp() + " " + levelName(level) + " ";
    line.append(message);
    line += '\n';
    // The line is built before the lock, so threads wait only for the write and flush; lines may
    // therefore land slightly out of time order.
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stream_);
    std::fflush(stream_);
}

std::string ServerLog::clientText(std::string_view text, std::size_t limit)
{
    std::string safe;
    for (char c : text.substr(0, limit)) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so UTF-8 text stays readable; "a b\n" becomes "a?b?".
        safe += byte <= ' ' || byte == 0x7f ? '?' : c;
    }
    if (text.size() > limit)
        safe += "...";
    return safe.empty() ? "-" : safe;
}

} // namespace travo::http
