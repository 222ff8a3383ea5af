// The frame's status bar while a window's query waits for a slow server: the stock window
// docked in the host, queried against a server that answers after two seconds (a picture
// program, not a test):
//   xvfb-run -a -s '-screen 0 1280x1024x24' host_busy_shots /tmp/shots
#include "host/AdminLibrary.h"
#include "host/FormInfoList.h"
#include "host/HostWindow.h"
#include "host/RunParamsXml.h"
#include "tests/support/ScriptedServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void saveWindow(QWidget& window, const QString& file)
{
    window.grab().save(file);
    std::printf("%s %dx%d\n", qPrintable(file), window.width(), window.height());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);

    ScriptedServer server;
    const nlohmann::json columns = nlohmann::json::array(
        {{{"name", "ORG_ID"}, {"type", "string"}}, {{"name", "ORG_NAME"}, {"type", "string"}}});
    server.setStanding(
        "VelmoraSelectServlet",
        {200, ScriptedServer::queryAnswer(0, columns, nlohmann::json::array()).dump(), 2000});

    AdminLibrary library;
    if (!library.load(AdminLibrary::defaultPath())) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 1;
    }
    library.init(&app, QGuiApplication::primaryScreen(), server.address().toUtf8(),
                 encodeRunParams(demoOperator()));
    {
        HostWindow window(library);
        window.setForms(parseFormInfo(library.formInfo()));
        window.setGeometry(10, 10, 1000, 640);
        window.show();
        QTest::qWait(300);
        QWidget* form = window.openForm(QStringLiteral("营运管理－库存开放维护"));
        QTest::qWait(300);
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window, 1000);
        if (form)
            if (auto* search = form->findChild<QLineEdit*>())
                search->setFocus(); // where the operator typed the search text
        // Taken while the query waits: the timer runs while the windows paint.
        QTimer::singleShot(1200, &window,
                           [&] { saveWindow(window, folder + QStringLiteral("/host_busy.png")); });
        if (form)
            if (auto* query = form->findChild<QAction*>(QStringLiteral("ActQuery")))
                query->trigger();
        QTest::qWait(300);
        saveWindow(window, folder + QStringLiteral("/host_after.png"));
    }
    library.unload();
    return 0;
}
