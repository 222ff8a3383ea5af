#include "host/HostApplication.h"

#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <exception>

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("travo-host"));
    setApplicationDisplayName(QStringLiteral("营运管理工作台"));
}

bool HostApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showLibraryError(QString::fromUtf8(error.what()));
    } catch (...) {
        showLibraryError(QStringLiteral("发生了未知错误。"));
    }
    return false;
}

void HostApplication::showLibraryError(const QString& message)
{
    std::fprintf(stderr, "error: %s\n", message.toUtf8().constData());
    emit errorReported(message);
    if (!errorBoxesEnabled_)
        return;
    // Not exec(): this may run inside notify(), and a nested loop there helps nobody.
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("错误"), message,
                                QMessageBox::Ok, activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
