/*
 * Polls from a timer while open blocks in the dialog's own event loop, so the timer has to start
 * before open is called. The first tick that sees a new modal widget hands it to act; later ticks
 * only watch the clock, which has run since before open, and close what is still visible once the
 * watchdog time has passed.
 */
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <exception>
#include <memory>

ModalDriver::ModalDriver(std::chrono::milliseconds watchdog) : m_watchdog(watchdog) { }

void ModalDriver::closeModal(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

int ModalDriver::run(const std::function<int()>& open, const std::function<void(QWidget*)>& act)
{
    m_timedOut = false;
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QPointer<QWidget> opener = QApplication::activeWindow();
    QPointer<QWidget> driven;
    bool acted = false;
    QElapsedTimer clock;
    clock.start();

    // Declared after the locals its lambda refers to, so it is destroyed before them, even when
    // open throws.
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(5);
    QObject::connect(poll.get(), &QTimer::timeout, poll.get(), [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!acted && modal && modal != before) {
            // Set before act runs, so a tick from an event loop inside act does not start act
            // again.
            acted = true;
            driven = modal;
            // The offscreen platform does not activate a modal dialog; on the operator's
            // screen it is active, so its keys reach its own focus widget.
            QApplication::setActiveWindow(modal);
            try {
                act(modal);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "acting on the dialog threw: " << e.what();
            }
            return;
        }
        if (clock.elapsed() < m_watchdog.count())
            return;
        // Watchdog: close whatever is still open on top of where we started.
        QWidget* stuck = acted ? driven.data() : modal;
        if (stuck && stuck != before && stuck->isVisible()) {
            if (!m_timedOut)
                ADD_FAILURE() << (acted ? "the dialog stayed open" : "no dialog appeared");
            // Later ticks try to close the window again but add no second failure.
            m_timedOut = true;
            closeModal(stuck);
        }
    });
    poll->start();
    const int result = open();
    poll->stop();
    if (opener && opener->isVisible())
        QApplication::setActiveWindow(opener);
    if (!acted && !m_timedOut)
        ADD_FAILURE() << "open() returned before a modal dialog was seen";
    return result;
}
