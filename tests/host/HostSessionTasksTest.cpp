// Whom the workbench works as, in the operator's hands: the status bar names them, a session
// the server forgot is signed in again and the call repeated, 注销 and 切换用户 through the
// 文件 menu; against a real server and the real library, through input events only.

#include "host/AdminLibrary.h"
#include "host/FormInfoList.h"
#include "host/HostSession.h"
#include "host/HostWindow.h"
#include "host/SessionClient.h"
#include "host/SignInDialog.h"
#include "server/auth/Accounts.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/OperatorInput.h"
#include "tests/support/TestServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

using namespace OperatorInput;

// Drives the workbench as an operator would, with clicks, keys and menu choices, against a demo
// server and the loaded library. The fixture signs admin in and shows the window; each test then
// ends, renews or replaces the session and looks at both sides: what labels, tabs and messages
// show, and what the server answers for a token. Tokens are read from the session's address, so an
// old one has to be saved before the step that replaces it. Dialogs are worked through DriveModal,
// which takes the action that opens one and the steps to do in it.
constexpr const char* kPassword = "day shift 42";
const QString kAnnouncements = QStringLiteral("营运管理－公告管理");

// Builds the chain server, session, library, window for each test, so a session ended in one test
// cannot affect the next.
class HostSessionTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        travo::db::Connection connection = travo::db::openWritable(server.dbFile());
        // Picks a second user to switch to: enabled, listed as a workbench operator, and not
        // admin. Ordering by id makes the choice the same on each run over the same data.
        travo::db::Statement other(connection,
                                   "SELECT U.USER_CODE, U.USER_NAME FROM USR_USER U"
                                   " JOIN TRAVO_WORKBENCH_OPERATOR W ON W.USER_ID = U.USER_ID"
                                   " WHERE U.ENABLE_FLAG = '1' AND U.USER_CODE <> 'admin'"
                                   " ORDER BY U.USER_ID LIMIT 1");
        ASSERT_TRUE(other.step());
        otherCode = QString::fromStdString(other.text(0));
        otherName = QString::fromStdString(other.text(1));
        // Both accounts get the same password, so the switching tests can type it for either user.
        travo::auth::setPassword(connection, "admin", kPassword);
        travo::auth::setPassword(connection, otherCode.toStdString(), kPassword);

        const SignInResult admin =
            signInToServer(url(), QStringLiteral("admin"), QString::fromLatin1(kPassword));
        ASSERT_TRUE(admin.ok) << admin.error.toStdString();
        // The session comes before init(), which takes its address and user, and before the
        // window, which keeps a pointer to it.
        session = std::make_unique<HostSession>(url(), admin, HostOperator());
        ASSERT_TRUE(library.load(AdminLibrary::defaultPath()))
            << library.errorString().toStdString();
        library.init(qApp, QGuiApplication::primaryScreen(), session->address().toUtf8(),
                     encodeRunParams(session->user()));
        window = std::make_unique<HostWindow>(library);
        window->setForms(parseFormInfo(library.formInfo()));
        window->setSession(session.get());
        window->resize(1200, 800);
        window->show();
    }

    void TearDown() override
    {
        // The window goes first: its forms run code from the library and it refers to the session.
        window.reset();
        library.unload();
        // The session is still null if SetUp stopped at an earlier check.
        if (session)
            session->signOut();
    }

    QString url() const { return QString::fromStdString(server.url()); }

    // The token the session's calls carry now, as the server sees it: whether it is live.
    int statusOfToken(const QString& token) const
    {
        // Asks with a client of its own, outside the library, so no sign-in dialog can step in.
        // The result is the HTTP status, 200 for a live token and 401 for one that has ended, or 0
        // if no reply came.
        httplib::Client client("127.0.0.1", server.port());
        client.set_bearer_token_auth(token.toStdString());
        const auto reply = client.Post("/VelmoraSelectServlet",
                                       R"({"sql":"SELECT 1 AS N FROM DUAL","pageNum":0,)"
                                       R"("pageSize":0})",
                                       "application/json");
        return reply ? reply->status : 0;
    }
    // The address carries the token in the password part of the URL.
    static QString tokenOf(const QString& address) { return QUrl(address).password(); }
    // Closed windows leave their tabs once deleteLater has run.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The announcement window, opened from the start page with a double click.
    QWidget* openAnnouncements()
    {
        QListWidget* list = window->startList();
        const QList<QListWidgetItem*> items = list->findItems(kAnnouncements, Qt::MatchExactly);
        // Null tells the caller that the start page does not list the window.
        if (items.isEmpty())
            return nullptr;
        doubleClickCell(list, list->indexFromItem(items.first()));
        // A newly opened form is expected to be the current tab.
        return window->tabs()->currentWidget();
    }
    static QPushButton* buttonOf(QWidget* form, const QString& caption)
    {
        for (QPushButton* button : form->findChildren<QPushButton*>())
            if (button->isVisible() && button->text().remove('&') == caption)
                return button;
        // Recorded as a test failure here, with the caption, since the callers pass the result
        // straight on to a click.
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }
    static int rowsShown(QWidget* form)
    {
        auto* grid = form->findChild<QAbstractItemView*>(QStringLiteral("gridMasterView"));
        // -1 means that the grid was not found, which keeps it apart from a grid with 0 rows.
        return grid ? grid->model()->rowCount() : -1;
    }
    QString messages() const
    {
        return window->findChild<QPlainTextEdit*>(QStringLiteral("edMessages"))->toPlainText();
    }
    QMenu* fileMenu() { return openMenuBarMenu(window->menuBar(), QStringLiteral("文件(&F)")); }

    static void typeInto(QWidget* dialog, const char* name, const QString& text)
    {
        auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_NE(edit, nullptr) << name;
        // Selecting first makes the typed text replace whatever the field already holds.
        edit->selectAll();
        typeText(edit, text);
    }

    // Members are destroyed in reverse order: window, library, session and last the server. Keep
    // this order, since each uses those declared before it.
    travo::test::TestServer server{"demo"};
    QString otherCode;
    QString otherName;
    std::unique_ptr<HostSession> session;
    AdminLibrary library;
    std::unique_ptr<HostWindow> window;
};

TEST_F(HostSessionTasks, StatusBarAndTitleNameTheOperatorAndTheirOrganisation)
{
    const QString org = session->user().orgName;
    ASSERT_FALSE(org.isEmpty());
    // The expected text has two spaces before 机构, and the organisation comes from the signed-in
    // user's record.
    EXPECT_EQ(window->operatorLabel()->text(),
              QStringLiteral("操作员：系统管理员（admin）  机构：%1").arg(org));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("系统管理员")))
        << window->windowTitle().toStdString();
}

// The server forgot the session (ended elsewhere, or idle too long): 查询 asks for the
// password again with the user code filled in, and the list comes as if nothing happened.
TEST_F(HostSessionTasks, ExpiredSessionSignsInAgainAndTheQueryRuns)
{
    QWidget* form = openAnnouncements();
    ASSERT_NE(form, nullptr);
    const QString oldToken = tokenOf(session->address());
    // Ended directly on the server, behind the host's back, so the session object still holds the
    // old token when 查询 is clicked.
    signOutOfServer(url(), oldToken);

    // Copied out of the dialog, which may no longer exist when the checks below run.
    QString shownCode;
    bool codeFixed = false;
    ASSERT_TRUE(DriveModal<SignInDialog>(
        [&] { clickButton(buttonOf(form, QStringLiteral("查询"))); },
        [&](SignInDialog* dialog) {
            auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("edUserCode"));
            shownCode = code->text();
            codeFixed = code->isReadOnly();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("重新登录"));
            typeInto(dialog, "edPassword", QString::fromLatin1(kPassword));
            // Return has to work as the sign-in button here; the other sign-in test clicks the
            // button.
            pressKey(dialog, Qt::Key_Return);
        }));
    EXPECT_EQ(shownCode, QStringLiteral("admin"));
    EXPECT_TRUE(codeFixed);
    // 查询 is clicked just once, so rows here mean that the refused call was repeated after the
    // sign-in.
    EXPECT_GT(rowsShown(form), 0) << "the query ran with the new session";
    EXPECT_EQ(messages(), QString()) << "no error reached the host";
    const QString newToken = tokenOf(session->address());
    // A different token shows that a new session was made, and the next check that the server
    // accepts it.
    EXPECT_NE(newToken, oldToken);
    EXPECT_EQ(statusOfToken(newToken), 200);
}

TEST_F(HostSessionTasks, CancellingTheSignInAgainGivesTheUsualError)
{
    QWidget* form = openAnnouncements();
    ASSERT_NE(form, nullptr);
    signOutOfServer(url(), tokenOf(session->address()));
    ASSERT_TRUE(
        DriveModal<SignInDialog>([&] { clickButton(buttonOf(form, QStringLiteral("查询"))); },
                                 [&](SignInDialog* dialog) { pressKey(dialog, Qt::Key_Escape); }));
    // 0 and not -1: the grid is there but stays empty, because the call was not repeated.
    EXPECT_EQ(rowsShown(form), 0);
    // Cancelling must not swallow the failure; the server's refusal ends up in the message pane.
    EXPECT_TRUE(messages().contains(QStringLiteral("未登录或登录已超时，请重新登录")))
        << messages().toStdString();
}

// 注销 closes the windows (each asked), ends the session on the server and leaves nothing to
// open until someone signs in; 切换用户 then signs another operator in.
TEST_F(HostSessionTasks, SignOutEndsTheSessionAndSwitchUserSignsAnotherIn)
{
    ASSERT_NE(openAnnouncements(), nullptr);
    // Saved first, as the session no longer carries this token after signing out.
    const QString adminToken = tokenOf(session->address());
    ASSERT_TRUE(chooseMenuEntry(fileMenu(), QStringLiteral("注销(&L)")));
    // Closed forms are deleted later, so the tab count is right only after those deletions have
    // run.
    settle();
    EXPECT_EQ(window->tabs()->count(), 1) << "only the start page is left";
    EXPECT_EQ(window->operatorLabel()->text(), QStringLiteral("未登录"));
    // The token must be dead on the server too, not just forgotten by the host.
    EXPECT_EQ(statusOfToken(adminToken), 401);
    EXPECT_FALSE(window->startList()->isEnabled());

    ASSERT_TRUE(DriveModal<SignInDialog>(
        [&] { chooseMenuEntry(fileMenu(), QStringLiteral("切换用户(&U)…")); },
        [&](SignInDialog* dialog) {
            // Unlike signing in again, switching leaves the user code open to typing.
            typeInto(dialog, "edUserCode", otherCode);
            typeInto(dialog, "edPassword", QString::fromLatin1(kPassword));
            clickButton(dialog->findChild<QPushButton*>(QStringLiteral("btnSignIn")));
        }));
    // Only the start is compared, because the organisation follows the name and code.
    EXPECT_TRUE(window->operatorLabel()->text().startsWith(
        QStringLiteral("操作员：%1（%2）").arg(otherName, otherCode)))
        << window->operatorLabel()->text().toStdString();
    QWidget* form = openAnnouncements();
    ASSERT_NE(form, nullptr);
    // A query after the switch shows that the library now works with the new session; an empty
    // message pane means that it was not refused.
    clickButton(buttonOf(form, QStringLiteral("查询")));
    EXPECT_EQ(messages(), QString());
    EXPECT_EQ(statusOfToken(tokenOf(session->address())), 200);
}

// Switching while signed in: the old session ends only once the windows have closed.
TEST_F(HostSessionTasks, SwitchUserEndsTheOldSession)
{
    ASSERT_NE(openAnnouncements(), nullptr);
    const QString adminToken = tokenOf(session->address());
    // There is no 注销 beforehand, so this one menu entry has to close the windows, end admin's
    // session and start the new one.
    ASSERT_TRUE(DriveModal<SignInDialog>(
        [&] { chooseMenuEntry(fileMenu(), QStringLiteral("切换用户(&U)…")); },
        [&](SignInDialog* dialog) {
            typeInto(dialog, "edUserCode", otherCode);
            typeInto(dialog, "edPassword", QString::fromLatin1(kPassword));
            pressKey(dialog, Qt::Key_Return);
        }));
    settle();
    EXPECT_EQ(window->tabs()->count(), 1);
    // The old token is refused while the new one below is accepted, so the two sessions are really
    // separate.
    EXPECT_EQ(statusOfToken(adminToken), 401);
    // The same HostSession object now stands for the other user; the window keeps its pointer to
    // it.
    EXPECT_EQ(session->user().userCode, otherCode);
    EXPECT_EQ(statusOfToken(tokenOf(session->address())), 200);
}

} // namespace
