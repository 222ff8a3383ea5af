/*
 * Lists, page by page, which organisations may see the stock of an owning organisation, and lets
 * the operator add or delete such settings. SettingsSql turns the search text into the statement,
 * the search page loads cdsStkOrgSet with it, and the grid shows the rows grouped by owner. Adding
 * goes through a dialog and then queries again, while deleting posts the current row to the server
 * and drops it locally once accepted. The button states depend on the highlighted row, so
 * RefreshActions runs after queries, highlight changes and both operations.
 */
#include "admin/stock/FrmStockOrgSet.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/GroupedGridView.h"
#include "admin/common/views/PageGuide.h"
#include "admin/stock/FrmStockOrgSetAdd.h"
#include "admin/stock/StockFields.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace S = StockField;

namespace {

// Matches the Owner_OrgName alias in SettingsSql apart from letter case; renaming one without the
// other leaves the grouping without its field.
const QString kOwnerName = QStringLiteral("OWNER_ORGName");

// The hidden owner column is the grouping column; "序号" has no field, its text is the row's
// place in the loaded page.
QList<GridColumn> settingColumns()
{
    return {GridColumn::text(QStringLiteral("序号"), {}, 60).setFocusable(false),
            GridColumn::text(QStringLiteral("允许查看机构"), QStringLiteral("ORG_Name"), 200),
            GridColumn::imageCombo(QStringLiteral("库存开放标志"), S::ShowQty,
                                   {{QStringLiteral("0"), QStringLiteral("有或无"), {}},
                                    {QStringLiteral("1"), QStringLiteral("数值"), {}}}),
            GridColumn::text(QStringLiteral("本机构"), kOwnerName).setVisible(false)};
}

} // namespace

// buildUi must come first, since the pager and the action table used afterwards are created there.
TFrmStockOrgSet::TFrmStockOrgSet(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("库存机构开放维护"));
    buildUi();
    ApplyUniformStyle(this);
    Search->pager()->Reset();
    RefreshActions();
}

TFrmStockOrgSet::~TFrmStockOrgSet() = default;

// Both joins to bas_org are inner, so a setting whose owner or viewer has no bas_org row is not
// listed. Rows with last_operate 'D' count as deleted, which is the value ActDelExecute posts.
QString TFrmStockOrgSet::SettingsSql(const QString& info)
{
    QString sql = QStringLiteral(
        " select a.org_name as Owner_OrgName, b.org_name, c.*  from bas_org a,      bas_org b,"
        "    stk_org_set c where a.org_id = c.owner_orgid  and b.org_id = c.org_id  and "
        "c.last_operate <> 'D' ");
    // The filter carries its own leading " and ", so it has to follow the where conditions and
    // precede the order by.
    sql += FuzzyFilter(QStringLiteral("a.org_code,a.org_name, a.org_name_py,"
                                      "b.org_code,b.org_name,b.org_name_py"),
                       info, QLatin1String(" and "));
    // Sorting by owner name first keeps the settings of one owner together, as the group rows
    // need.
    return sql + QStringLiteral(" order by a.org_name, b.org_name ");
}

void TFrmStockOrgSet::buildActions()
{
    using F = TFrmStockOrgSet;
    const ActionPlace bar = ActionPlace::bar("settings");
    Actions = new ActionTable(
        this, QList<ActionRow<F>>{
                  {"ActAdd", QStringLiteral("新增(&A)"), &F::ActAddExecute, {bar}},
                  // Only the setting the operator sees highlighted is deleted; a group row
                  // names none.
                  {"ActDel",
                   QStringLiteral("删除(&D)"),
                   &F::ActDelExecute,
                   {bar},
                   cdsStkOrgSet,
                   [this] { return GridOrgSetView && GridOrgSetView->highlightedRow() >= 0; }},
                  {"ActClose", QStringLiteral("关闭(&C)"), &F::close, {bar.right()}}});
}

void TFrmStockOrgSet::buildUi()
{
    // The data set must exist before buildActions, which hands the pointer itself to the delete
    // action.
    cdsStkOrgSet = NamedDataSet("cdsStkOrgSet", this);
    // The grid does not exist yet here, hence the null check in the delete condition. Actions must
    // still precede the highlight connection below, because RefreshActions dereferences it.
    buildActions();

    GridOrgSetView = new GroupedGridView;
    GridOrgSetView->setObjectName(QStringLiteral("GridOrgSetView"));
    GridOrgSetView->setReadOnly(true);
    GridOrgSetView->setDataSet(cdsStkOrgSet, kOwnerName, QStringLiteral("本机构"),
                               settingColumns());
    // Column 0 is the field-less number column; row 0 shows "1".
    GridOrgSetView->groupModel()->setDisplayText(0,
                                                 [](int row) { return QString::number(row + 1); });
    ShowTextUntilLoaded(GridOrgSetView, cdsStkOrgSet);
    GridOrgSetView->setRowHeight(20);
    connect(GridOrgSetView, &GroupedGridView::highlightChanged, this,
            &TFrmStockOrgSet::RefreshActions);
    GridOrgSetView->setHeaderHeight(22);

    // The statement reads edInfo only when a query runs, so the field may be assigned just after
    // this, but no query may start before then.
    Search = new SearchPage({.dataSet = cdsStkOrgSet,
                             .columns = {},
                             .statement = [this] { return SettingsSql(edInfo->text()); },
                             .queryName = "ActQuery",
                             .queryCaption = QStringLiteral("查询(&Q)"),
                             .view = GridOrgSetView},
                            nullptr);
    edInfo = Search->addTextFilter(QStringLiteral("允许查看机构"), "edInfo", 150, 3);
    Search->setQueryStretch(1);
    Search->setAfterQuery([this] { RefreshActions(); });
    // The name must equal the one given to ActionPlace::bar in buildActions.
    const ActionTable::Buttons buttons = Actions->buttons("settings", Search);
    Search->addButtonBar(buttons.left, buttons.right);

    PageControl = SinglePageControl(Search, QStringLiteral("库存机构开放维护"), this);
    contentLayout()->addWidget(PageControl, 1);
}

void TFrmStockOrgSet::RefreshActions() { Actions->refresh(); }

void TFrmStockOrgSet::ActAddExecute()
{
    TFrmStockOrgSetAdd dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        Search->query(); // from the first page, with the search text as it stands
    RefreshActions();
}

void TFrmStockOrgSet::ActDelExecute()
{
    if (!AskYesNo(QStringLiteral("确定要删除该条记录吗？"), false, QStringLiteral("提示")))
        return;
    // Set up only after the confirmation, so it refreshes the buttons whether the post is accepted
    // or refused, but not when the operator declines.
    const auto refresh = qScopeGuard([this] { RefreshActions(); });
    BusinessPost post(S::kStockClass, S::kStockMethod, {AuditField::LogUserId});
    // The values come from the data set's current row and must be read before deleteCurrent
    // removes it.
    post.addRow({{S::OwnerOrgId, cdsStkOrgSet->asString(S::OwnerOrgId)},
                 {S::OrgId, cdsStkOrgSet->asString(S::OrgId)},
                 {S::LastOperate, QStringLiteral("D")},
                 {S::LastUser, RunParam.OrgName}, // the organisation, as the server keeps it
                 {S::ShowQty, cdsStkOrgSet->asString(S::ShowQty)}});
    // The total on the pager is left as it is; the next query corrects it.
    if (PostAccepted(post, QStringLiteral("删除失败！")))
        cdsStkOrgSet->deleteCurrent();
}
