#include "server/query/HeldReadings.h"

#include "server/query/QueryError.h"

#include <random>
#include <vector>

namespace travo::query {

namespace {

// 128 random bits: a reading is found only by the client that opened it.
std::string newId()
{
    static std::mutex mutex;
    static std::random_device device;
    std::lock_guard lock(mutex);
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t bits = device();
        for (int d = 0; d < 8; ++d, bits >>= 4)
            id += digits[bits & 0xF];
    }
    return id;
}

void markCursor(std::string& answer, const std::string& id)
{
    // The answer is one JSON object; the cursor goes in before its closing brace.
    answer.insert(answer.size() - 1, ",\"cursor\":\"" + id + "\"");
}

} // namespace

void HeldReadings::dropIdle(std::chrono::steady_clock::time_point now, Ended& ended)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.reading && now - it->second.lastUse > limits_.idle) {
            ended.push_back(std::move(it->second.reading));
            it = entries_.erase(it);
        } else
            ++it;
    }
}

std::string HeldReadings::open(const std::string& sql, const std::string& owner, std::int64_t count,
                               const std::function<std::unique_ptr<HeldReading>()>& make)
{
    const std::string id = newId();
    {
        Ended ended;
        std::lock_guard lock(mutex_);
        dropIdle(std::chrono::steady_clock::now(), ended);
        if (entries_.size() >= limits_.maxHeld)
            throw QueryBusyError("too many whole-list reads at once, try again later");
        entries_[id] = Entry{nullptr, sql, 2, {}, owner}; // the place is taken while it opens
    }
    Entry entry{nullptr, sql, 2, {}, owner};
    try {
        entry.reading = make();
    } catch (...) {
        std::lock_guard lock(mutex_);
        entries_.erase(id);
        throw;
    }
    return answerPart(id, std::move(entry), count);
}

std::string HeldReadings::next(const std::string& id, const std::string& owner,
                               const std::string& sql, int pageNum, std::int64_t count)
{
    Entry entry;
    {
        Ended ended;
        std::lock_guard lock(mutex_);
        dropIdle(std::chrono::steady_clock::now(), ended);
        auto found = entries_.find(id);
        // Another operator's reading answers as an unknown one: its id tells them nothing.
        if (found == entries_.end() || !found->second.reading || found->second.owner != owner)
            throw QueryRequestError("cursor " + id
                                    + " is unknown or has ended; read again from page 1");
        if (found->second.sql != sql)
            throw QueryRequestError("cursor " + id + " reads another statement");
        if (found->second.nextPage != pageNum)
            throw QueryRequestError("cursor " + id + " is at page "
                                    + std::to_string(found->second.nextPage));
        entry = std::move(found->second);
        found->second.reading = nullptr;
        found->second.sql = sql;
    }
    ++entry.nextPage;
    return answerPart(id, std::move(entry), count);
}

std::string HeldReadings::answerPart(const std::string& id, Entry entry, std::int64_t count)
{
    std::string answer;
    try {
        answer = entry.reading->next(count);
    } catch (...) {
        end(id); // a failed part ends the reading: its snapshot is no longer whole
        throw;
    }
    if (entry.reading->finished()) {
        end(id);
        return answer;
    }
    entry.lastUse = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    auto place = entries_.find(id);
    if (place == entries_.end())
        return answer; // closed while this part was read: the reading ends with it
    place->second = std::move(entry);
    markCursor(answer, id);
    return answer;
}

void HeldReadings::close(const std::string& id, const std::string& owner)
{
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(id);
        if (found == entries_.end() || found->second.owner != owner)
            return;
    }
    end(id);
}

void HeldReadings::end(const std::string& id)
{
    std::unique_ptr<HeldReading> ending; // ended outside the lock: it may talk to the database
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end())
        return;
    ending = std::move(found->second.reading);
    entries_.erase(found);
}

std::size_t HeldReadings::held()
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace travo::query
