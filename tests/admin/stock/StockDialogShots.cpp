// Shows the stock-open window and its add dialog over the demo database in the states that
// matter and saves a picture of each:
//   xvfb-run -a -s '-screen 0 1280x800x24' stock_dialog_shots /tmp/shots
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetGroupModel.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/ButtonEdit.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/GroupedGridView.h"
#include "admin/common/views/PageGuide.h"
#include "admin/stock/FrmStockOrgSet.h"
#include "admin/stock/FrmStockOrgSetAdd.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

void click(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// The settings list with a setting highlighted, then an owner's group row (删除 disabled).
void windowShots(const ShotSession& shots)
{
    TFrmStockOrgSet window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1000, 700);
    window.show();
    window.findChild<QPushButton*>(QStringLiteral("BtnActQuery"))->click();
    auto* grid = window.findChild<GroupedGridView*>(QStringLiteral("GridOrgSetView"));
    click(grid, grid->groupModel()->indexForRow(1, 1));
    shots.save(window, "stock_window_setting");
    click(grid, grid->groupModel()->index(1, 0));
    shots.save(window, "stock_window_group_row");
}

// Once the picker is up: searches the name and takes the first organisation found.
void pickWhenShown(const QString& name)
{
    QTimer::singleShot(200, [name] {
        auto* picker = qobject_cast<TFrmOrgSelect*>(QApplication::activeModalWidget());
        if (!picker)
            return pickWhenShown(name);
        picker->setSearchText(name);
        picker->findChild<QAction*>(QStringLiteral("Query"))->trigger();
        picker->findChild<QPushButton*>(QStringLiteral("BtnSelect"))->click();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv);
    RunParam.UserId = QStringLiteral("1000");
    RunParam.UserName = QStringLiteral("营运管理员");
    RunParam.OrgName = QStringLiteral("营运平台");

    // The owner with the most live settings of the demo.
    ClientDataSet owner;
    SoapCtrl->SQLQuery(QStringLiteral("select a.org_id, a.org_name from bas_org a, stk_org_set c "
                                      "where a.org_id = c.owner_orgid and c.last_operate <> 'D' "
                                      "order by a.org_id"),
                       0, 0, &owner, 2);

    TFrmStockOrgSetAdd dialog;
    dialog.show();
    shots.save(dialog, "stock_add_empty");

    dialog.findChild<ButtonEdit*>(QStringLiteral("edOwnerOrg"))
        ->setText(owner.asString(QStringLiteral("ORG_NAME")));
    dialog.OwnerOrgName = owner.asString(QStringLiteral("ORG_NAME"));
    dialog.OwnerOrgId = owner.asString(QStringLiteral("ORG_ID"));
    dialog.findChild<QPushButton*>(QStringLiteral("BtnQuery"))->click();
    auto* grid = dialog.findChild<DataGridView*>(QStringLiteral("GridOrgView"));
    DataSetModel* model = grid->dataModel();
    for (int row : {0, 2})
        if (row < model->rowCount())
            model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    shots.save(dialog, "stock_add_candidates");

    dialog.findChild<TPageGuide*>(QStringLiteral("PageGuide1"))->selectAllBox()->click();
    shots.save(dialog, "stock_add_select_all");

    // Another owner through the picker: the first owner's candidates are gone.
    const QString first = owner.asString(QStringLiteral("ORG_ID"));
    while (!owner.eof() && owner.asString(QStringLiteral("ORG_ID")) == first)
        owner.next();
    pickWhenShown(owner.asString(QStringLiteral("ORG_NAME")));
    dialog.findChild<ButtonEdit*>(QStringLiteral("edOwnerOrg"))->button(0)->click();
    shots.save(dialog, "stock_add_new_owner");

    windowShots(shots);
    return 0;
}
