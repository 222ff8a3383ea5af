#pragma once

#include <chrono>
#include <functional>

class QWidget;

// Drives a modal dialog from a test without blocking: run() calls open (which ends in exec())
// and, once a new modal widget is active, calls act with it from the event loop. act should
// accept, reject or close the dialog. If no dialog appears, or it is still open when the
// watchdog fires, the test fails and the dialog is closed instead of hanging.
class ModalDriver {
public:
    explicit ModalDriver(std::chrono::milliseconds watchdog = std::chrono::seconds(10));

    // Returns what open returned (the dialog's modal result).
    int run(const std::function<int()>& open, const std::function<void(QWidget*)>& act);

    bool timedOut() const { return m_timedOut; }

private:
    std::chrono::milliseconds m_watchdog;
    bool m_timedOut = false;
};
