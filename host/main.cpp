// travo-host: loads the operators' workbench library and docks its windows.

#include "host/AdminLibrary.h"
#include "host/DemoServer.h"
#include "host/FormInfoList.h"
#include "host/HostApplication.h"
#include "host/HostOptions.h"
#include "host/HostSession.h"
#include "host/HostWindow.h"
#include "host/SessionClient.h"
#include "host/SignInDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int ScreenshotDelayMs = 800;

// Where the library works and as whom. A server given by address asks the operator to sign in
// (false when they cancel); the embedded server signs the configured operator in by itself.
bool openServerSession(const HostOptions& options, DemoServer& demoServer,
                       std::unique_ptr<HostSession>* session, QString* error)
{
    if (!options.serverUrl.isEmpty()) {
        SignInDialog dialog(options.serverUrl, options.signedIn.userCode);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *session =
            std::make_unique<HostSession>(options.serverUrl, dialog.result(), options.signedIn);
        return true;
    }
    if (!demoServer.start(options.dbFile, error))
        return true; // the window opens and shows why nothing works
    std::printf("embedded server on %s (%s)\n", qPrintable(demoServer.url()),
                qPrintable(options.dbFile));
    if (const QString password = demoServer.seededDemoPassword(); !password.isEmpty())
        std::printf("demo operators' password (shown once): %s\n", qPrintable(password));
    std::fflush(stdout);
    HostOperator signedIn = options.signedIn;
    const QString address = demoServer.signIn(options.signedIn.userCode, &signedIn, error);
    if (!address.isEmpty())
        *session = std::make_unique<HostSession>(demoServer, address, signedIn);
    return true;
}

// A visible button whose object name or caption (without its '&') is `name`, else a tab.
bool clickNamed(QWidget& top, const QString& name)
{
    const QList<QWidget*> roots = {QApplication::activeModalWidget(), &top};
    for (QWidget* root : roots) {
        if (!root)
            continue;
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            if (button->isVisible()
                && (button->objectName() == name || button->text().remove('&') == name)) {
                button->click();
                return true;
            }
        }
        for (QTabBar* tabs : root->findChildren<QTabBar*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isVisible() && tabs->tabText(i).remove('&') == name) {
                    tabs->setCurrentIndex(i);
                    return true;
                }
            }
        }
    }
    std::fprintf(stderr, "nothing to click named %s\n", qPrintable(name));
    return false;
}

// The main window into `file`; a dialog open at that moment beside it, as FILE-dialog.png.
bool saveScreenshot(HostWindow& window, const QString& file)
{
    bool saved = window.grab().save(file, "PNG");
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        const QString dialogFile = dialogScreenshotFile(file);
        saved = dialog->grab().save(dialogFile, "PNG") && saved;
        std::printf("dialog saved to %s\n", qPrintable(dialogFile));
    }
    std::fprintf(saved ? stdout : stderr, "%s %s\n",
                 saved ? "screenshot saved to" : "cannot save screenshot to", qPrintable(file));
    return saved;
}

// Clicks each name in turn, a moment apart (a click may open a modal dialog: the timers go
// on inside its loop), then saves the screenshot and quits every loop.
void scheduleScreenshot(HostWindow& window, const QString& file, QStringList clicks)
{
    QTimer::singleShot(ScreenshotDelayMs, &window, [&window, file, clicks]() mutable {
        if (!clicks.isEmpty()) {
            const QString name = clicks.takeFirst();
            // The next step is due before the click, which may not return while its dialog is
            // open.
            scheduleScreenshot(window, file, clicks);
            clickNamed(window, name);
            return;
        }
        QCoreApplication::exit(saveScreenshot(window, file) ? 0 : 1);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Before the application object, which needs a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("travo-host %s\n", TRAVO_VERSION);
            return 0;
        }
    }
    HostApplication app(argc, argv);
    const HostOptions options = parseHostOptions(QCoreApplication::arguments());
    if (!options.ok) {
        std::fprintf(options.helpRequested ? stdout : stderr, "%s\n", qPrintable(options.error));
        return options.helpRequested ? 0 : 2;
    }
    const bool screenshotRun = !options.screenshotFile.isEmpty();
    app.setErrorBoxesEnabled(!screenshotRun);

    DemoServer demoServer;
    QString serverError;
    std::unique_ptr<HostSession> session;
    if (!openServerSession(options, demoServer, &session, &serverError))
        return 0; // sign-in cancelled

    AdminLibrary library;
    const QString libraryPath =
        options.libraryPath.isEmpty() ? AdminLibrary::defaultPath() : options.libraryPath;
    if (!library.load(libraryPath)) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        if (!screenshotRun)
            QMessageBox::critical(nullptr, QStringLiteral("错误"), library.errorString());
        return 1;
    }
    library.init(&app, QGuiApplication::primaryScreen(),
                 session ? session->address().toUtf8() : QByteArray(),
                 encodeRunParams(session ? session->user() : options.signedIn));

    int result = 0;
    {
        HostWindow window(library);
        window.setForms(parseFormInfo(library.formInfo()));
        if (session)
            window.setSession(session.get());
        window.show();
        if (!serverError.isEmpty())
            app.showLibraryError(serverError);
        if (!options.openFormName.isEmpty())
            window.openForm(options.openFormName);
        if (screenshotRun)
            scheduleScreenshot(window, options.screenshotFile, options.clicks);
        result = app.exec();
    }
    library.unload();
    if (session && !session->embedded())
        session->signOut();
    return result;
}
