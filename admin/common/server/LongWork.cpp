#include "admin/common/server/LongWork.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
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
    // Input to `open` (the 取消 box) still goes through.
    explicit InputHold(QWidget* open = nullptr) : m_open(open) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_open && reachesOpen(watched))
            return false;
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

private:
    bool reachesOpen(QObject* watched) const
    {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return widget == m_open || m_open->isAncestorOf(widget);
        return watched == m_open->windowHandle(); // input comes through the window first
    }

    QPointer<QWidget> m_open;
};

// What the operator sees of a slow query: what runs, and 取消. Not modal (a dialog waiting
// for its own first query stays the modal one); the held input lets only this box through.
class CancelBox : public QDialog {
public:
    CancelBox(const QString& text, std::function<void()> cancel)
        : QDialog(ownerWindow()), m_cancel(std::move(cancel))
    {
        setObjectName(QLatin1String(CancelBoxName));
        setWindowTitle(QStringLiteral("提示"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_text = new QLabel(text + QStringLiteral("\n用时较长，点击“取消”可停止这次查询。"));
        m_text->setObjectName(QStringLiteral("lblWork"));
        m_button = new QPushButton(QStringLiteral("取消"));
        m_button->setObjectName(QLatin1String(CancelButtonName));
        m_button->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_button);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_text);
        layout->addLayout(buttons);
        setMinimumWidth(320);
        connect(m_button, &QPushButton::clicked, this, &QDialog::reject);
    }

    bool cancelled() const { return m_cancelled; }

    // 取消, Esc or the title bar's close.
    void reject() override
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        m_button->setEnabled(false);
        m_text->setText(QStringLiteral("正在取消…"));
        m_cancel();
    }

private:
    static QWidget* ownerWindow()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        return QApplication::activeWindow();
    }

    std::function<void()> m_cancel;
    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
    bool m_cancelled = false;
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

WorkCancelled::WorkCancelled() : ServerError(QStringLiteral("已取消查询，窗口保持查询前的内容。"))
{
}

Naming::Naming(QString text) : m_before(std::exchange(g_naming, std::move(text))) { }
Naming::~Naming() { g_naming = m_before; }

QString describe(Kind kind)
{
    if (!g_naming.isEmpty())
        return g_naming;
    const QString window = workingWindow();
    const QString action =
        kind == Kind::Query ? QStringLiteral("正在查询") : QStringLiteral("正在提交");
    return window.isEmpty() ? action + QStringLiteral("…")
                            : QStringLiteral("%1“%2”…").arg(action, window);
}

void run(Kind kind, const std::function<void()>& call, const std::function<void()>& cancel)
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
    bool cancelled = false;
    if (result.wait_for(std::chrono::milliseconds(qMax(0, g_thresholdMs)))
        != std::future_status::ready) {
        const QString text = describe(kind);
        const Announcement announced(text);
        QPointer<CancelBox> box; // its owner window could go meanwhile
        const QPointer<QWidget> active = QApplication::activeWindow();
        if (cancel) {
            box = new CancelBox(text, cancel);
            box->show();
        }
        {
            const InputHold hold(box);
            wait.exec();
        }
        cancelled = box && box->cancelled();
        delete box.data();
        // Where the platform activated the box anyway, the operator's window is active again.
        if (active && active->isVisible() && QApplication::activeWindow() != active)
            QApplication::setActiveWindow(active);
    }
    worker.join();
    if (cancelled)
        throw WorkCancelled(); // whatever came back: the operator asked for nothing of it
    result.get();
}

void setThresholdForTests(int ms) { g_thresholdMs = ms < 0 ? kDefaultThresholdMs : ms; }

} // namespace LongWork
