// The host's sign-in dialog as an operator first sees it and after a wrong password, against a
// real server (a picture program, not a test):
//   xvfb-run -a -s '-screen 0 1280x1024x24' sign_in_shots /tmp/shots
#include "host/SignInDialog.h"
#include "server/auth/Accounts.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

void save(QWidget& widget, const QString& file)
{
    widget.grab().save(file);
    std::printf("%s %dx%d\n", qPrintable(file), widget.width(), widget.height());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);

    travo::test::TestServer server("demo");
    {
        travo::db::Connection connection = travo::db::openWritable(server.dbFile());
        travo::auth::setPassword(connection, "admin", "picture-only");
    }
    SignInDialog dialog(QString::fromStdString(server.url()), QStringLiteral("admin"));
    dialog.show();
    QTest::qWait(200);
    save(dialog, folder + QStringLiteral("/sign_in.png"));

    dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))->setText(QStringLiteral("wrong"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnSignIn")), Qt::LeftButton);
    QTest::qWait(200);
    save(dialog, folder + QStringLiteral("/sign_in_refused.png"));
    return 0;
}
