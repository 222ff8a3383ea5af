#pragma once

#include "admin/common/server/ServerError.h"

#include <QString>

#include <functional>

// Server calls block the window that makes them, so each runs on a worker thread while the
// calling thread waits. Past the threshold (half a second) the host is told what is running
// and the windows go on painting until the answer comes; the operator's input meanwhile is
// dropped, so no second action starts in between or after it. The busy cursor shows for the whole
// call. A call that can be stopped (a query) shows a box with 取消 past the threshold instead.
namespace LongWork {

// The application's property the host's status bar shows: the running work, "" when none.
inline constexpr const char* BusyTextProperty = "travoBusyText";

enum class Kind { Query, Post };

// The operator stopped the call (取消): nothing of its answer was used, so the window is as it
// was before. Not an error: the host notes it in its message pane.
class WorkCancelled : public ServerError {
public:
    WorkCancelled();
};

// Runs call (an HTTP round trip and the reading of its answer, touching no QObject) and
// rethrows what it threw. With cancel, a slow call offers 取消 in a box: cancel then runs on
// the calling thread (it must make call return soon) and run throws WorkCancelled.
void run(Kind kind, const std::function<void()>& call, const std::function<void()>& cancel = {});

// The box's object name and its button's, for the host's screenshots and the tests.
inline constexpr const char* CancelBoxName = "LongWorkBox";
inline constexpr const char* CancelButtonName = "btnCancelWork";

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
