// Shows the affiliation window and its dialogs over the demo database and saves pictures:
//   xvfb-run -a -s '-screen 0 1280x800x24' affiliation_shots /tmp/shots
#include "admin/affiliation/FrmMrgOrgAffiliation.h"
#include "admin/affiliation/FrmMrgOrgAffiliationEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "tests/support/ShotSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>

// The pictures are taken in a fixed order, because the dialogs are filled from whichever row the
// main window's data set has current at that point.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShotSession shots(argc, argv);
    // The operator is set before the window is created and sends its first query.
    RunParam.UserId = QStringLiteral("U001");
    RunParam.UserName = QStringLiteral("张三");

    TFrmMrgOrgAffiliation window;
    // The window lives on the stack, so Qt must not delete it when it is closed.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(900, 600);
    window.show();
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    auto* rows = window.findChild<ClientDataSet*>(QStringLiteral("cdsMaster"));
    // Twelve digits is the deepest level, so the first picture shows a node at the bottom of the
    // tree.
    rows->locate(QStringLiteral("TREE_CODE"), {QStringLiteral("000101010101")});
    shots.showAndSave(window, "affiliation_window");
    window.findChild<QLineEdit*>(QStringLiteral("edInfo"))->setText(QStringLiteral("第二人民"));
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    shots.showAndSave(window, "affiliation_search");
    // The search is cleared and the list loaded again, so that 000101 can be found whatever the
    // search had matched. That row feeds the dialogs below.
    window.findChild<QLineEdit*>(QStringLiteral("edInfo"))->clear();
    window.findChild<QAction*>(QStringLiteral("ActionQuery"))->trigger();
    rows->locate(QStringLiteral("TREE_CODE"), {QStringLiteral("000101")});

    // No parent is set, so this shows the form for a top-level node. The dialogs are declared
    // after their parent window and so are destroyed before it, which keeps the window from
    // deleting stack objects.
    TFrmMrgOrgAffiliationEdit top(&window);
    top.DataSet = rows;
    shots.showAndSave(top, "affiliation_edit_top");
    // Each dialog is hidden before the next one is shown.
    top.hide();

    TFrmMrgOrgAffiliationEdit child(&window);
    child.DataSet = rows;
    // The current row acts as the parent: its id goes into the field, and its code and name into
    // the boxes.
    child.ParentOrgId = rows->asString(QStringLiteral("ORG_ID"));
    child.Record->setText(QStringLiteral("edParentCode"),
                          rows->asString(QStringLiteral("TREE_CODE")));
    child.Record->setText(QStringLiteral("edParentName"),
                          rows->asString(QStringLiteral("ORG_NAME")));
    shots.showAndSave(child, "affiliation_edit_child");
    child.hide();

    TFrmMrgOrgAffiliationEdit modify(&window);
    modify.Mode = RecordMode::Modify;
    // Both ids start out equal, meaning that the organisation has not been changed yet.
    modify.OldOrgId = modify.ChosenOrgId = rows->asString(QStringLiteral("ORG_ID"));
    modify.Record->setText(QStringLiteral("edParentCode"), QStringLiteral("0001"));
    modify.Record->setText(QStringLiteral("edParentName"),
                           QStringLiteral("合肥医药集中采购服务中心"));
    // The row's code is split into the parent's part and its own: 0001 and 01 make 000101.
    modify.Record->setText(QStringLiteral("edTREE_CODE"), QStringLiteral("01"));
    modify.Record->lineEdit(QStringLiteral("edTREE_CODE"))->setReadOnly(true);
    modify.Record->setText(QStringLiteral("edOrgName"), rows->asString(QStringLiteral("ORG_NAME")));
    shots.showAndSave(modify, "affiliation_edit_modify");
    modify.hide();

    TFrmOrgSelect picker(&window);
    // Uses the edit dialog's own base query, so the picture lists what that dialog would offer.
    picker.BaseSql = TFrmMrgOrgAffiliationEdit::kOrgBaseSql;
    picker.setSearchText(QStringLiteral("人民医院"));
    shots.showAndSave(picker, "affiliation_org_select");
    return 0;
}
