// Shows the rollback window's pages over the demo database after their default query, and a
// question box, and saves a picture of each:
//   xvfb-run -a -s '-screen 0 1280x1024x24' rollback_window_shots /tmp/shots
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/rollback/FrmTraRollBack.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTranslator qtBase;
    if (qtBase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtBase);
    ShotSession shots(argc, argv);
    RunParam.UserId = QStringLiteral("U001");
    RunParam.UserName = QStringLiteral("张三");

    TFrmTraRollBack window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1200, 640);
    window.show();
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("cxPageControl1"));
    const char* const queries[] = {"BtnQuery", "btnReturnQuery", "btnReceiveQuery"};
    const char* const names[] = {"rollback_orders", "rollback_returns", "rollback_receipts"};
    for (int page = 0; page < 3; ++page) {
        pages->setCurrentIndex(page);
        window.findChild<QPushButton*>(QLatin1String(queries[page]))->click();
        shots.save(window, QLatin1String(names[page]));
    }

    // The whole-order question, answered No by closing it.
    pages->setCurrentIndex(0);
    QTimer::singleShot(400, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shots.save(*box, QStringLiteral("rollback_question"));
            box->button(QMessageBox::No)->click();
        }
    });
    window.findChild<QAction*>(QStringLiteral("ActionBuyerOrderRollBack"))->trigger();
    return 0;
}
