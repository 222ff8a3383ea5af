#pragma once

#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

// Drives a modal dialog from a test without blocking: run() calls open (which ends in exec())
// and, once a new modal widget is active, calls act with it from the event loop. act should
// accept, reject or close the dialog. The dialog is the active window while act runs (keys reach
// its focus widget), and the window that was active before is again afterwards. If no dialog
// appears, or it is still open when the watchdog fires, the test fails and the dialog is closed
// instead of hanging.
class ModalDriver {
public:
    explicit ModalDriver(std::chrono::milliseconds watchdog = std::chrono::seconds(10));

    // Returns what open returned (the dialog's modal result).
    int run(const std::function<int()>& open, const std::function<void(QWidget*)>& act);

    bool timedOut() const { return m_timedOut; }

    // Rejects a dialog, closes any other window.
    static void closeModal(QWidget* modal);

private:
    std::chrono::milliseconds m_watchdog;
    bool m_timedOut = false;
};

// Opens a modal dialog of type Dialog with open and hands it to act. False, with a test
// failure, when a widget of another type came up (it is closed at once), when none came up,
// or when act left it open.
template <class Dialog>
bool DriveModal(const std::function<void()>& open, const std::function<void(Dialog*)>& act)
{
    ModalDriver driver;
    bool driven = false;
    driver.run(
        [&] {
            open();
            return 0;
        },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<Dialog*>(modal);
            EXPECT_NE(dialog, nullptr)
                << "another window came up: " << qPrintable(modal->metaObject()->className());
            if (!dialog) {
                ModalDriver::closeModal(modal);
                return;
            }
            driven = true;
            act(dialog);
        });
    return driven && !driver.timedOut();
}
