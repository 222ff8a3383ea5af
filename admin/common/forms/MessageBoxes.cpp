/*
 * Builds a request from each box function's arguments and hands it to dispatch, which calls the
 * installed handler or, with none installed, shows a QMessageBox. The handler is one static shared
 * by all callers, so a replacement stays in force until another is set. AskYesNo alone passes the
 * answer on; the other three drop it.
 */
#include "admin/common/forms/MessageBoxes.h"

#include "admin/common/look/TitleWidth.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageHandler& installedHandler()
{
    static MessageHandler handler;
    return handler;
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Info:
        return QMessageBox::Information;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The real box: modal on the active window; a question offers only Yes and No and cannot
// be closed without an answer.
bool showRealBox(const MessageRequest& request)
{
    // Widgets need a QApplication. Without one no box appears and a question counts as answered
    // No.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QMessageBox box(iconOf(request.kind), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    FitBoxToTitle(box);
    if (request.kind != MessageKind::Question) {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        return false;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(request.defaultNo ? QMessageBox::No : QMessageBox::Yes);
    // If exec ends with no button clicked, the box comes up again, so the line after the loop has
    // a real button to translate.
    do {
        box.exec();
    } while (box.clickedButton() == nullptr);
    return box.standardButton(box.clickedButton()) == QMessageBox::Yes;
}

bool dispatch(const MessageRequest& request)
{
    const MessageHandler& handler = installedHandler();
    return handler ? handler(request) : showRealBox(request);
}

} // namespace

MessageHandler SetMessageHandler(MessageHandler h)
{
    // The old handler is moved out first. A moved-from std::function has unspecified content, so
    // the assignment has to follow.
    MessageHandler previous = std::move(installedHandler());
    installedHandler() = std::move(h);
    return previous;
}

void ShowInfoBox(const QString& text, const QString& title)
{
    dispatch({MessageKind::Info, text, title});
}

void ShowErrorBox(const QString& text, const QString& title)
{
    dispatch({MessageKind::Error, text, title});
}

void ShowWarningBox(const QString& text, const QString& title)
{
    dispatch({MessageKind::Warning, text, title});
}

bool AskYesNo(const QString& text, bool defaultNo, const QString& title)
{
    return dispatch({MessageKind::Question, text, title, defaultNo});
}
