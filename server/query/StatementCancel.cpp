/*
 * Lets one thread interrupt the statements that other threads run for a session. A Scope marks the
 * request on its thread, a Hook built under it registers an interrupt, and cancel flags the scopes
 * and calls the interrupts. A Hook must end before its Scope, through which it reaches the
 * registry.
 */
#include "server/query/StatementCancel.h"

#include <utility>

namespace travo::query {

namespace {
thread_local StatementCancel::Scope* currentScope = nullptr;
// Set as a Hook of a cancelled Scope ends, and kept after that Scope is gone, so a handler reached
// by unwinding can still ask. The next Scope on the thread clears it.
thread_local bool currentCancelled = false;
} // namespace

StatementCancel::Scope::Scope(StatementCancel& registry, std::string session)
    : registry_(registry), session_(std::move(session)), outer_(currentScope)
{
    currentScope = this;
    currentCancelled = false;
}

StatementCancel::Scope::~Scope() { currentScope = outer_; }

StatementCancel::Hook::Hook(std::function<void()> interrupt) : scope_(currentScope)
{
    if (!scope_ || scope_->session_.empty())
        return;
    StatementCancel& registry = scope_->registry_;
    const std::lock_guard lock(registry.mutex_);
    auto at = registry.running_.emplace(scope_->session_, Running{scope_, std::move(interrupt)});
    registry.byHook_.emplace(this, at);
}

StatementCancel::Hook::~Hook()
{
    if (!scope_)
        return;
    StatementCancel& registry = scope_->registry_;
    {
        const std::lock_guard lock(registry.mutex_);
        auto found = registry.byHook_.find(this);
        if (found != registry.byHook_.end()) {
            registry.running_.erase(found->second);
            registry.byHook_.erase(found);
        }
    }
    if (scope_->cancelled_)
        currentCancelled = true;
}

int StatementCancel::cancel(const std::string& session)
{
    if (session.empty())
        return 0;
    // Under the lock: a hook cannot go (and its connection return to the pool) meanwhile.
    const std::lock_guard lock(mutex_);
    int count = 0;
    auto [begin, end] = running_.equal_range(session);
    for (auto it = begin; it != end; ++it, ++count) {
        // Set before the interrupt, so the thread whose statement then fails already finds the
        // flag.
        it->second.scope->cancelled_ = true;
        if (it->second.interrupt)
            it->second.interrupt();
    }
    return count;
}

bool StatementCancel::cancelledOnThisThread()
{
    return currentCancelled || (currentScope && currentScope->cancelled_);
}

} // namespace travo::query
