// The host's sign-in dialog against a real server: the server's own message on a refusal,
// Enter signing in with the operator's record, and a server that cannot be reached.

#include "host/SignInDialog.h"
#include "server/auth/Accounts.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Also given for the unknown user below, so that refusal is due to the user code alone.
constexpr const char* kPassword = "correct horse 7";

// Each test gets its own server and database, with a known password for admin.
class SignInDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writes straight to the database of the server that is already running; the connection
        // closes when SetUp returns.
        travo::db::Connection connection = travo::db::openWritable(server.dbFile());
        travo::auth::setPassword(connection, "admin", kPassword);
    }

    QString url() const { return QString::fromStdString(server.url()); }

    // Returns void because ASSERT_NE needs that. A missing field ends only this helper, not the
    // calling test.
    static void typeInto(SignInDialog& dialog, const char* field, const QString& text)
    {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setText(text);
    }
    static QString message(const SignInDialog& dialog)
    {
        return dialog.findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
    }
    static void clickSignIn(SignInDialog& dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnSignIn")),
                          Qt::LeftButton);
    }

    // Constructed with the fixture object, before SetUp runs, so dbFile() is available there.
    travo::test::TestServer server{"demo"};
};

TEST_F(SignInDialogTest, RefusalsShowTheirMessageAndKeepTheDialogOpen)
{
    struct Case {
        const char* what;
        QString userCode;
        QString password;
        QString shown;
    };
    // A wrong password and an unknown user must show the same text, so the dialog does not reveal
    // which codes exist. Two spaces count as no user code.
    const Case cases[] = {
        {"wrong password", "admin", "wrong", QStringLiteral("用户名或密码错误")},
        {"unknown user", "nobody", kPassword, QStringLiteral("用户名或密码错误")},
        {"no user code", "  ", kPassword, QStringLiteral("请输入用户编码！")},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so a message left by the previous one cannot satisfy the
        // check.
        SignInDialog dialog(url(), QString());
        dialog.show();
        typeInto(dialog, "edUserCode", c.userCode);
        typeInto(dialog, "edPassword", c.password);
        clickSignIn(dialog);
        EXPECT_TRUE(dialog.isVisible()) << c.what;
        // Qualified because SignInDialog has its own result(), which returns the sign-in record
        // and hides the dialog code of QDialog.
        EXPECT_NE(dialog.QDialog::result(), QDialog::Accepted) << c.what;
        // Read right after the click with no waiting, so the dialog must have finished the request
        // by the time the click returns.
        EXPECT_TRUE(message(dialog).contains(c.shown))
            << c.what << ": " << message(dialog).toStdString();
    }
}

TEST_F(SignInDialogTest, EnterSignsInWithTheServersRecordAndTheRightPasswordAfterAWrongOne)
{
    SignInDialog dialog(url(), QStringLiteral("admin"));
    dialog.show();
    typeInto(dialog, "edPassword", QStringLiteral("wrong"));
    clickSignIn(dialog);
    // Makes sure the wrong password was really refused before the same dialog is used again.
    ASSERT_FALSE(message(dialog).isEmpty());

    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"));
    EXPECT_EQ(password->selectedText(), QStringLiteral("wrong")) << "ready to be typed over";
    password->setText(QString::fromLatin1(kPassword));
    // Return is sent to the password field and the button is not clicked, so this covers the
    // keyboard path.
    QTest::keyClick(password, Qt::Key_Return);

    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    const SignInResult& signedIn = dialog.result();
    EXPECT_TRUE(signedIn.ok);
    // 32 characters reach 128 bits when each carries at least four bits, as a hex digit does.
    EXPECT_GE(signedIn.token.size(), 32) << "a token of at least 128 bits";
    EXPECT_EQ(signedIn.signedIn.userCode, QStringLiteral("admin"));
    EXPECT_EQ(signedIn.signedIn.userName, QStringLiteral("系统管理员"));
    EXPECT_TRUE(password->text().isEmpty()) << "the password is not kept in the dialog";
}

// Uses no fixture, since no server may be running for this case.
TEST(SignInDialogServerDown, SaysTheServerCannotBeReached)
{
    // Nothing is expected to listen on loopback port 1, so the connection is refused at once
    // instead of timing out.
    SignInDialog dialog(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("admin"));
    dialog.show();
    dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))->setText(QStringLiteral("x"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnSignIn")), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // Only the opening words are compared, which leaves room for details after them.
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("lblMessage"))
                    ->text()
                    .startsWith(QStringLiteral("无法连接服务器")));
}

} // namespace
