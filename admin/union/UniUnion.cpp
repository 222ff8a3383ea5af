/*
 * Runs a management form with a tree of groups on the left and the members of the focused group on
 * the right. A query fills cdsUnion, and the group under its cursor then decides what is loaded
 * into cdsOrg. Dataset signals drive both the member reload and the enabling of actions, so
 * handlers change the datasets and let the buttons follow. Edits go to the server first, and the
 * local rows are touched once it has answered with success. The flag m_focusHandlerAttached keeps
 * cursor moves during a query from starting member loads of their own.
 */
#include "admin/union/UniUnion.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/TreeListView.h"
#include "admin/union/UniMemberType.h"
#include "admin/union/UniProduct.h"
#include "admin/union/UniRuleConfigure.h"
#include "admin/union/UniUnionEdit.h"
#include "admin/union/UniUnionOrgEdit.h"
#include "admin/union/UniUnionOrgNew.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kUnionId = QStringLiteral("UNION_ID");
const QString kUnionCode = QStringLiteral("UNION_CODE");
const QString kUnionName = QStringLiteral("UNION_NAME");
// Serves both as the stored value of a ticked flag and as the server's success code after a
// deletion, so it can't be changed for one use alone. kNo is paired with it in the same two roles.
const QString kYes = QStringLiteral("1");
const QString kNo = QStringLiteral("0");
// A group code grows by level: 4 characters at the top and 2 more for each level below. With the
// limit of 12 that gives lengths 4, 6, 8, 10 and 12, so five levels at most.
constexpr int kTopCodeLength = 4;
constexpr int kLevelCodeLength = 2;
constexpr int kMaxCodeLength = 12;

// The reverse of the comparison with kYes that OrgModifyExecute uses when it fills its dialog.
QString flagText(bool checked) { return checked ? kYes : kNo; }

// what() returns plain bytes, which are decoded as UTF-8 here so that non-ASCII messages stay
// readable in the message box.
QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

} // namespace

TFrmUniUnion::TFrmUniUnion(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("集团管理"));
    buildUi();
    ApplyUniformStyle(this);
}

TFrmUniUnion::~TFrmUniUnion() = default;

// Builds the group query, with a search condition on code and name when the trimmed text isn't
// empty. The (+) marks are Oracle outer joins: a group without a region or a managing organisation
// still comes back, with those names null. Rows marked 'D' are left out.
QString TFrmUniUnion::UnionSql(const QString& searchText)
{
    QString sql = QStringLiteral(
        " SELECT A.*,    B.FULL_NAME AS REGION_NAME,    C.ORG_NAME AS MASTER_ORGNAME  FROM "
        "UNI_UNION A,       BAS_REGION B,       BAS_ORG C  WHERE A.REGION_ID=B.REGION_ID(+)    "
        "AND A.MASTER_ORGID=C.ORG_ID(+)    AND A.LAST_OPERATE <> 'D' ");
    const QString text = searchText.trimmed();
    if (!text.isEmpty())
        sql += QStringLiteral(" AND ")
               + BuildFuzzyCondition(QStringLiteral("A.UNION_CODE, A.UNION_NAME, "), text);
    // Sorting by code puts a parent ahead of its descendants, because a child's code starts with
    // the parent's: "0001" comes before "000101", and that before "0002".
    return sql + QStringLiteral("ORDER BY A.Union_CODE");
}

// Lists the members of one group. The buyer, saler, sender and admin flags and the remark come
// from the member type (C), not from the membership row (A), so two members of the same type show
// the same flags. UNION_ID is selected too because OrgDeleteExecute reads it back from the row.
QString TFrmUniUnion::MemberSql(const QString& unionId)
{
    return QStringLiteral(
               " SELECT A.UNION_ID,C.ORG_TYPE_ID,C.ORG_TYPE_NAME,C.BUYER_FLAG, C.SALER_FLAG, "
               "C.SENDER_FLAG, C.ADMIN_FLAG, C.REMARK,  B.ORG_ID, B.ORG_CODE, B.ORG_NAME  FROM "
               "Uni_ORG A, BAS_ORG B, UNI_ORG_TYPE C  WHERE A.ORG_ID=B.ORG_ID   AND "
               "A.LAST_OPERATE <> 'D'   AND A.ORG_TYPE_ID = C.ORG_TYPE_ID    AND A.UNION_ID= ")
           + QuotedStr(unionId);
}

// Must run before buildUnionSide and buildMemberSide, which put these actions into menus and
// buttons. Sharing one action between a menu entry and a button means that enabling or disabling
// it changes both at once.
void TFrmUniUnion::buildActions()
{
    ActionQuery = NamedAction("ActionQuery", QStringLiteral("查询"), this);
    UniNew = NamedAction("UniNew", QStringLiteral("新增集团"), this);
    UniChildNew = NamedAction("UniChildNew", QStringLiteral("新增子集团"), this);
    UniModify = NamedAction("UniModify", QStringLiteral("修改集团"), this);
    UniDelete = NamedAction("UniDelete", QStringLiteral("删除集团"), this);
    ActUniProduct = NamedAction("ActUniProduct", QStringLiteral("产品维护"), this);
    ActMemberType = NamedAction("ActMemberType", QStringLiteral("成员类型设置"), this);
    ActRuleConfigure = NamedAction("ActRuleConfigure", QStringLiteral("规则设置"), this);
    OrgNew = NamedAction("OrgNew", QStringLiteral("新增成员"), this);
    OrgModify = NamedAction("OrgModify", QStringLiteral("修改成员"), this);
    OrgDelete = NamedAction("OrgDelete", QStringLiteral("删除成员"), this);
    ActionClose = NamedAction("ActionClose", QStringLiteral("返回"), this);
}

void TFrmUniUnion::buildUi()
{
    resize(880, 528 + 25);
    // The datasets are created before the two sides are built, since the tree and the grid bind to
    // them during construction.
    cdsUnion = new ClientDataSet(this);
    cdsUnion->setObjectName(QStringLiteral("cdsUnion"));
    cdsOrg = new ClientDataSet(this);
    cdsOrg->setObjectName(QStringLiteral("cdsOrg"));
    buildActions();

    auto* page = new QWidget;
    edInfo = new QLineEdit(page);
    edInfo->setObjectName(QStringLiteral("edInfo"));
    edInfo->setMaxLength(150);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 4, 6, 4);
    top->addWidget(new QLabel(QStringLiteral("集团名称"), page));
    top->addWidget(edInfo, 1);
    top->addStretch(1);
    top->addWidget(ActionButton(ActionQuery, page));

    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(buildUnionSide());
    splitter->addWidget(buildMemberSide());
    // Extra width goes to the group tree when the window grows, as the member side keeps the
    // default stretch of 0. The starting widths are 880 - 563 = 317 for the tree and 563 for the
    // members.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({880 - 563, 563});

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(page, QStringLiteral("集团管理"));
    PageControl->tabBar()->hide();
    contentLayout()->addWidget(PageControl, 1);
    // Comes last because it connects to the datasets, actions, menus and views made above, and all
    // of those pointers have to be set by then.
    connectHandlers();
}

QWidget* TFrmUniUnion::buildUnionSide()
{
    auto* side = new QWidget;
    TreeGrid = new TreeListView(side);
    TreeGrid->setObjectName(QStringLiteral("TreeGrid"));
    TreeGrid->setReadOnly(true);
    // The tree is built from flat rows: UNION_ID identifies a row and PARENT_ID names the row it
    // hangs under. Column names must match those returned by UnionSql, including the aliases
    // REGION_NAME and MASTER_ORGNAME.
    TreeGrid->setDataSet(
        cdsUnion, kUnionId, QStringLiteral("PARENT_ID"), QStringLiteral("-1"),
        {GridColumn::text(QStringLiteral("编码"), kUnionCode, 130).setFocusable(false),
         GridColumn::text(QStringLiteral("集团名称"), kUnionName, 150),
         GridColumn::text(QStringLiteral("所属区域"), QStringLiteral("REGION_NAME"), 80),
         GridColumn::text(QStringLiteral("主管机构"), QStringLiteral("MASTER_ORGNAME"), 120)
             .setFocusable(false)});
    TreeGrid->setRowHeight(20);
    TreeGrid->setHeaderHeight(22);
    TreeGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Routes the tree's key presses through eventFilter, which picks out F3 for the search.
    TreeGrid->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(UniNew);
    PopupMenu1->addAction(UniChildNew);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(UniModify);
    PopupMenu1->addAction(UniDelete);
    // The rule dialog has no visible button; the tree's menu is where it is offered.
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ActRuleConfigure);

    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(ActionButton(UniNew, side), 0, 0);
    buttons->addWidget(ActionButton(UniChildNew, side), 0, 1);
    buttons->addWidget(ActionButton(UniModify, side), 0, 2);
    buttons->addWidget(ActionButton(UniDelete, side), 0, 3);
    buttons->addWidget(ActionButton(ActUniProduct, side), 1, 0);
    buttons->addWidget(ActionButton(ActMemberType, side), 1, 1);
    BtnRuleConfigure = ActionButton(ActRuleConfigure, side);
    BtnRuleConfigure->setVisible(false);
    buttons->addWidget(BtnRuleConfigure, 1, 2);

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TreeGrid, 1);
    layout->addLayout(buttons);
    return side;
}

QWidget* TFrmUniUnion::buildMemberSide()
{
    auto* side = new QWidget;
    GridOrgView = new DataGridView(side);
    GridOrgView->setObjectName(QStringLiteral("GridOrgView"));
    GridOrgView->setReadOnly(true);
    GridOrgView->setCellHints(true);
    // The flag columns are drawn as check boxes. ORG_CODE is bound but hidden; OrgModifyExecute
    // reads it from the dataset, so the column's visibility doesn't matter there.
    GridOrgView->setDataSet(
        cdsOrg,
        {GridColumn::text(QStringLiteral("机构编码"), QStringLiteral("ORG_CODE")).setVisible(false),
         GridColumn::text(QStringLiteral("机构名称"), QStringLiteral("ORG_NAME")),
         GridColumn::text(QStringLiteral("成员类型名称"), QStringLiteral("ORG_TYPE_NAME")),
         GridColumn::checkBox(QStringLiteral("买方"), QStringLiteral("BUYER_FLAG")),
         GridColumn::checkBox(QStringLiteral("卖方"), QStringLiteral("SALER_FLAG")),
         GridColumn::checkBox(QStringLiteral("配送"), QStringLiteral("SENDER_FLAG")),
         GridColumn::checkBox(QStringLiteral("管理"), QStringLiteral("ADMIN_FLAG")),
         GridColumn::text(QStringLiteral("备注"), QStringLiteral("REMARK"))});
    GridOrgView->setRowHeight(20);
    GridOrgView->setHeaderHeight(22);
    GridOrgView->setColumnAutoWidth(true);
    GridOrgView->setContextMenuPolicy(Qt::CustomContextMenu);
    side->setMinimumWidth(300);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(OrgNew);
    PopupMenu2->addAction(OrgModify);
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(OrgDelete);

    QList<QWidget*> left;
    for (QAction* action : {OrgNew, OrgModify, OrgDelete})
        left << ActionButton(action, side);
    QHBoxLayout* buttons = ButtonBar(left, {ActionButton(ActionClose, side)}, QMargins(4, 4, 4, 4));

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(GridOrgView, 1);
    layout->addLayout(buttons);
    return side;
}

// Wires actions and dataset signals to their handlers. Handlers that talk to the server or open
// dialogs are wrapped in Guarded, while the plain action updates are connected directly.
void TFrmUniUnion::connectHandlers()
{
    connect(ActionQuery, &QAction::triggered, this, Guarded([this] { ActionQueryExecute(); }));
    // Return in the search box takes the same route as the query button, and does nothing while
    // ActionQuery is disabled by a running query.
    connect(edInfo, &QLineEdit::returnPressed, this, [this] {
        if (ActionQuery->isEnabled())
            ActionQuery->trigger();
    });
    const QList<QPair<QAction*, void (TFrmUniUnion::*)()>> handlers{
        {UniNew, &TFrmUniUnion::UniNewExecute},
        {UniChildNew, &TFrmUniUnion::UniChildNewExecute},
        {UniModify, &TFrmUniUnion::UniModifyExecute},
        {UniDelete, &TFrmUniUnion::UniDeleteExecute},
        {OrgNew, &TFrmUniUnion::OrgNewExecute},
        {OrgModify, &TFrmUniUnion::OrgModifyExecute},
        {OrgDelete, &TFrmUniUnion::OrgDeleteExecute},
        {ActUniProduct, &TFrmUniUnion::ActUniProductExecute},
        {ActMemberType, &TFrmUniUnion::ActMemberTypeExecute},
        {ActRuleConfigure, &TFrmUniUnion::ActRuleConfigureExecute}};
    // The init capture handler = handler makes an ordinary copy, because C++17 doesn't allow a
    // lambda to capture a structured binding by name. The copy also outlives the loop, which the
    // stored connection needs.
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
                Guarded([this, handler = handler] { (this->*handler)(); }));
    connect(ActionClose, &QAction::triggered, this, &QWidget::close);

    // Actions first, then the focus-change handler, as the tree raises them.
    for (auto signal : {&ClientDataSet::dataReset, &ClientDataSet::structureChanged})
        connect(cdsUnion, signal, this, &TFrmUniUnion::UpdateUnionActions);
    connect(cdsUnion, &ClientDataSet::rowsInserted, this, &TFrmUniUnion::UpdateUnionActions);
    connect(cdsUnion, &ClientDataSet::rowsRemoved, this, &TFrmUniUnion::UpdateUnionActions);
    connect(cdsUnion, &ClientDataSet::rowChanged, this, &TFrmUniUnion::UpdateUnionActions);
    // Qt calls slots in the order they were connected, so the actions are updated before the
    // members are loaded. If loading then throws, the group actions already match the new cursor
    // position.
    connect(cdsUnion, &ClientDataSet::currentChanged, this, &TFrmUniUnion::UpdateUnionActions);
    connect(cdsUnion, &ClientDataSet::currentChanged, this,
            Guarded([this] { TreeGridFocusedNodeChanged(); }));
    for (auto signal : {&ClientDataSet::dataReset, &ClientDataSet::structureChanged})
        connect(cdsOrg, signal, this, &TFrmUniUnion::UpdateOrgActions);
    // Unlike cdsUnion, neither rowChanged nor currentChanged is connected here: the member actions
    // depend only on whether any row exists, not on which row is current or what it holds.
    connect(cdsOrg, &ClientDataSet::rowsInserted, this, &TFrmUniUnion::UpdateOrgActions);
    connect(cdsOrg, &ClientDataSet::rowsRemoved, this, &TFrmUniUnion::UpdateOrgActions);

    // For a scrolling view the requested position is given in viewport coordinates, so it is
    // mapped through the viewport. Mapping it through the view itself would shift the menu by the
    // height of the header.
    connect(TreeGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(TreeGrid->viewport()->mapToGlobal(at)); });
    connect(GridOrgView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu2->popup(GridOrgView->viewport()->mapToGlobal(at));
    });
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They are skipped so that FormShow doesn't pull the focus back to the search box each
// time.
void TFrmUniUnion::showEvent(QShowEvent* event)
{
    TFrmBaseForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Sets the actions by hand, since no dataset signal need have fired yet. Before the first query
// the datasets are closed, so everything that needs a row is switched off and adding a top-level
// group stays possible.
void TFrmUniUnion::FormShow()
{
    UpdateUnionActions();
    UpdateOrgActions();
    edInfo->setFocus();
}

// F3 on the tree looks for the next match of the text in edInfo, the same box the query uses.
// Returning true consumes the key; other events go on to the base form.
bool TFrmUniUnion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        RunGuarded([this] { FindNextNode(edInfo->text().trimmed()); });
        return true;
    }
    return TFrmBaseForm::eventFilter(watched, event);
}

// ---- loading ----------------------------------------------------------------------------

void TFrmUniUnion::ActionQueryExecute()
{
    // Reloads the groups and then the members of the current one. ActionQuery stays disabled for
    // the duration, which also blocks a second start through Return.
    ActionQuery->setEnabled(false);
    // Filling cdsUnion can move its cursor, and each move would otherwise fetch members through
    // TreeGridFocusedNodeChanged. With the handler off, the members are loaded once, explicitly,
    // after the groups have arrived.
    m_focusHandlerAttached = false;
    const auto finish = [this] {
        ActionQuery->setEnabled(true);
        m_focusHandlerAttached = true;
    };
    try {
        // The guard lives as long as the try block, so on success and on failure alike it is
        // released before finish() lets the focus handler react again.
        ClientDataSet::ControlsGuard guard(*cdsUnion);
        cdsUnion->close();
        SoapCtrl->SQLQuery(UnionSql(edInfo->text()), 0, 0, cdsUnion, 1);
        if (!cdsUnion->isEmpty())
            LoadMembers(cdsUnion->asString(kUnionId));
        else if (cdsOrg->active())
            cdsOrg->emptyDataSet(); // no group, so no members to show or act on
    } catch (...) {
        // The failure path restores the same state as the normal one before rethrowing to the
        // Guarded wrapper. Without it the query action would stay disabled and the members would
        // stop following the tree.
        finish();
        FocusAfterQuery();
        throw;
    }
    finish();
    // Runs after finish(), so a cursor change made in there is handled like one made by the user.
    FocusAfterQuery();
}

// Puts the focus where work is likely to continue: on the search box if there is no group to show,
// otherwise on the tree with its first row current.
void TFrmUniUnion::FocusAfterQuery()
{
    if (!cdsUnion->active() || cdsUnion->isEmpty()) {
        edInfo->setFocus();
        return;
    }
    // In Qt tree models the children belong to column 0, so an index in another column would
    // normally report no rows and the node would never expand.
    const QModelIndex focused = TreeGrid->currentIndex().siblingAtColumn(0);
    if (focused.isValid() && TreeGrid->model()->rowCount(focused) > 0)
        TreeGrid->expand(focused);
    cdsUnion->first();
    // Called directly so that the buttons are right even if first() leaves the cursor where it was
    // and no currentChanged is raised.
    UpdateUnionActions();
    TreeGrid->setFocus();
}

// Replaces the contents of cdsOrg with the members of the given group. An empty id returns early
// and leaves the present members alone. The old rows are closed before the query starts, so if it
// fails they aren't left standing beside a different group.
void TFrmUniUnion::LoadMembers(const QString& unionId)
{
    if (unionId.isEmpty())
        return;
    cdsOrg->close();
    ClientDataSet::ControlsGuard guard(*cdsOrg);
    SoapCtrl->SQLQuery(MemberSql(unionId), 0, 0, cdsOrg, 1);
}

// Follows the tree's cursor by loading that group's members. It does nothing while
// ActionQueryExecute is working or when there is no group to follow.
void TFrmUniUnion::TreeGridFocusedNodeChanged()
{
    if (!m_focusHandlerAttached || !cdsUnion->active() || cdsUnion->isEmpty())
        return;
    LoadMembers(cdsUnion->asString(kUnionId));
    UniDelete->setEnabled(!FocusedNodeHasChildren());
}

// Tells whether the current group has children among the loaded rows. It starts from the dataset
// cursor, not from the view's selection: recNo() counts from 1 and model rows from 0, so record 1
// becomes row 0. Children that the search text filtered out aren't seen, which is one reason the
// server's own answer still matters on deletion.
bool TFrmUniUnion::FocusedNodeHasChildren() const
{
    if (!cdsUnion->active() || cdsUnion->isEmpty())
        return false;
    const QModelIndex node = TreeGrid->treeModel()->indexForRow(cdsUnion->recNo() - 1);
    return node.isValid() && TreeGrid->treeModel()->rowCount(node) > 0;
}

// Recomputes the group actions from the state of cdsUnion. It can be called at any time and as
// often as needed, because it keeps no state of its own.
void TFrmUniUnion::UpdateUnionActions()
{
    const bool hasRows = cdsUnion->active() && !cdsUnion->isEmpty();
    // OrgNew is listed here and not in UpdateOrgActions: adding a member needs a group but no
    // existing member, otherwise the first member could never be entered.
    for (QAction* action :
         {UniChildNew, UniModify, OrgNew, ActRuleConfigure, ActUniProduct, ActMemberType})
        action->setEnabled(hasRows);
    // A group with children cannot be deleted from here, whatever moved the cursor.
    UniDelete->setEnabled(hasRows && !FocusedNodeHasChildren());
    UniNew->setEnabled(true);
}

void TFrmUniUnion::UpdateOrgActions()
{
    const bool hasRows = cdsOrg->active() && !cdsOrg->isEmpty();
    OrgModify->setEnabled(hasRows);
    OrgDelete->setEnabled(hasRows);
}

// ---- find next (F3) -----------------------------------------------------------------------

void TFrmUniUnion::FindNextNode(const QString& searchText)
{
    // The managing organisation is shown in the tree but isn't among the searched columns, so text
    // found only there gives no match.
    const QStringList fields{kUnionCode, kUnionName, QStringLiteral("REGION_NAME")};
    // A hit needs no message because the result is visible in the tree; the box appears once the
    // search reports that it has finished.
    if (TreeGrid->findNextNode(searchText, fields) == TreeListView::FindResult::Finished)
        ShowInfoBox(QStringLiteral("搜索 \"") + searchText + QStringLiteral("\" 完毕！"),
                    QStringLiteral("提示"));
}

// ---- groups -------------------------------------------------------------------------------

void TFrmUniUnion::UniNewExecute()
{
    // The empty parent code is what makes the dialog treat the group as top level, with a 4-digit
    // code. The result of exec() isn't needed, since the dialog appends the new row to DataSet
    // itself after a successful save.
    TFrmUniUnionEdit dialog(this);
    dialog.EditMode = QStringLiteral("Insert");
    dialog.DataSet = cdsUnion;
    dialog.setParentCode(QString());
    dialog.setParentName(QString());
    dialog.exec();
}

// Adds a group below the current one. The parent's id, code and name are handed over before
// exec(), because the dialog derives the code length and the suggested number from them.
void TFrmUniUnion::UniChildNewExecute()
{
    if (!cdsUnion->active() || cdsUnion->isEmpty())
        return;
    const QModelIndex focused = TreeGrid->currentIndex();
    if (focused.isValid())
        TreeGrid->expand(focused.siblingAtColumn(0));
    // A 12-character code has used up the space: a child would need 14. A 10-character parent
    // still passes and gets a 12-character child.
    if (cdsUnion->asString(kUnionCode).length() == kMaxCodeLength) {
        ShowInfoBox(QStringLiteral("不能添加下级！"), QStringLiteral("提示"));
        return;
    }
    TFrmUniUnionEdit dialog(this);
    dialog.EditMode = QStringLiteral("Insert");
    dialog.DataSet = cdsUnion;
    dialog.ParentId = cdsUnion->asString(kUnionId);
    dialog.setParentCode(cdsUnion->asString(kUnionCode));
    dialog.setParentName(cdsUnion->asString(kUnionName));
    dialog.exec();
}

// Edits the current group. No DataSet is given to the dialog here, as it appends rows only when
// inserting; this method copies the values back into the current row instead.
void TFrmUniUnion::UniModifyExecute()
{
    if (!cdsUnion->active() || cdsUnion->isEmpty())
        return;
    TFrmUniUnionEdit dialog(this);
    dialog.EditMode = QStringLiteral("Modify");
    dialog.UnionId = cdsUnion->asString(kUnionId);
    dialog.ParentId = cdsUnion->asString(QStringLiteral("PARENT_ID"));

    const QString code = cdsUnion->asString(kUnionCode);
    // Splits the stored code into the parent's part and the group's own part. For "000102" the
    // dialog gets parent "0001" and own code "02"; "0001" has 4 characters, so it counts as top
    // level and is passed whole.
    if (code.length() > kTopCodeLength) {
        const QString parentCode = code.left(code.length() - kLevelCodeLength);
        dialog.setUnionCode(code.right(kLevelCodeLength));
        dialog.setParentCode(parentCode);
        // Looked up without moving the cursor, so the members are not reloaded.
        QString parentName;
        const int codeField = cdsUnion->fieldIndex(kUnionCode);
        const int nameField = cdsUnion->fieldIndex(kUnionName);
        // The parent may be missing from the loaded rows, for example when the search text matched
        // only the child. The name then stays empty, while the parent code, which decides the
        // level, is still set.
        for (int row = 0; row < cdsUnion->recordCount(); ++row) {
            if (cdsUnion->valueAt(row, codeField).toString() == parentCode) {
                parentName = cdsUnion->valueAt(row, nameField).toString();
                break;
            }
        }
        dialog.setParentName(parentName);
    } else {
        dialog.setUnionCode(code);
        dialog.setParentCode(QString());
        dialog.setParentName(QString());
    }
    dialog.setUnionName(cdsUnion->asString(kUnionName));
    dialog.setUnionType(cdsUnion->asString(QStringLiteral("UNION_TYPE")));
    dialog.RegionId = cdsUnion->asString(QStringLiteral("REGION_ID"));
    dialog.setRegionName(cdsUnion->asString(QStringLiteral("REGION_NAME")));
    dialog.MasterOrgId = cdsUnion->asString(QStringLiteral("MASTER_ORGID"));
    dialog.setMasterOrgName(cdsUnion->asString(QStringLiteral("MASTER_ORGNAME")));
    dialog.setRemark(cdsUnion->asString(QStringLiteral("REMARK")));
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The dialog is accepted only after the server has reported success, so this just brings the
    // loaded row into line. The code is joined again from its two parts, "0001" and "02" giving
    // "000102", and the joined names are set along with their ids so the tree shows them without a
    // new query.
    cdsUnion->edit();
    cdsUnion->setValue(kUnionCode, dialog.parentCode().trimmed() + dialog.unionCode().trimmed());
    cdsUnion->setValue(kUnionName, dialog.unionName());
    cdsUnion->setValue(QStringLiteral("UNION_TYPE"), dialog.unionType().trimmed());
    cdsUnion->setValue(QStringLiteral("REGION_ID"), dialog.RegionId);
    cdsUnion->setValue(QStringLiteral("MASTER_ORGID"), dialog.MasterOrgId);
    cdsUnion->setValue(QStringLiteral("REGION_NAME"), dialog.regionName().trimmed());
    cdsUnion->setValue(QStringLiteral("MASTER_ORGNAME"), dialog.masterOrgName().trimmed());
    cdsUnion->setValue(QStringLiteral("REMARK"), dialog.remark());
    cdsUnion->post();
}

// Posts one parameter row and returns row 0's code; a failing post is shown, not raised.
QString TFrmUniUnion::PostDeletion(const QString& className, const QString& method,
                                   const QList<QPair<QString, QString>>& params, bool* failed)
{
    *failed = false;
    try {
        // SendList belongs to SoapCtrl and is shared with other posts, so it is cleared first to
        // drop their parameters. NewParams opens the row, AddParam fills it and PostParams
        // completes it before it is sent.
        TSoapParamsList* send = SoapCtrl->SendList;
        send->Clear();
        send->NewParams();
        for (const auto& [name, value] : params)
            send->AddParam(name, value);
        send->PostParams();
        SoapCtrl->PostDataList(className, method, send, SoapCtrl->ResultList);
        // Has to be read straight after the post, because ResultList is shared in the same way and
        // another call would replace it.
        return SoapCtrl->GetResultCode(0);
    } catch (const std::exception& error) {
        *failed = true;
        ShowInfoBox(errorText(error), QStringLiteral("提示"));
    }
    // Reached only after a failure. The empty code matches none of the callers' cases, and the
    // flag tells them that the user has already seen a message.
    return {};
}

// Deletes the current group on the server and then in the tree. The action is normally disabled
// for a group with loaded children, but the server checks too and has its own code for that.
void TFrmUniUnion::UniDeleteExecute()
{
    if (!cdsUnion->active() || cdsUnion->isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("是否真的要删除该数据？"), false, QStringLiteral("提示")))
        return;
    bool failed = false;
    const QString code = PostDeletion(QStringLiteral("com.business.admin.UniUnion"),
                                      QStringLiteral("delete_UniUnion"),
                                      {{kUnionId, cdsUnion->asString(kUnionId)},
                                       {QStringLiteral("LAST_USER"), RunParam.UserName},
                                       {QStringLiteral("LOG_USER_ID"), RunParam.UserId},
                                       {QStringLiteral("LOG_USER_NAME"), RunParam.UserName}},
                                      &failed);
    if (failed)
        return;
    // "-2" means the group still has members, "-1" that it has subgroups, "0" that the deletion
    // failed and "1" that it worked. The row leaves the dataset only for "1", and its removal
    // refreshes the actions through rowsRemoved.
    if (code == QStringLiteral("-2"))
        ShowWarningBox(QStringLiteral("该集团存在成员,不能删除！"), QStringLiteral("警告"));
    else if (code == QStringLiteral("-1"))
        ShowWarningBox(QStringLiteral("存在下级不能删除数据！"), QStringLiteral("警告"));
    else if (code == kNo)
        ShowErrorBox(QStringLiteral("数据删除失败！"), QStringLiteral("错误"));
    else if (code == kYes)
        cdsUnion->deleteCurrent();
}

// ---- members ------------------------------------------------------------------------------

void TFrmUniUnion::OrgNewExecute()
{
    if (!cdsUnion->active() || cdsUnion->isEmpty())
        return;
    // Copied before the dialog opens, so the reload afterwards is for the same group the member
    // was added to.
    const QString unionId = cdsUnion->asString(kUnionId);
    TFrmUniUnionOrgNew dialog(this);
    dialog.UnionId = unionId;
    if (dialog.exec() == QDialog::Accepted)
        LoadMembers(unionId);
}

void TFrmUniUnion::OrgModifyExecute()
{
    // Both datasets are needed: the member row supplies the values, and the group row supplies the
    // id that goes with them.
    if (!cdsOrg->active() || cdsOrg->isEmpty() || !cdsUnion->active() || cdsUnion->isEmpty())
        return;
    TFrmUniUnionOrgEdit dialog(this);
    dialog.UnionId = cdsUnion->asString(kUnionId);
    dialog.OrgId = cdsOrg->asString(QStringLiteral("ORG_ID"));
    dialog.OrgCode = cdsOrg->asString(QStringLiteral("ORG_CODE"));
    dialog.setOrgTypeId(cdsOrg->asString(QStringLiteral("ORG_TYPE_ID")));
    dialog.setOrgName(cdsOrg->asString(QStringLiteral("ORG_NAME")));
    // Only "1" counts as ticked; "0", an empty value or anything else shows as unticked, and
    // flagText later writes it back as "0".
    dialog.setBuyer(cdsOrg->asString(QStringLiteral("BUYER_FLAG")) == kYes);
    dialog.setSaler(cdsOrg->asString(QStringLiteral("SALER_FLAG")) == kYes);
    dialog.setSender(cdsOrg->asString(QStringLiteral("SENDER_FLAG")) == kYes);
    dialog.setAdmin(cdsOrg->asString(QStringLiteral("ADMIN_FLAG")) == kYes);
    dialog.setRemark(cdsOrg->asString(QStringLiteral("REMARK")));
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The row is updated from the dialog rather than queried again, so columns that MemberSql
    // takes from joined tables, such as ORG_TYPE_NAME and the flags, have to be set here as well.
    cdsOrg->edit();
    cdsOrg->setValue(QStringLiteral("ORG_ID"), dialog.OrgId);
    cdsOrg->setValue(QStringLiteral("ORG_CODE"), dialog.OrgCode);
    cdsOrg->setValue(QStringLiteral("ORG_NAME"), dialog.orgName().trimmed());
    cdsOrg->setValue(QStringLiteral("ORG_TYPE_ID"), dialog.orgTypeId());
    cdsOrg->setValue(QStringLiteral("ORG_TYPE_NAME"), dialog.orgTypeName());
    cdsOrg->setValue(QStringLiteral("BUYER_FLAG"), flagText(dialog.buyer()));
    cdsOrg->setValue(QStringLiteral("SALER_FLAG"), flagText(dialog.saler()));
    cdsOrg->setValue(QStringLiteral("SENDER_FLAG"), flagText(dialog.sender()));
    cdsOrg->setValue(QStringLiteral("ADMIN_FLAG"), flagText(dialog.admin()));
    cdsOrg->setValue(QStringLiteral("REMARK"), dialog.remark().trimmed());
    cdsOrg->post();
}

void TFrmUniUnion::OrgDeleteExecute()
{
    if (!cdsOrg->active() || cdsOrg->isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("是否真的要删除该数据？"), false, QStringLiteral("提示")))
        return;
    bool failed = false;
    // A member is identified by group and organisation together. Both ids are read from the member
    // row itself, so they fit each other whatever the tree's cursor is doing.
    const QString code = PostDeletion(
        QStringLiteral("com.business.admin.UniUnionOrg"), QStringLiteral("delete_UniOrg"),
        {{kUnionId, cdsOrg->asString(kUnionId)},
         {QStringLiteral("ORG_ID"), cdsOrg->asString(QStringLiteral("ORG_ID"))},
         {QStringLiteral("LOG_USER_ID"), RunParam.UserId},
         {QStringLiteral("LOG_USER_NAME"), RunParam.UserName}},
        &failed);
    if (failed)
        return;
    // There are no special refusal codes here as there are for groups: "0" shows an error, "1"
    // removes the row, and any other code leaves the grid as it is.
    if (code == kNo)
        ShowErrorBox(QStringLiteral("数据删除失败！"), QStringLiteral("错误"));
    else if (code == kYes)
        cdsOrg->deleteCurrent();
}

// ---- other dialogs ------------------------------------------------------------------------

void TFrmUniUnion::ActUniProductExecute()
{
    if (!cdsUnion->active() || cdsUnion->isEmpty())
        return;
    TFrmUniProduct dialog(this);
    // The group's id is set before the dialog is shown and is the only thing passed on. Nothing is
    // read back afterwards, so the tree and the member grid keep their loaded rows.
    dialog.UnionId = cdsUnion->asString(kUnionId);
    dialog.ShowModal();
}

void TFrmUniUnion::ActMemberTypeExecute()
{
    if (!cdsUnion->active() || cdsUnion->isEmpty())
        return;
    TfrmUniMemberType dialog(this);
    dialog.UnionId = cdsUnion->asString(kUnionId);
    dialog.exec();
}

void TFrmUniUnion::ActRuleConfigureExecute()
{
    if (!cdsUnion->active() || cdsUnion->isEmpty())
        return;
    TFrmUniRuleConfigure dialog(this);
    dialog.UnionId = cdsUnion->asString(kUnionId);
    dialog.exec();
}
