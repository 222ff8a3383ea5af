#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace travo::http {

// What the listener shares out among its clients, so that a few addresses cannot take it from
// everyone else: open connections, the share of those without a session, each session's
// workers and the answers it has not taken yet.

// Open connections overall and per client address.
class ConnectionCounter {
public:
    ConnectionCounter(std::size_t total, std::size_t perAddress)
        : maxTotal_(total), maxPerAddress_(perAddress)
    {
    }

    bool admit(const std::string& address);
    void release(const std::string& address);

private:
    std::mutex mutex_;
    std::size_t maxTotal_;
    std::size_t maxPerAddress_;
    std::size_t total_ = 0;
    std::map<std::string, std::size_t> perAddress_;
};

// Holds one place in the counter for as long as its connection lives.
class Admission {
public:
    Admission(ConnectionCounter& counter, std::string address)
        : counter_(counter), address_(std::move(address))
    {
    }
    ~Admission() { counter_.release(address_); }
    Admission(const Admission&) = delete;
    Admission& operator=(const Admission&) = delete;
    const std::string& address() const { return address_; }

private:
    ConnectionCounter& counter_;
    std::string address_;
};

// A connection the roster can close to make room.
class Evictable {
public:
    virtual ~Evictable() = default;
    virtual void evict() = 0;
};

// Connections that have not yet shown a live session: new ones, sign-ins, strangers. They get
// a small share, overall and per address; when it is full, the one that has waited longest
// gives way to the newcomer, so that silent sockets cannot keep anyone else out. A
// well-behaved client sends its request at once and leaves the roster as soon as its head
// names a live session.
class UnsignedRoster {
public:
    UnsignedRoster(std::size_t total, std::size_t perAddress)
        : maxTotal_(total), maxPerAddress_(perAddress)
    {
    }

    // Closes the longest-waiting connections as needed to make room for one more from the
    // address, then lists the new one; returns its ticket.
    std::uint64_t enter(const std::string& address, std::weak_ptr<Evictable> connection);
    // The connection has shown a session, or is gone (no matter if it is no longer listed).
    void leave(std::uint64_t ticket);
    // A connection with a request under way (a sign-in on its slow hash) gives way only when
    // every other of its kind is under way too.
    void setBusy(std::uint64_t ticket, bool busy);

private:
    struct Entry {
        std::string address;
        std::weak_ptr<Evictable> connection;
        bool busy = false;
    };
    bool takeOldest(const std::string* address, std::vector<std::shared_ptr<Evictable>>& evicted);

    std::mutex mutex_;
    std::size_t maxTotal_;
    std::size_t maxPerAddress_;
    std::uint64_t next_ = 1;
    std::map<std::uint64_t, Entry> entries_; // oldest first
};

// At most `limit` requests of one session on the workers at a time; the session's further
// requests wait for their turn, so that one session cannot hold every worker.
class SessionGate {
public:
    explicit SessionGate(unsigned limit) : limit_(limit == 0 ? 1 : limit) { }

    // Starts the request now, or once one of the session's running requests has left.
    void enter(const std::string& session, std::function<void()> start);
    void leave(const std::string& session);

private:
    struct State {
        unsigned running = 0;
        std::deque<std::function<void()>> waiting;
    };

    std::mutex mutex_;
    unsigned limit_;
    std::map<std::string, State> sessions_;
};

// Bytes of each session's answers that are being written and not yet taken by its client. A
// session at its budget runs nothing more (an answer is never dropped once its request ran).
class AnswerBudget {
public:
    explicit AnswerBudget(std::size_t perSession) : perSession_(perSession) { }

    // Whether the session's waiting answers have reached the budget.
    bool exhausted(const std::string& session);
    void add(const std::string& session, std::size_t bytes);
    void release(const std::string& session, std::size_t bytes);

private:
    std::mutex mutex_;
    std::size_t perSession_;
    std::map<std::string, std::size_t> pending_;
};

} // namespace travo::http
