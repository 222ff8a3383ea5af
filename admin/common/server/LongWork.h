#pragma once

#include <QString>

#include <functional>

// Server calls block the window that makes them, so each runs on a worker thread while the
// calling thread waits. Past the threshold (half a second) the host is told what is running
// and the windows go on painting until the answer comes; the operator's input meanwhile is
// dropped, so no second action starts in between or after it. The busy cursor shows for the whole call.
namespace LongWork {

// The application's property the host's status bar shows: the running work, "" when none.
inline constexpr const char* BusyTextProperty = "travoBusyText";

enum class Kind { Query, Post };

// Runs call (an HTTP round trip and the reading of its answer, touching no QObject) and
// rethrows what it threw.
void run(Kind kind, const std::function<void()>& call);

// "正在查询“<window>”…" and the like, for the window that has the focus; while a Naming
// lives, its text.
QString describe(Kind kind);

// Names the work its calls belong to (an export, say) while it lives.
class Naming {
public:
    explicit Naming(QString text);
    ~Naming();
    Naming(const Naming&) = delete;
    Naming& operator=(const Naming&) = delete;

private:
    QString m_before;
};

// Tests: how long a call runs before it is announced (ms; below 0 restores the default).
void setThresholdForTests(int ms);

} // namespace LongWork
