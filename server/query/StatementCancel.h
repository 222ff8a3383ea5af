#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace travo::query {

// The statements each session has under way, so that its operator can stop a long query
// (DELETE /session/running). A request's thread names its session with a Scope; the reading
// code marks the statement it runs with a Hook that knows how to interrupt it
// (sqlite3_interrupt, PQcancel). cancel() interrupts the hooks of one session; a hook that
// has gone interrupts nothing, so a connection back in its pool is never touched.
class StatementCancel {
public:
    class Scope {
    public:
        Scope(StatementCancel& registry, std::string session);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class StatementCancel;
        StatementCancel& registry_;
        std::string session_;
        std::atomic<bool> cancelled_{false};
        Scope* outer_;
    };

    class Hook {
    public:
        // Nothing when the thread has no Scope (a statement of the server's own).
        explicit Hook(std::function<void()> interrupt);
        ~Hook();
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;

    private:
        Scope* scope_;
    };

    // Interrupts the session's statements under way; how many there were.
    int cancel(const std::string& session);

    // Whether the request on this thread was cancelled by its operator: its statement's
    // failure is then theirs, not the deadline's.
    static bool cancelledOnThisThread();

private:
    struct Running {
        Scope* scope;
        std::function<void()> interrupt;
    };
    std::mutex mutex_;
    std::multimap<std::string, Running> running_;
    std::map<const Hook*, std::multimap<std::string, Running>::iterator> byHook_;
};

// The message of a statement its operator stopped.
inline constexpr const char* kStatementCancelled = "statement cancelled by its operator";

} // namespace travo::query
