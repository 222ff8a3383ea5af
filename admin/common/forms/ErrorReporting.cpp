/*
 * Routes messages from code with no caller able to handle them to the host application, looked up
 * at run time by slot name, or to a box or the log when the host lacks the slot. RunGuarded turns
 * exceptions into these calls: a cancelled long task becomes a note, anything else an error.
 */
#include "admin/common/forms/ErrorReporting.h"

#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/server/LongWork.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

#include <exception>

void ReportUnhandledError(const QString& message)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The lookup needs this exact signature; a slot with other arguments counts as missing.
    if (app && app->metaObject()->indexOfMethod("showLibraryError(QString)") >= 0) {
        QMetaObject::invokeMethod(app, "showLibraryError", Qt::DirectConnection,
                                  Q_ARG(QString, message));
        return;
    }
    ShowErrorBox(message, QStringLiteral("错误"));
}

void ReportNote(const QString& message)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->metaObject()->indexOfMethod("showLibraryNote(QString)") >= 0) {
        QMetaObject::invokeMethod(app, "showLibraryNote", Qt::DirectConnection,
                                  Q_ARG(QString, message));
        return;
    }
    qWarning("%s", qUtf8Printable(message));
}

bool RunGuarded(const std::function<void()>& action)
{
    // Handlers are tried in order, so WorkCancelled must precede the general ones to stay a note.
    try {
        action();
        return true;
    } catch (const LongWork::WorkCancelled& cancelled) {
        ReportNote(cancelled.message()); // the operator's own choice: no error box
    } catch (const std::exception& e) {
        ReportUnhandledError(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportUnhandledError(QStringLiteral("发生了未知错误。"));
    }
    return false;
}
