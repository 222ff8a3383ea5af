// The host signed in to a real server: the status bar naming the operator, the sign-in-again
// dialog after the server forgot the session, and the 取消 box of a query that runs long
// (a picture program, not a test):
//   xvfb-run -a -s '-screen 0 1280x1024x24' host_session_shots /tmp/shots
#include "host/AdminLibrary.h"
#include "host/FormInfoList.h"
#include "host/HostApplication.h"
#include "host/HostSession.h"
#include "host/HostWindow.h"
#include "host/SessionClient.h"
#include "server/auth/Accounts.h"
#include "server/db/Database.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

// Follows one signed-in session through three states and takes pictures of each. main() sets a
// password in the demo database, signs in over the server's address and builds the HostSession
// whose address and user the library is given. The first query runs normally, the second meets a
// session the server has ended, and the third goes to a slow scripted server. Dialogs block their
// caller, so their pictures are taken by timers started beforehand. The session and the servers
// must outlive the window that uses them.
constexpr const char* kPassword = "shots only 1";

void save(QWidget& widget, const QString& file)
{
    widget.grab().save(file);
    std::printf("%s %dx%d\n", qPrintable(file), widget.width(), widget.height());
}

QPushButton* queryButton(QWidget* form)
{
    // Returns the first visible match, or null, which callers check before clicking.
    for (QPushButton* button : form->findChildren<QPushButton*>())
        if (button->isVisible() && button->text().remove('&') == QStringLiteral("查询"))
            return button;
    return nullptr;
}

// Saves the dialog that comes up while `open` runs, then lets `close` end it.
void shootDialog(const std::function<void()>& open, const QString& file,
                 const std::function<void(QWidget*)>& close)
{
    // The timer is set before open() because open() does not return while the dialog is up; it
    // fires inside the dialog's event loop after 800 ms. If no modal dialog is showing then,
    // nothing is saved and nothing is closed.
    QTimer::singleShot(800, [file, close] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            save(*dialog, file);
            close(dialog);
        }
    });
    open();
}

} // namespace

int main(int argc, char** argv)
{
    HostApplication app(argc, argv);
    app.setErrorBoxesEnabled(false);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);

    travo::test::TestServer server("demo");
    {
        // The block closes this writable connection before the sign-in, which needs the password
        // to be stored already.
        travo::db::Connection connection = travo::db::openWritable(server.dbFile());
        travo::auth::setPassword(connection, "admin", kPassword);
    }
    const QString url = QString::fromStdString(server.url());
    const SignInResult admin =
        signInToServer(url, QStringLiteral("admin"), QString::fromLatin1(kPassword));
    if (!admin.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(admin.error));
        return 1;
    }
    // Keeps the address that carries the session's token; the library is given that address, not
    // the bare url.
    HostSession session(url, admin, HostOperator());

    AdminLibrary library;
    if (!library.load(AdminLibrary::defaultPath())) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 1;
    }
    library.init(&app, QGuiApplication::primaryScreen(), session.address().toUtf8(),
                 encodeRunParams(session.user()));
    {
        HostWindow window(library);
        window.setForms(parseFormInfo(library.formInfo()));
        window.setSession(&session);
        window.setGeometry(10, 10, 1100, 700);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        QWidget* form = window.openForm(QStringLiteral("营运管理－公告管理"));
        QTest::qWait(300);
        // openForm may have returned null, in which case the query is left out and the window is
        // still pictured.
        if (QPushButton* query = form ? queryButton(form) : nullptr)
            query->click();
        QTest::qWait(300);
        save(window, folder + QStringLiteral("/host_operator.png"));

        // The server forgets the session; the next 查询 asks to sign in again.
        signOutOfServer(url, QUrl(session.address()).password());
        if (QPushButton* query = form ? queryButton(form) : nullptr)
            shootDialog([query] { query->click(); },
                        folder + QStringLiteral("/host_sign_in_again.png"),
                        [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });

        // A query that runs long: the 取消 box over the window (the whole screen).
        ScriptedServer slow;
        // One column and no rows are enough, since the picture shows the waiting and not the
        // result.
        const nlohmann::json columns =
            nlohmann::json::array({{{"name", "ID"}, {"type", "string"}}});
        // The answer is held back 2500 ms, so the timer below, at 1500 ms, fires while the query
        // is still waiting.
        slow.setStanding(
            "VelmoraSelectServlet",
            {200, ScriptedServer::queryAnswer(0, columns, nlohmann::json::array()).dump(), 2500});
        // A second init() on the loaded library sends its further calls to the slow server; the
        // open form is kept.
        library.init(&app, QGuiApplication::primaryScreen(), slow.address().toUtf8(),
                     encodeRunParams(session.user()));
        window.activateWindow();
        // The box is a window of its own and would be missing from a grab of the main window, so
        // the screen is grabbed.
        QTimer::singleShot(1500, [&] {
            QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            // The window lies at 10,10 and measures 1100 by 700, so it ends at 1110,710; a cut of
            // 1120 by 730 leaves a small margin for the frame.
            screen.copy(0, 0, 1120, 730).save(folder + QStringLiteral("/host_cancel_box.png"));
            std::printf("%s\n", qPrintable(folder + QStringLiteral("/host_cancel_box.png")));
            // Found by object name among the top-level windows, and saved a second time by itself.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("LongWorkBox") && top->isVisible())
                    save(*top, folder + QStringLiteral("/host_cancel_box_only.png"));
        });
        if (QPushButton* query = form ? queryButton(form) : nullptr)
            query->click();
        QTest::qWait(300);
    }
    library.unload();
    return 0;
}
