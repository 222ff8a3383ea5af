// Shows the drug-store dialogs over the demo database and saves a picture of each:
//   xvfb-run -a -s '-screen 0 1280x800x24' catalog_dialog_shots /tmp/shots
#include "admin/catalog/FrmTraBuyCatalog.h"
#include "admin/catalog/FrmTraBuyCatalogEdit.h"
#include "admin/catalog/FrmTraBuyCatalogUser.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/MasterDetailView.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <cstdio>

namespace {

void shoot(QWidget& dialog, const QString& folder, const QString& name)
{
    dialog.show();
    QTest::qWait(300);
    const QString file = folder + '/' + name + ".png";
    dialog.grab().save(file);
    std::printf("%s %dx%d\n", qPrintable(file), dialog.width(), dialog.height());
    dialog.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv);
    const QString& folder = shots.folder();
    RunParam.UserId = QStringLiteral("U001");
    RunParam.UserName = QStringLiteral("张三");

    TFrmTraBuyCatalogEdit added;
    added.BuyOrgId = QStringLiteral("1133");
    shoot(added, folder, "catalog_edit_new");
    TFrmTraBuyCatalogEdit renamed;
    renamed.IsEdit = true;
    renamed.CatalogId = QStringLiteral("1007");
    renamed.BuyOrgId = QStringLiteral("1133");
    renamed.edName->setText(QStringLiteral("急诊药房"));
    shoot(renamed, folder, "catalog_edit_rename");

    TFrmTraBuyCatalogUser users;
    users.CatalogId = QStringLiteral("1007");
    users.CatalogName = QStringLiteral("急诊药房");
    users.BuyOrgId = QStringLiteral("1133");
    shoot(users, folder, "catalog_users_assigned");
    users.show();
    users.findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentIndex(1);
    shoot(users, folder, "catalog_users_unassigned");

    // The window with a store row focused: its edit and delete actions are enabled.
    TFrmTraBuyCatalog window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1000, 560);
    window.show();
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    window.findChild<QAction*>(QStringLiteral("ActionFullExpand"))->trigger();
    auto* grid = window.findChild<MasterDetailView*>(QStringLiteral("Grid"));
    auto* stores = window.findChild<ClientDataSet*>(QStringLiteral("cdsCatalog"));
    const QList<ClientDataSet::Bookmark> store =
        stores->matchingRows({stores->fieldIndex(QStringLiteral("CATALOG_ID"))}, {"1007"});
    if (!store.isEmpty())
        grid->setCurrentIndex(grid->levelsModel()->indexOf(1, store.first()));
    shoot(window, folder, "catalog_window_store");

    QMessageBox question(QMessageBox::Question, QStringLiteral("提示"),
                         QStringLiteral("确定删除“郑州医科大学附属医院”的“急诊药房”吗？ "),
                         QMessageBox::Yes | QMessageBox::No);
    shoot(question, folder, "catalog_delete_question");
    return 0;
}
