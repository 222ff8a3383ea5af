#include "admin/common/server/LongWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace LongWork {
namespace {

constexpr int kDefaultThresholdMs = 500;
int g_thresholdMs = kDefaultThresholdMs;
QString g_naming;

// One HTTP connection serves every call; a call started while another waits for its answer
// (a timer firing meanwhile) queues behind it.
std::mutex& transportLock()
{
    static std::mutex lock;
    return lock;
}

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Sets the application's busy text for as long as it lives; an outer call's text comes back.
class Announcement {
public:
    explicit Announcement(const QString& text)
        : m_before(qApp->property(BusyTextProperty).toString())
    {
        qApp->setProperty(BusyTextProperty, text);
    }
    ~Announcement() { qApp->setProperty(BusyTextProperty, m_before); }
    Announcement(const Announcement&) = delete;
    Announcement& operator=(const Announcement&) = delete;

private:
    QString m_before;
};

// Drops the operator's input while a slow call is awaited. Held back instead, a second
// click on a button whose post is running would reach the button once the post ended and
// run the post again.
class InputHold : public QObject {
public:
    InputHold() { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

bool onGuiThread()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance())
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The caption of the window the operator works in: a dialog, or a docked form.
QString workingWindow()
{
    QWidget* at = QApplication::focusWidget();
    if (!at)
        at = QApplication::activeWindow();
    for (; at; at = at->parentWidget()) {
        if (at->isWindow() && at->parentWidget() == nullptr && at->inherits("QMainWindow"))
            break; // the host's frame names no window
        if (!at->windowTitle().isEmpty())
            return at->windowTitle();
    }
    return {};
}

} // namespace

Naming::Naming(QString text) : m_before(std::exchange(g_naming, std::move(text))) { }
Naming::~Naming() { g_naming = m_before; }

QString describe(Kind kind)
{
    if (!g_naming.isEmpty())
        return g_naming;
    const QString window = workingWindow();
    const QString action = kind == Kind::Query ? QStringLiteral("正在查询") : QStringLiteral("正在提交");
    return window.isEmpty() ? action + QStringLiteral("…")
                            : QStringLiteral("%1“%2”…").arg(action, window);
}

void run(Kind kind, const std::function<void()>& call)
{
    if (!onGuiThread()) {
        const std::lock_guard<std::mutex> lock(transportLock());
        call();
        return;
    }
    const BusyCursor busy;
    auto answer = std::make_shared<std::promise<void>>();
    std::future<void> result = answer->get_future();
    QEventLoop wait;
    std::thread worker([answer, &call, &wait] {
        try {
            const std::lock_guard<std::mutex> lock(transportLock());
            call();
            answer->set_value();
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A quick answer changes nothing on screen; a slow one is announced and the windows
    // paint while it runs; the operator's input meanwhile is dropped.
    if (result.wait_for(std::chrono::milliseconds(qMax(0, g_thresholdMs)))
        != std::future_status::ready) {
        const Announcement announced(describe(kind));
        const InputHold hold;
        wait.exec();
    }
    worker.join();
    result.get();
}

void setThresholdForTests(int ms) { g_thresholdMs = ms < 0 ? kDefaultThresholdMs : ms; }

} // namespace LongWork
