#include "admin/users/FrmUniUser.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/SearchTree.h"
#include "admin/common/forms/TreeListPage.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/GroupSql.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/TreeListView.h"
#include "admin/users/FrmUniUserAdd.h"
#include "admin/users/UserFields.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace F = UniUserField;
namespace U = UniUnionField;

namespace {

constexpr const char* kUnionBar = "unions";
constexpr const char* kUserBar = "users";
constexpr int kUserSideWidth = 563;

// Only code "0" has its own text here. ActionDeleteExecute uses the result of show() to decide
// whether the focus goes back to the grid.
const PostAnswers kRemoveAnswers{{QStringLiteral("0"), MessageKind::Error,
                                  QStringLiteral("移出用户失败！"), QStringLiteral("错误")}};

QList<GridColumn> unionColumns()
{
    return {GridColumn::text(QStringLiteral("编码"), U::UnionCode, 110),
            GridColumn::text(QStringLiteral("集团名称"), U::UnionName, 150),
            GridColumn::text(QStringLiteral("所属区域"), U::RegionName, 90),
            GridColumn::text(QStringLiteral("主管机构"), U::MasterOrgName, 120)};
}

QList<GridColumn> userColumns()
{
    // The icon numbers are positions in the shared StateImages list: flag "0" takes picture 4 and
    // flag "1" takes picture 3. Reordering that list changes what this column shows. Data_Module
    // must exist before the window is built.
    const ImageList& pictures = Data_Module->StateImages;
    return {
        GridColumn::text(QStringLiteral("登录名"), F::UserCode),
        GridColumn::text(QStringLiteral("用户名"), F::UserName),
        GridColumn::text(QStringLiteral("机构名称"), F::OrgName),
        GridColumn::text(QStringLiteral("备注"), F::Remark),
        GridColumn::imageCombo(QStringLiteral("启用标志"), F::EnableFlag,
                               {{QStringLiteral("0"), QStringLiteral("禁用"), pictures.icon(4)},
                                {QStringLiteral("1"), QStringLiteral("启用"), pictures.icon(3)}})};
}

} // namespace

TFrmUniUser::TFrmUniUser(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("用户可操作集团设置"));
    buildUi();
    // Runs after buildUi, so the widgets created there already exist when the style is applied.
    ApplyUniformStyle(this);
}

TFrmUniUser::~TFrmUniUser() = default;

// The groups as the group window lists them.
QString TFrmUniUser::UnionSql(const QString& searchText) { return GroupTreeSql(searchText); }

// Lists the memberships of one group that are not marked 'D'. Both joins are inner, so a user
// without a matching BAS_ORG row does not appear. A NULL in LAST_OPERATE also hides the row,
// because NULL <> 'D' is not true in SQL. Disabled users stay in the list and are told apart by
// ENABLE_FLAG. Sorting by ORG_ID keeps the users of one organisation together.
QString TFrmUniUser::UserSql(const QString& unionId)
{
    return QStringLiteral(" SELECT A.USER_ID,         A.UNION_ID,         B.USER_CODE,         "
                          "B.USER_NAME,         B.ENABLE_FLAG,         B.REMARK,         "
                          "C.ORG_NAME    FROM UNI_USER_UNION A, USR_USER B, BAS_ORG C   WHERE "
                          "A.USER_ID = B.USER_ID     AND B.ORG_ID = C.ORG_ID     AND A.UNION_ID= ")
           + QuotedStr(unionId) + QStringLiteral("    AND A.LAST_OPERATE <> 'D' ")
           + QStringLiteral("  ORDER BY B.ORG_ID ");
}

void TFrmUniUser::buildActions()
{
    using W = TFrmUniUser;
    using P = ActionPlace;
    const P menu = P::menu("PopupMenu1");
    Actions = new ActionTable(
        this,
        QList<ActionRow<W>>{{"ActionQuery", QStringLiteral("查询"), &W::ActionQueryExecute},
                            {"ActionNew",
                             QStringLiteral("移入用户"),
                             &W::ActionNewExecute,
                             {P::bar(kUnionBar).named("BtnNewOrg"), menu},
                             cdsUnion},
                            // Off while a removal is on its way, so it cannot be posted twice.
                            {"ActionDelete",
                             QStringLiteral("移出用户"),
                             &W::ActionDeleteExecute,
                             {P::bar(kUnionBar).named("BtnModifyOrg"), menu},
                             cdsUser,
                             [this] { return HasRows(cdsUnion); },
                             {},
                             true},
                            {"ActionClose",
                             QStringLiteral("返回"),
                             &W::close,
                             {P::bar(kUserBar).named("cxButton5").right()}}});
}

void TFrmUniUser::buildUi()
{
    resize(880, 528 + 25);
    cdsUnion = NamedDataSet("cdsUnion", this);
    cdsUser = NamedDataSet("cdsUser", this);
    Search = new SearchTree({U::UnionCode, U::UnionName, U::RegionName}, this);
    buildActions();

    Page = new TreeListPage(
        {.search = Search,
         .actions = Actions,
         .searchCaption = QStringLiteral("集团名称"),
         .queryButton = "BtnQuery",
         .treeRows = cdsUnion,
         .keyField = U::UnionId,
         .parentField = U::ParentId,
         .treeColumns = unionColumns(),
         .treeSql = &TFrmUniUser::UnionSql,
         .treeBars = {kUnionBar},
         .listName = "GridUserView",
         .listRows = cdsUser,
         .listColumns = userColumns(),
         .loadList = [this] { LoadGroupUsers(cdsUnion->asString(U::UnionId).trimmed()); },
         .listMenu = "PopupMenu1",
         .listBar = kUserBar,
         .sideWidths = {880 - kUserSideWidth, kUserSideWidth}});
    contentLayout()->addWidget(SinglePageControl(Page, QStringLiteral("集团管理"), this), 1);
}

void TFrmUniUser::FormShow()
{
    Actions->refresh();
    Search->box()->setFocus();
}

// ---- loading ----------------------------------------------------------------------------

void TFrmUniUser::ActionQueryExecute() { Page->query(); }

void TFrmUniUser::LoadGroupUsers(const QString& unionId)
{
    // Set up before the check for an empty id, so the actions are refreshed on the early return
    // and when the query throws as well. An empty id runs no query and leaves cdsUser as it is.
    const auto finish = qScopeGuard([this] { Actions->refresh(); });
    if (unionId.isEmpty())
        return;
    cdsUser->close();
    // Declared after the scope guard above and therefore destroyed before it: the controls are
    // released first, and only then are the actions refreshed.
    ClientDataSet::ControlsGuard guard(*cdsUser);
    SoapCtrl->SQLQuery(UserSql(unionId), 0, 0, cdsUser, 1);
}

// ---- moving users in and out --------------------------------------------------------------

void TFrmUniUser::ActionNewExecute()
{
    TFrmUniUserAdd dialog(this);
    dialog.UnionId = cdsUnion->asString(U::UnionId).trimmed();
    dialog.UnionName = cdsUnion->asString(U::UnionName).trimmed();
    dialog.UserDataSet = cdsUser;
    // The dialog has appended every user the server accepted; nothing to reload.
    dialog.exec();
    // Columns fitted to an empty list (or to the users before) would cut the new ones short.
    Page->list()->setColumnAutoWidth(true);
    Actions->refresh();
}

void TFrmUniUser::ActionDeleteExecute()
{
    if (!AskYesNo(QStringLiteral("确定将用户“") + cdsUser->asString(F::UserName)
                      + QStringLiteral("”移出“") + cdsUnion->asString(U::UnionName)
                      + QStringLiteral("”吗？"),
                  false, QStringLiteral("提示")))
        return;
    BusinessPost post(kUniUserClass, QStringLiteral("deleteUniUser"),
                      {AuditField::LastUser, AuditField::LastUserId});
    post.addRow(
        {{F::UserId, cdsUser->asString(F::UserId)}, {F::UnionId, cdsUnion->asString(U::UnionId)}});
    const PostResults results = post.send();
    if (results.succeeded()) {
        cdsUser->deleteCurrent(); // the server has ended the membership already
        focusUserGrid();
    } else if (ShowPostAnswer(kRemoveAnswers, results.code())) {
        focusUserGrid();
    }
}

void TFrmUniUser::focusUserGrid() { FocusIfShown(Page->list()); }
