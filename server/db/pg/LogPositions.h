#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace travo::db::pg {

class PgConnection;

// Positions in one PostgreSQL server's write-ahead log, as bytes from its start, read on a few
// connections of its own (the probes are tiny and must not wait behind a long statement).
class LogPositions {
public:
    explicit LogPositions(std::string uri);
    ~LogPositions();
    LogPositions(const LogPositions&) = delete;
    LogPositions& operator=(const LogPositions&) = delete;

    // The primary's write position: every commit already answered lies before it.
    // Throws DbError when the server cannot be reached.
    std::int64_t written();
    // How far a standby has replayed; nullopt on a server that replays nothing.
    // Throws DbError when the server cannot be reached.
    std::optional<std::int64_t> replayed();

private:
    std::optional<std::int64_t> ask(const char* sql);

    std::string uri_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
};

} // namespace travo::db::pg
