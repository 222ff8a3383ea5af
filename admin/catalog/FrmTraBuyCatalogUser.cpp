/*
 * Shifts the users of one organisation between an assigned and an unassigned list for one drug
 * store and submits the result. FormShow fills the lists with two complementary queries, using the
 * ids the opener has set. Moving a user only changes the two local data sets. Submitting posts one
 * row per assigned user, or a single delete call when none is left, and after success updates the
 * opener's user rows from both lists and closes the dialog. A submit that does not succeed leaves
 * the dialog open with its lists.
 */
#include "admin/catalog/FrmTraBuyCatalogUser.h"

#include "admin/catalog/CatalogFields.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace F = CatalogField;

namespace {

// The bar names tie the action rows in buildUi to the pages that ask for their buttons, so both
// sides must use the same constant.
constexpr const char* kAssignedBar = "assigned";
constexpr const char* kUnassignedBar = "unassigned";

const QString kUserCaption = QStringLiteral("用户编码");
const QString kNameCaption = QStringLiteral("用户名");
const QString kOrgCaption = QStringLiteral("所属机构");
const QString kSubmitFailed = QStringLiteral("提交数据失败！");

// The check box is the one column that takes the focus and edits. Its change goes into cdsMaster
// and can still be pending when the user submits; SubmitAssigned deals with that.
QList<GridColumn> assignedColumns()
{
    return {GridColumn::text(kUserCaption, F::UserCode, 112).setFocusable(false),
            GridColumn::text(kNameCaption, F::UserName, 167).setFocusable(false),
            GridColumn::checkBox(QStringLiteral("启用药库品种关联"), F::RelationFlag, 106)
                .setEditable(),
            GridColumn::text(kOrgCaption, F::OrgName).centred().setFocusable(false)};
}

QList<GridColumn> unassignedColumns()
{
    return {GridColumn::text(kUserCaption, F::UserCode, 80).setFocusable(false),
            GridColumn::text(kNameCaption, F::UserName, 120).setFocusable(false),
            GridColumn::text(kOrgCaption, F::OrgName, 200).setFocusable(false)};
}

// The users of the organisation and their assignment to the store; the outer join of the
// unassigned list keeps the users without one.
QString usersSql(const QString& select, const QString& assignment, const QString& join,
                 const QString& buyOrgId, const QString& catalogId, const QString& tail)
{
    // Used twice: once for the organisation of the assignment and once for that of the user, so an
    // assigned user who belongs to another organisation is not listed.
    const QString b = QuotedStr(buyOrgId);
    // The conditions on the assignment sit inside the subquery because in the outer WHERE they
    // would reject the NULL rows of the outer join. A row marked 'D' is ignored, so its user
    // counts as unassigned. The fragments carry their own blanks at the seams; without them, two
    // words would run together.
    return select + QStringLiteral("    FROM (SELECT ") + assignment
           + QStringLiteral("            FROM TRA_USER_BUY_CATALOG           WHERE BUY_ORGID = ")
           + b + QStringLiteral("            AND CATALOG_ID = ") + QuotedStr(catalogId)
           + QStringLiteral("            AND LAST_OPERATE <> 'D') A, ")
           + QStringLiteral("        USR_USER B, ") + QStringLiteral("        BAS_ORG C ")
           + QStringLiteral("  WHERE ") + join + QStringLiteral("    AND B.ORG_ID = C.ORG_ID ")
           + QStringLiteral("    AND B.ENABLE_FLAG = '1' ") + QStringLiteral("    AND B.ORG_ID = ")
           + b + tail;
}

} // namespace

TFrmTraBuyCatalogUser::TFrmTraBuyCatalogUser(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("用户可操作药库"), QSize(641, 372), Border::Sizeable)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildUi();
}

TFrmTraBuyCatalogUser::~TFrmTraBuyCatalogUser() = default;

QString TFrmTraBuyCatalogUser::AssignedSql(const QString& buyOrgId, const QString& catalogId)
{
    return usersSql(
        QStringLiteral(" SELECT B.USER_ID, B.USER_CODE, B.USER_NAME, C.ORG_NAME, A.RELATION_FLAG"),
        QStringLiteral("USER_ID, DECODE(RELATION_FLAG, NULL, '0', '1', RELATION_FLAG) AS "
                       "RELATION_FLAG"),
        QStringLiteral("A.USER_ID = B.USER_ID "), buyOrgId, catalogId, {});
}

// The (+) keeps users without a match in A, and the tail then keeps only those. With users 1, 2
// and 3 and an assignment for 1, the join gives all three, the tail leaves 2 and 3, and
// AssignedSql returns just 1.
QString TFrmTraBuyCatalogUser::UnassignedSql(const QString& buyOrgId, const QString& catalogId)
{
    return usersSql(QStringLiteral(" SELECT B.USER_ID, B.USER_CODE, B.USER_NAME, C.ORG_NAME"),
                    QStringLiteral("USER_ID"), QStringLiteral("A.USER_ID(+) = B.USER_ID "),
                    buyOrgId, catalogId, QStringLiteral("    AND A.USER_ID IS NULL "));
}

// The order matters: the action rows and grids need the data sets, the pages need Actions for
// their buttons, and the connections at the end need the grids and btnClose that the pages create.
// Within this method F is the form class and hides the alias for the field names.
void TFrmTraBuyCatalogUser::buildUi()
{
    setStyleSheet(QStringLiteral("TFrmTraBuyCatalogUser { background: white; }"));
    cdsMaster = NamedDataSet("cdsMaster", this);
    cdsSlave = NamedDataSet("cdsSlave", this);
    using F = TFrmTraBuyCatalogUser;
    using P = ActionPlace;
    // Moving in names the unassigned set and moving out the assigned one, the list each takes its
    // user from. ActionUpdate names none, and submitting an empty assigned list is a valid case.
    Actions = new ActionTable(
        this, QList<ActionRow<F>>{{"ActionMove",
                                   QStringLiteral("移入"),
                                   &F::ActionMoveExecute,
                                   {P::bar(kUnassignedBar).named("btnAdd")},
                                   cdsSlave},
                                  {"ActionDelete",
                                   QStringLiteral("移出"),
                                   &F::ActionDeleteExecute,
                                   {P::bar(kAssignedBar).named("btnDel")},
                                   cdsMaster},
                                  {"ActionUpdate",
                                   QStringLiteral("提交"),
                                   &F::ActionUpdateExecute,
                                   {P::bar(kAssignedBar).named("btnSave").right()}}});

    lbRoleName = new QLabel(QStringLiteral("当前药库："), this);
    lbRoleName->setObjectName(QStringLiteral("lbRoleName"));
    lbRoleName->setStyleSheet(QStringLiteral(
        "color: navy; font-family: \"楷体_GB2312\"; font-weight: bold; font-size: 19px;"));
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 100px; }"));
    // The assigned page must be added first, as FormShow selects index 0.
    PageControl->addTab(buildAssignedPage(), QStringLiteral("已分配用户"));
    PageControl->addTab(buildUnassignedPage(), QStringLiteral("未分配用户"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(lbRoleName);
    layout->addWidget(bevel);
    layout->addWidget(PageControl, 1);

    // A double click triggers the button's action instead of calling the method, so it does
    // nothing while the action is disabled.
    connect(GridModuleView, &QAbstractItemView::doubleClicked, Actions->action("ActionMove"),
            &QAction::trigger);
    connect(GridRolePurviewView, &QAbstractItemView::doubleClicked, Actions->action("ActionDelete"),
            &QAction::trigger);
    // Escape leaves without submitting, wherever the focus is.
    ClickOnEscape(this, btnClose);
}

QWidget* TFrmTraBuyCatalogUser::buildAssignedPage()
{
    // Has no parent yet; the tab widget takes ownership when buildUi adds the page.
    auto* page = new QWidget;
    GridRolePurviewView = new DataGridView(page);
    GridRolePurviewView->setObjectName(QStringLiteral("GridRolePurviewView"));
    GridRolePurviewView->setDataSet(cdsMaster, assignedColumns());
    GridRolePurviewView->setColumnAutoWidth(true);
    const ActionTable::Buttons buttons = Actions->buttons(kAssignedBar, page);
    auto* btnCancel = PlainButton(QStringLiteral("返回"), QStringLiteral("btnCancel"), page);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GridRolePurviewView, 1);
    layout->addLayout(
        ButtonBar(buttons.left, buttons.right + QList<QWidget*>{btnCancel}, QMargins(4, 4, 4, 4)));
    return page;
}

QWidget* TFrmTraBuyCatalogUser::buildUnassignedPage()
{
    auto* page = new QWidget;
    GridModuleView = new DataGridView(page);
    GridModuleView->setObjectName(QStringLiteral("GridModuleView"));
    // Unlike the assigned grid, this one cannot leave a half-edited row in its data set.
    GridModuleView->setReadOnly(true);
    GridModuleView->setDataSet(cdsSlave, unassignedColumns());
    GridModuleView->setColumnAutoWidth(true);
    const ActionTable::Buttons buttons = Actions->buttons(kUnassignedBar, page);
    // Kept as a member, unlike the other page's button, because buildUi ties Escape to it.
    btnClose = PlainButton(QStringLiteral("返回"), QStringLiteral("btnClose"), page);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GridModuleView, 1);
    layout->addLayout(ButtonBar(buttons.left, {btnClose}, QMargins(4, 4, 4, 4)));
    return page;
}

void TFrmTraBuyCatalogUser::FormShow()
{
    lbRoleName->setText(QStringLiteral("当前药库：") + CatalogName);
    // Closing first drops the rows of an earlier showing, including moves that were never
    // submitted.
    cdsMaster->close();
    cdsSlave->close();
    SoapCtrl->SQLQuery(AssignedSql(BuyOrgId, CatalogId), 0, 0, cdsMaster, 2);
    SoapCtrl->SQLQuery(UnassignedSql(BuyOrgId, CatalogId), 0, 0, cdsSlave, 2);
    PageControl->setCurrentIndex(0);
    Actions->refresh();
}

void TFrmTraBuyCatalogUser::ActionMoveExecute()
{
    const QString userId = cdsSlave->asString(F::UserId);
    // A second row for the same user would be posted as a second assignment.
    if (cdsMaster->locate(F::UserId, {userId})) {
        ShowInfoBox(QStringLiteral("已经添加了该用户！"), QStringLiteral("提示"));
        return;
    }
    // A user moved back in starts without the association, whatever it was before.
    MoveUser(cdsSlave, cdsMaster, {{F::RelationFlag, QStringLiteral("0")}});
}

void TFrmTraBuyCatalogUser::ActionDeleteExecute()
{
    if (!AskYesNo(QStringLiteral("是否真的要移出该用户？"), false, QStringLiteral("提示")))
        return;
    MoveUser(cdsMaster, cdsSlave, {});
}

// The current user of one list goes to the end of the other, with to's own values given.
void TFrmTraBuyCatalogUser::MoveUser(ClientDataSet* from, ClientDataSet* to,
                                     const QList<std::pair<QString, QString>>& ownValues)
{
    // The new row is filled and posted before the old one is deleted, because the values are read
    // from the current row of the source. RelationFlag is not among the shared fields, as
    // UnassignedSql does not select it. A user with flag '1' who is moved out and back in
    // therefore returns with '0'.
    to->append();
    for (const QString& field : {F::UserId, F::UserCode, F::UserName, F::OrgName})
        to->setValue(field, from->value(field));
    for (const auto& [field, value] : ownValues)
        to->setValue(field, value);
    to->post();
    from->deleteCurrent();
    // Both lists have changed length, so the actions tied to them are brought up to date.
    Actions->refresh();
}

void TFrmTraBuyCatalogUser::ActionUpdateExecute()
{
    if (!AskYesNo(QStringLiteral("是否真的要提交该数据？"), false, QStringLiteral("提示")))
        return;
    RunShowingFailure([this] {
        // With no assigned users the list post would have no rows and so nothing to name the
        // store; SubmitEmpty sends the store's ids instead.
        const bool done = cdsMaster->isEmpty() ? SubmitEmpty() : SubmitAssigned();
        if (done)
            accept();
        else
            ShowInfoBox(kSubmitFailed, QStringLiteral("提示"));
    });
}

// No users left: the store's assignments end with one call.
bool TFrmTraBuyCatalogUser::SubmitEmpty()
{
    BusinessPost post(kTraBuyCatalogClass, QStringLiteral("deleteTraUserBuyCatalog"),
                      {AuditField::LastUser, AuditField::LastUserId});
    // The row carries no user id: the call is about the store as a whole.
    post.addRow({{F::CatalogId, CatalogId}, {F::BuyOrgId, BuyOrgId}});
    if (!post.send().succeeded())
        return false;
    // The opener's set may be absent or closed, and the submit still counts as done. Dropping is
    // enough here, because with an empty assigned list there is no user to take over.
    if (UserDataSet && UserDataSet->active())
        DropMovedOut();
    return true;
}

bool TFrmTraBuyCatalogUser::SubmitAssigned()
{
    // A check box still being edited counts.
    if (cdsMaster->state() == ClientDataSet::State::Edit
        || cdsMaster->state() == ClientDataSet::State::Insert)
        cdsMaster->post();
    BusinessPost post(kTraBuyCatalogClass, QStringLiteral("insertUpdateTraUserBuyCatalog"),
                      {AuditField::LastUser, AuditField::LastUserId});
    {
        // The block ends the guard before the post is sent. The bookmark puts the cursor back, so
        // the user finds the same row current if the submit fails.
        ClientDataSet::ControlsGuard guard(*cdsMaster);
        const ClientDataSet::Bookmark at = cdsMaster->bookmark();
        // Every assigned user is posted, changed or not, and those moved out are not mentioned. If
        // one of three assigned users was moved out, two rows go to the server.
        for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next())
            post.addRow({{F::UserId, cdsMaster->asString(F::UserId)},
                         {F::CatalogId, CatalogId},
                         {F::BuyOrgId, BuyOrgId},
                         {F::RelationFlag, cdsMaster->asString(F::RelationFlag)}});
        cdsMaster->gotoBookmark(at);
    }
    // The opener's rows are touched only after the server has accepted the post.
    if (!post.send().succeeded())
        return false;
    if (UserDataSet && UserDataSet->active()) {
        DropMovedOut();
        TakeAssigned();
    }
    return true;
}

bool TFrmTraBuyCatalogUser::LocateUser(const QString& userId)
{
    // Both keys are needed, since the opener's set can hold the same user under several stores.
    // The values must follow the order of the field names. On a hit the cursor stands on the row,
    // which the callers then edit or delete. They must have checked that UserDataSet is present
    // and active.
    return UserDataSet->locate(F::UserId + QLatin1Char(';') + F::CatalogId, {userId, CatalogId},
                               true);
}

// The opener's rows of the users that are no longer assigned go.
void TFrmTraBuyCatalogUser::DropMovedOut()
{
    // Goes through the whole unassigned list, not just this session's moves; a user without a row
    // for this store is simply not found.
    for (cdsSlave->first(); !cdsSlave->eof(); cdsSlave->next())
        if (LocateUser(cdsSlave->asString(F::UserId)))
            UserDataSet->deleteCurrent();
}

// The opener's rows follow the assigned list: flags updated, new users added.
void TFrmTraBuyCatalogUser::TakeAssigned()
{
    for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next()) {
        const QString userId = cdsMaster->asString(F::UserId);
        if (LocateUser(userId)) {
            // The row already has the user's other values, so only the flag is written.
            UserDataSet->edit();
            UserDataSet->setValue(F::RelationFlag, cdsMaster->value(F::RelationFlag));
            UserDataSet->post();
            continue;
        }
        UserDataSet->append();
        UserDataSet->setValue(F::KeyId, QRandomGenerator::global()->bounded(9000));
        UserDataSet->setValue(F::UserId, userId);
        UserDataSet->setValue(F::RelationFlag, cdsMaster->value(F::RelationFlag));
        UserDataSet->setValue(F::UserCode, cdsMaster->value(F::UserCode));
        UserDataSet->setValue(F::UserName, cdsMaster->value(F::UserName));
        // The store and organisation come from the dialog, because AssignedSql does not select
        // their ids.
        UserDataSet->setValue(F::CatalogId, CatalogId);
        UserDataSet->setValue(F::BuyOrgId, BuyOrgId);
        UserDataSet->post();
    }
}
