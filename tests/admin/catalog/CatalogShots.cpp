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
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTranslator>

// Sets RunParam's operator, then builds the drug-store window, its two dialogs and the delete
// question one after another on the stack, each fed through public fields or found child objects
// before shots saves its picture. The QApplication comes first because Qt widgets need one. The
// steps share store 1007 and organisation 1133 of the demo data, and each widget is hidden once
// its pictures are taken.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv);
    RunParam.UserId = QStringLiteral("U001");
    RunParam.UserName = QStringLiteral("张三");

    // The window first, as when the host opens it before any dialog has styled the
    // application; a store row focused: its edit and delete actions are enabled.
    TFrmTraBuyCatalog window;
    // The window lives on the stack, so Qt must not delete it when it closes; with the attribute
    // on, it would be freed twice.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1000, 560);
    window.show();
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    window.findChild<QAction*>(QStringLiteral("ActionFullExpand"))->trigger();
    auto* grid = window.findChild<MasterDetailView*>(QStringLiteral("Grid"));
    auto* stores = window.findChild<ClientDataSet*>(QStringLiteral("cdsCatalog"));
    const QList<ClientDataSet::Bookmark> store =
        stores->matchingRows({stores->fieldIndex(QStringLiteral("CATALOG_ID"))}, {"1007"});
    // first() must not be called on an empty list, so the row is focused only when the loaded page
    // holds store 1007. Level 1 is the store level below the organisations.
    if (!store.isEmpty())
        grid->setCurrentIndex(grid->levelsModel()->indexOf(1, store.first()));
    shots.showAndSave(window, "catalog_window_store");
    // The store's pop-up offers its users.
    QMenu* popup = window.findChild<QMenu*>(QStringLiteral("PopupCatalog"));
    // popup() returns at once, whereas exec() would wait for a choice and the picture would never
    // be taken. visualRect is in viewport coordinates, so the viewport does the mapping to the
    // screen.
    popup->popup(grid->viewport()->mapToGlobal(grid->visualRect(grid->currentIndex()).center()));
    shots.save(*popup, "catalog_store_popup");
    popup->close();
    window.hide();

    TFrmTraBuyCatalogEdit added;
    added.BuyOrgId = QStringLiteral("1133");
    shots.showAndSave(added, "catalog_edit_new");
    added.hide();
    TFrmTraBuyCatalogEdit renamed;
    renamed.IsEdit = true;
    renamed.CatalogId = QStringLiteral("1007");
    renamed.BuyOrgId = QStringLiteral("1133");
    renamed.edName->setText(QStringLiteral("急诊药房"));
    shots.showAndSave(renamed, "catalog_edit_rename");
    renamed.hide();

    TFrmTraBuyCatalogUser users;
    users.CatalogId = QStringLiteral("1007");
    users.CatalogName = QStringLiteral("急诊药房");
    users.BuyOrgId = QStringLiteral("1133");
    shots.showAndSave(users, "catalog_users_assigned");
    users.hide();
    users.show();
    // The second tab is chosen after the dialog is shown again, so the earlier picture has the tab
    // the dialog opens with.
    users.findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentIndex(1);
    shots.showAndSave(users, "catalog_users_unassigned");
    users.hide();

    // The box is built as an object and handed to showAndSave, because the static
    // QMessageBox::question would block until somebody answers.
    QMessageBox question(QMessageBox::Question, QStringLiteral("提示"),
                         QStringLiteral("确定删除“郑州医科大学附属医院”的“急诊药房”吗？ "),
                         QMessageBox::Yes | QMessageBox::No);
    shots.showAndSave(question, "catalog_delete_question");
    question.hide();
    return 0;
}
