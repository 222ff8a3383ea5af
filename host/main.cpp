// travo-host: loads the operators' workbench library and docks its windows.

#include "host/AdminLibrary.h"
#include "host/DemoServer.h"
#include "host/FormInfoList.h"
#include "host/HostApplication.h"
#include "host/HostOptions.h"
#include "host/HostWindow.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int ScreenshotDelayMs = 800;

// The server address for the library: the one given, or the embedded server's.
QString serverAddress(const HostOptions& options, DemoServer& demoServer, QString* error)
{
    if (!options.serverUrl.isEmpty())
        return options.serverUrl;
    if (!demoServer.start(options.dbFile, error))
        return {};
    std::printf("embedded server on %s (%s)\n", qPrintable(demoServer.url()),
                qPrintable(options.dbFile));
    std::fflush(stdout);
    return demoServer.url();
}

void scheduleScreenshot(HostWindow& window, const QString& file)
{
    QTimer::singleShot(ScreenshotDelayMs, &window, [&window, file] {
        const bool saved = window.grab().save(file, "PNG");
        std::fprintf(saved ? stdout : stderr, "%s %s\n",
                     saved ? "screenshot saved to" : "cannot save screenshot to", qPrintable(file));
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace

int main(int argc, char** argv)
{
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
    const QString address = serverAddress(options, demoServer, &serverError);

    AdminLibrary library;
    const QString libraryPath =
        options.libraryPath.isEmpty() ? AdminLibrary::defaultPath() : options.libraryPath;
    if (!library.load(libraryPath)) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        if (!screenshotRun)
            QMessageBox::critical(nullptr, QStringLiteral("错误"), library.errorString());
        return 1;
    }
    library.init(&app, QGuiApplication::primaryScreen(), address.toUtf8(),
                 encodeRunParams(options.signedIn));

    int result = 0;
    {
        HostWindow window(library);
        QObject::connect(&app, &HostApplication::errorReported, &window, &HostWindow::reportError);
        window.setForms(parseFormInfo(library.formInfo()));
        window.show();
        if (!serverError.isEmpty())
            app.showLibraryError(serverError);
        if (!options.openFormName.isEmpty())
            window.openForm(options.openFormName);
        if (screenshotRun)
            scheduleScreenshot(window, options.screenshotFile);
        result = app.exec();
    }
    library.unload();
    return result;
}
