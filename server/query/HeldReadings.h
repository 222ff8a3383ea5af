#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace travo::query {

// One statement read in parts over several requests, every part from the snapshot the first
// one saw: an export of a whole list then neither repeats nor leaves out a row, and no part
// reads again the rows before it.
class HeldReading {
public:
    virtual ~HeldReading() = default;
    // The answer text of the next `count` rows; its total is the statement's rows.
    virtual std::string next(std::int64_t count) = 0;
    // Whether every row has been read.
    virtual bool finished() const = 0;
};

// The held readings of one server, each under an id that cannot be guessed. A reading ends
// with its last part, when asked to, when it fails, or after a quiet minute; few are held
// at once, as each keeps a connection and a snapshot.
class HeldReadings {
public:
    struct Limits {
        std::size_t maxHeld = 8;
        std::chrono::milliseconds idle{60000};
    };

    HeldReadings() = default;
    explicit HeldReadings(Limits limits) : limits_(limits) { }

    // Opens a reading for `owner` (the session's operator) and answers its first part; the
    // answer names the reading as "cursor" while rows remain. Throws QueryRequestError when
    // too many are held.
    std::string open(const std::string& sql, const std::string& owner, std::int64_t count,
                     const std::function<std::unique_ptr<HeldReading>()>& make);
    // The next part of reading id, which must be owner's, for sql and at part pageNum. Throws
    // QueryRequestError for an unknown (or ended, or another's) reading or a part out of turn.
    std::string next(const std::string& id, const std::string& owner, const std::string& sql,
                     int pageNum, std::int64_t count);
    // Ends owner's reading id (an export cancelled); unknown ids and others' are ignored.
    void close(const std::string& id, const std::string& owner);

    std::size_t held();

private:
    struct Entry {
        std::unique_ptr<HeldReading> reading; // null while a request reads it
        std::string sql;
        int nextPage = 2;
        std::chrono::steady_clock::time_point lastUse;
        std::string owner; // only the operator who opened it reads on or ends it
    };

    using Ended = std::vector<std::unique_ptr<HeldReading>>; // ended outside the lock
    void dropIdle(std::chrono::steady_clock::time_point now, Ended& ended);
    std::string answerPart(const std::string& id, Entry entry, std::int64_t count);
    void end(const std::string& id);

    Limits limits_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

} // namespace travo::query
