#include "host/HostApplication.h"

#include "admin/common/look/TitleWidth.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace {

bool speaksChinese(const QByteArray& localeName) { return localeName.startsWith("zh"); }

// The workbench speaks Chinese whatever locale the system was left in: the file dialog takes
// its dates from the system locale, the calendar and Qt's dialogs from the default one. Qt
// reads the system locale from the environment once, when first asked: it is asked here,
// before the application object exists, with a Chinese environment, which is then put back
// so that the C library and anything started later see the operator's own. A Chinese system
// locale (zh_TW, zh_HK ...) is the operator's choice and stays.
int& withChineseSystemLocale(int& argc)
{
    const QByteArray all = qgetenv("LC_ALL");
    const QByteArray effective = all.isEmpty() ? qgetenv("LANG") : all;
    if (speaksChinese(effective))
        return argc;
    qputenv("LC_ALL", "zh_CN.UTF-8");
    QLocale::setDefault(QLocale::system());
    if (all.isEmpty())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", all);
    return argc;
}

} // namespace

HostApplication::HostApplication(int& argc, char** argv)
    : QApplication(withChineseSystemLocale(argc), argv)
{
    setApplicationName(QStringLiteral("travo-host"));
    // No display name: the platform would append it to every title ("提示 — ...").
    loadQtTranslations();
    installEventFilter(&fileDialogSizes_);
}

// "qt" is the catalogue that pulls in those of every installed module (qtbase for the
// widgets the windows use); simplified Chinese when the locale's own is not installed.
void HostApplication::loadQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const bool loaded =
        qtTranslator_.load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"), folder)
        || qtTranslator_.load(QStringLiteral("qt_zh_CN"), folder)
        || qtTranslator_.load(QStringLiteral("qtbase_zh_CN"), folder);
    if (!loaded || qtTranslator_.isEmpty()) {
        std::fprintf(stderr, "no Chinese translations of Qt's dialogs in %s\n",
                     folder.toUtf8().constData());
        return;
    }
    qtTranslated_ = installTranslator(&qtTranslator_);
    // Installed later, asked first: it only answers what the catalogues above leave English.
    installTranslator(&missingQtTexts_);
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
    FitBoxToTitle(*box);
    box->open();
}

void HostApplication::showLibraryNote(const QString& message)
{
    std::fprintf(stderr, "note: %s\n", message.toUtf8().constData());
    emit noteReported(message);
}

QString HostApplication::renewSession()
{
    // A call made while the sign-in dialog is open (a timer's) fails instead of asking twice.
    if (!sessionRenewer_ || renewing_)
        return {};
    renewing_ = true;
    QString address;
    try {
        address = sessionRenewer_();
    } catch (...) {
    }
    renewing_ = false;
    return address;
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
