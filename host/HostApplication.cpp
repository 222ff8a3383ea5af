#include "host/HostApplication.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <exception>

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("travo-host"));
    // No display name: the platform would append it to every title ("提示 — ...").
    loadQtTranslations();
}

void HostApplication::loadQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qtTranslator_.load(QStringLiteral("qtbase_zh_CN"), folder)) {
        std::fprintf(stderr, "no Chinese translations of Qt's dialogs in %s\n",
                     folder.toUtf8().constData());
        return;
    }
    qtTranslated_ = installTranslator(&qtTranslator_);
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
                                QMessageBox::Ok, errorBoxOwner());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("LibraryErrorBox"));
    box->open();
}

// The modal dialog, also one that is only being shown (its first query failing in its show
// event): a box owned by any other window would sit behind it, its OK out of reach.
QWidget* HostApplication::errorBoxOwner() const
{
    if (QWidget* modal = activeModalWidget())
        return modal;
    const QWidgetList windows = topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isModal() && (*it)->isVisible())
            return *it;
    return activeWindow();
}
