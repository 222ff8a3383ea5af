/*
 * Keeps the counts that limit connections per address and in total, running work per session, and
 * answer bytes pending per session. Each admission, entry or addition needs its matching release
 * or leave from the caller, or the place stays taken. Counts that fall to zero are erased so that
 * the maps do not grow with each address or session seen. Callbacks into connections and queued
 * work run after the mutex is let go, since they may come back into the same object.
 */
#include "server/http/ConnectionBudgets.h"

#include <algorithm>

namespace travo::http {

bool ConnectionCounter::admit(const std::string& address)
{
    std::lock_guard lock(mutex_);
    // Indexing creates a zero entry for an unknown address; a refusal erases it again, so refused
    // addresses leave nothing behind.
    std::size_t& ofAddress = perAddress_[address];
    if (total_ >= maxTotal_ || ofAddress >= maxPerAddress_) {
        if (ofAddress == 0)
            perAddress_.erase(address);
        return false;
    }
    ++total_;
    ++ofAddress;
    return true;
}

void ConnectionCounter::release(const std::string& address)
{
    std::lock_guard lock(mutex_);
    // Lowered even when the address is not listed, so release belongs to a successful admit alone,
    // once for each.
    --total_;
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second == 0)
        perAddress_.erase(it);
}

// Takes the oldest listed connection (of the address, when one is given) off the roster: one
// that is only waiting if there is such, else one with a request under way. Returns false
// when there is none.
bool UnsignedRoster::takeOldest(const std::string* address,
                                std::vector<std::shared_ptr<Evictable>>& evicted)
{
    // The first pass looks at waiting connections, the second at busy ones. Taking the first match
    // as the oldest relies on entries_ being walked in rising ticket order.
    for (const bool busy : {false, true}) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((address && it->second.address != *address) || it->second.busy != busy)
                continue;
            if (std::shared_ptr<Evictable> connection = it->second.connection.lock())
                evicted.push_back(std::move(connection)); // else it is closing anyway
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

std::uint64_t UnsignedRoster::enter(const std::string& address, std::weak_ptr<Evictable> connection)
{
    std::vector<std::shared_ptr<Evictable>> evicted;
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        std::size_t ofAddress = 0;
        for (const auto& [id, entry] : entries_)
            ofAddress += entry.address == address ? 1 : 0;
        // Room is made before the newcomer is listed, so it cannot be its own victim. With a limit
        // of 4 and 4 listed for the address, one goes and the newcomer is the fourth again. Both
        // loops also stop when takeOldest finds nothing, as with a limit of 0.
        for (; ofAddress >= maxPerAddress_ && takeOldest(&address, evicted); --ofAddress) { }
        while (entries_.size() >= maxTotal_ && takeOldest(nullptr, evicted)) { }
        ticket = next_++;
        entries_.emplace(ticket, Entry{address, std::move(connection)});
    }
    // Closed outside the lock: a closing connection leaves the roster itself.
    for (const std::shared_ptr<Evictable>& victim : evicted)
        victim->evict();
    return ticket;
}

void UnsignedRoster::leave(std::uint64_t ticket)
{
    std::lock_guard lock(mutex_);
    // An evicted connection's ticket is already off the roster; erasing it again does nothing.
    entries_.erase(ticket);
}

void UnsignedRoster::setBusy(std::uint64_t ticket, bool busy)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(ticket);
    if (it != entries_.end())
        it->second.busy = busy;
}

void SessionGate::enter(const std::string& session, std::function<void()> start)
{
    {
        std::lock_guard lock(mutex_);
        State& state = sessions_[session];
        // A start that has to wait is not counted in running; it is queued and enter returns
        // without having run it.
        if (state.running >= limit_) {
            state.waiting.push_back(std::move(start));
            return;
        }
        ++state.running;
    }
    start();
}

void SessionGate::leave(const std::string& session)
{
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(session);
        if (it == sessions_.end())
            return;
        State& state = it->second;
        if (!state.waiting.empty()) {
            // running stays as it is: with a limit of 2, two running and one waiting, this leave
            // keeps it at 2, and the next two bring it to 0 and erase the session. Waiting starts
            // go in order of arrival, on the thread of the caller that leaves.
            next = std::move(state.waiting.front()); // takes over the leaving one's place
            state.waiting.pop_front();
        } else if (--state.running == 0) {
            sessions_.erase(it);
        }
    }
    if (next)
        next();
}

bool AnswerBudget::exhausted(const std::string& session)
{
    std::lock_guard lock(mutex_);
    auto it = pending_.find(session);
    // The test comes before the bytes are known, so a session can overshoot: with a budget of 100
    // and 90 pending, adding 50 gives 140, and it counts as exhausted until releases bring it
    // below 100.
    return it != pending_.end() && it->second >= perSession_;
}

void AnswerBudget::add(const std::string& session, std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    pending_[session] += bytes;
}

void AnswerBudget::release(const std::string& session, std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    auto it = pending_.find(session);
    if (it == pending_.end())
        return;
    // Capped at what is pending, because the unsigned count would wrap round to a huge value:
    // releasing 50 of 30 leaves 0.
    it->second -= std::min(bytes, it->second);
    if (it->second == 0)
        pending_.erase(it);
}

} // namespace travo::http
