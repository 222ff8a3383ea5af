#include "admin/union/FrmUniUnion.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordForm.h"
#include "admin/common/forms/SearchTree.h"
#include "admin/common/forms/TreeCodeBox.h"
#include "admin/common/forms/TreeListPage.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/GroupSql.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/TreeListView.h"
#include "admin/union/FrmUniMemberType.h"
#include "admin/union/FrmUniProduct.h"
#include "admin/union/FrmUniRuleConfigure.h"
#include "admin/union/FrmUniUnionEdit.h"
#include "admin/union/FrmUniUnionOrgEdit.h"
#include "admin/union/FrmUniUnionOrgNew.h"
#include "admin/union/UnionFields.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace U = UniUnionField;
namespace M = UniOrgField;

namespace {

constexpr const char* kGroupBar = "groups";
constexpr const char* kToolBar = "tools";
constexpr const char* kMemberBar = "members";
const QString kNoMemberTypesText =
    QStringLiteral("该集团还没有成员类型：请先点击“成员类型设置”添加成员类型，再点击“新增成员”。");
const QString kDeleteQuestion = QStringLiteral("是否真的要删除该数据？");

const PostAnswers kUnionDeleteAnswers{
    {QStringLiteral("-2"), MessageKind::Warning, QStringLiteral("该集团存在成员,不能删除！")},
    {QStringLiteral("-1"), MessageKind::Warning, QStringLiteral("存在下级不能删除数据！")},
    {QStringLiteral("0"), MessageKind::Error, QStringLiteral("数据删除失败！")}};
const PostAnswers kMemberDeleteAnswers{
    {QStringLiteral("0"), MessageKind::Error, QStringLiteral("数据删除失败！")}};

QList<GridColumn> unionColumns()
{
    return {
        GridColumn::text(QStringLiteral("编码"), U::UnionCode, 130).setFocusable(false),
        GridColumn::text(QStringLiteral("集团名称"), U::UnionName, 150),
        GridColumn::text(QStringLiteral("所属区域"), U::RegionName, 80),
        GridColumn::text(QStringLiteral("主管机构"), U::MasterOrgName, 120).setFocusable(false)};
}

QList<GridColumn> memberColumns()
{
    return {GridColumn::text(QStringLiteral("机构编码"), M::OrgCode).setVisible(false),
            GridColumn::text(QStringLiteral("机构名称"), M::OrgName),
            GridColumn::text(QStringLiteral("成员类型名称"), M::OrgTypeName),
            GridColumn::checkBox(QStringLiteral("买方"), M::BuyerFlag),
            GridColumn::checkBox(QStringLiteral("卖方"), M::SalerFlag),
            GridColumn::checkBox(QStringLiteral("配送"), M::SenderFlag),
            GridColumn::checkBox(QStringLiteral("管理"), M::AdminFlag),
            GridColumn::text(QStringLiteral("备注"), M::Remark)};
}

} // namespace

TFrmUniUnion::TFrmUniUnion(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("集团管理"));
    buildUi();
    ApplyUniformStyle(this);
}

TFrmUniUnion::~TFrmUniUnion() = default;

QString TFrmUniUnion::UnionSql(const QString& searchText) { return GroupTreeSql(searchText); }

// Builds the member query for one group. These are inner joins, so a membership appears only if
// both its organisation and its member type exist. UNION_ID is selected as well because
// OrgDeleteExecute reads it from the member row.
QString TFrmUniUnion::MemberSql(const QString& unionId)
{
    return QStringLiteral(
               " SELECT A.UNION_ID,C.ORG_TYPE_ID,C.ORG_TYPE_NAME,C.BUYER_FLAG, C.SALER_FLAG, "
               "C.SENDER_FLAG, C.ADMIN_FLAG, C.REMARK,  B.ORG_ID, B.ORG_CODE, B.ORG_NAME  FROM "
               "Uni_ORG A, BAS_ORG B, UNI_ORG_TYPE C  WHERE A.ORG_ID=B.ORG_ID   AND "
               "A.LAST_OPERATE <> 'D'   AND A.ORG_TYPE_ID = C.ORG_TYPE_ID    AND A.UNION_ID= ")
           + QuotedStr(unionId);
}

void TFrmUniUnion::buildActions()
{
    using F = TFrmUniUnion;
    using P = ActionPlace;
    const P groups = P::bar(kGroupBar);
    const P tools = P::bar(kToolBar);
    const P treeMenu = P::menu("PopupMenu1");
    const P members = P::bar(kMemberBar);
    const P memberMenu = P::menu("PopupMenu2");
    Actions = new ActionTable(
        this, QList<ActionRow<F>>{
                  {"ActionQuery", QStringLiteral("查询"), &F::ActionQueryExecute},
                  {"UniNew", QStringLiteral("新增集团"), &F::UniNewExecute, {groups, treeMenu}},
                  {"UniChildNew",
                   QStringLiteral("新增子集团"),
                   &F::UniChildNewExecute,
                   {groups, treeMenu},
                   cdsUnion},
                  {"UniModify",
                   QStringLiteral("修改集团"),
                   &F::UniModifyExecute,
                   {groups, treeMenu.afterSeparator()},
                   cdsUnion},
                  // A group with children cannot be deleted from here, whatever moved the cursor.
                  {"UniDelete",
                   QStringLiteral("删除集团"),
                   &F::UniDeleteExecute,
                   {groups, treeMenu},
                   cdsUnion,
                   [this] { return !Search->focusedNodeHasChildren(); }},
                  {"ActUniProduct",
                   QStringLiteral("产品维护"),
                   &F::ActUniProductExecute,
                   {tools},
                   cdsUnion},
                  {"ActMemberType",
                   QStringLiteral("成员类型设置"),
                   &F::ActMemberTypeExecute,
                   {tools},
                   cdsUnion},
                  // The rule dialog has no visible button; the tree's menu is where it is offered.
                  {"ActRuleConfigure",
                   QStringLiteral("规则设置"),
                   &F::ActRuleConfigureExecute,
                   {tools.hidden(), treeMenu.afterSeparator()},
                   cdsUnion},
                  {"OrgNew",
                   QStringLiteral("新增成员"),
                   &F::OrgNewExecute,
                   {members, memberMenu},
                   cdsUnion},
                  {"OrgModify",
                   QStringLiteral("修改成员"),
                   &F::OrgModifyExecute,
                   {members, memberMenu},
                   cdsOrg,
                   [this] { return HasRows(cdsUnion); }},
                  {"OrgDelete",
                   QStringLiteral("删除成员"),
                   &F::OrgDeleteExecute,
                   {members, memberMenu.afterSeparator()},
                   cdsOrg},
                  {"ActionClose", QStringLiteral("返回"), &F::close, {members.right()}}});
}

void TFrmUniUnion::buildUi()
{
    resize(880, 528 + 25);
    cdsUnion = NamedDataSet("cdsUnion", this);
    cdsOrg = NamedDataSet("cdsOrg", this);
    Search = new SearchTree({U::UnionCode, U::UnionName, U::RegionName}, this);
    buildActions();

    Page = new TreeListPage({.search = Search,
                             .actions = Actions,
                             .searchCaption = QStringLiteral("集团名称"),
                             .treeRows = cdsUnion,
                             .keyField = U::UnionId,
                             .parentField = U::ParentId,
                             .treeColumns = unionColumns(),
                             .treeSql = &TFrmUniUnion::UnionSql,
                             .treeBars = {kGroupBar, kToolBar},
                             .listName = "GridOrgView",
                             .listRows = cdsOrg,
                             .listColumns = memberColumns(),
                             .loadList = [this] { LoadMembers(cdsUnion->asString(U::UnionId)); },
                             .listMenu = "PopupMenu2",
                             .listBar = kMemberBar,
                             .listCellHints = true});
    contentLayout()->addWidget(SinglePageControl(Page, QStringLiteral("集团管理"), this), 1);
}

void TFrmUniUnion::FormShow()
{
    Actions->refresh();
    Search->box()->setFocus();
}

// ---- loading ----------------------------------------------------------------------------

void TFrmUniUnion::ActionQueryExecute() { Page->query(); }

void TFrmUniUnion::LoadMembers(const QString& unionId)
{
    if (unionId.isEmpty())
        return;
    cdsOrg->close();
    {
        ClientDataSet::ControlsGuard guard(*cdsOrg);
        SoapCtrl->SQLQuery(MemberSql(unionId), 0, 0, cdsOrg, 1);
    }
    ShowMemberListHint(unionId);
}

// A group without members may have no member types either (a new group): its list says
// where they are set, since the member dialog would offer none. Asked only then.
void TFrmUniUnion::ShowMemberListHint(const QString& unionId)
{
    bool typesMissing = false;
    if (!HasRows(cdsOrg)) {
        ClientDataSet types;
        SoapCtrl->SQLQuery(TFrmUniUnionOrgEdit::OrgTypeSql(unionId), 0, 0, &types, 2);
        typesMissing = !HasRows(&types);
    }
    SetEmptyListText(Page->list(), typesMissing ? kNoMemberTypesText : QString());
}

// ---- groups -------------------------------------------------------------------------------

void TFrmUniUnion::UniNewExecute() { OpenUnionEdit({}, {}, {}); }

void TFrmUniUnion::UniChildNewExecute()
{
    TreeListView* tree = Page->tree();
    const QModelIndex focused = tree->currentIndex();
    if (focused.isValid())
        tree->expand(focused.siblingAtColumn(0));
    if (cdsUnion->asString(U::UnionCode).length() == TreeCode::kMaxLength) {
        ShowInfoBox(QStringLiteral("不能添加下级！"), QStringLiteral("提示"));
        return;
    }
    OpenUnionEdit(cdsUnion->asString(U::UnionId), cdsUnion->asString(U::UnionCode),
                  cdsUnion->asString(U::UnionName));
}

// Shared by the new-group and new-subgroup actions; empty arguments mean a top-level group, which
// the dialog recognises by its empty parent code. Everything is set before exec because the
// dialog's FormShow reads it to choose the code length and propose a code. The dialog itself adds
// the new row, which is why it gets cdsUnion.
void TFrmUniUnion::OpenUnionEdit(const QString& parentId, const QString& parentCode,
                                 const QString& parentName)
{
    TFrmUniUnionEdit dialog(this);
    dialog.EditMode = RecordMode::Insert;
    dialog.DataSet = cdsUnion;
    dialog.ParentId = parentId;
    dialog.Record->setText(QStringLiteral("edParentCode"), parentCode);
    dialog.Record->setText(QStringLiteral("edParentName"), parentName);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The new group is the current row now; its (empty) member list is the one shown.
    LoadMembers(cdsUnion->asString(U::UnionId));
}

void TFrmUniUnion::UniModifyExecute()
{
    TFrmUniUnionEdit dialog(this);
    dialog.EditMode = RecordMode::Modify;
    dialog.UnionId = cdsUnion->asString(U::UnionId);
    dialog.ParentId = cdsUnion->asString(U::ParentId);
    dialog.RegionId = cdsUnion->asString(U::RegionId);
    dialog.MasterOrgId = cdsUnion->asString(U::MasterOrgId);
    RecordForm& record = *dialog.Record;
    record.load(*cdsUnion);

    const TreeCode::Parts code = TreeCode::Split(cdsUnion->asString(U::UnionCode));
    record.setText(QStringLiteral("edUnion_CODE"), code.own);
    record.setText(QStringLiteral("edParentCode"), code.parent);
    record.setText(QStringLiteral("edParentName"),
                   TreeCode::NameOf(*cdsUnion, U::UnionCode, U::UnionName, code.parent));
    if (dialog.exec() != QDialog::Accepted)
        return;

    cdsUnion->edit();
    cdsUnion->setValue(U::UnionCode, dialog.FullCode());
    cdsUnion->setValue(U::RegionId, dialog.RegionId);
    cdsUnion->setValue(U::MasterOrgId, dialog.MasterOrgId);
    record.store(*cdsUnion);
    cdsUnion->post();
}

void TFrmUniUnion::UniDeleteExecute()
{
    if (!AskYesNo(kDeleteQuestion, false, QStringLiteral("提示")))
        return;
    BusinessPost post(kUniUnionClass, QStringLiteral("delete_UniUnion"), kLastAndLogUser);
    post.addRow({{U::UnionId, cdsUnion->asString(U::UnionId)}});
    const std::optional<PostResults> results = SendShowingFailure(post);
    if (results && !ShowPostAnswer(kUnionDeleteAnswers, results->code()) && results->succeeded())
        cdsUnion->deleteCurrent();
}

// ---- members ------------------------------------------------------------------------------

void TFrmUniUnion::OrgNewExecute()
{
    // Copied before exec, so the dialog and the reload work on the same group. The list is fetched
    // again because the dialog is not given cdsOrg to append to.
    const QString unionId = cdsUnion->asString(U::UnionId);
    TFrmUniUnionOrgNew dialog(this);
    dialog.UnionId = unionId;
    if (dialog.exec() == QDialog::Accepted)
        LoadMembers(unionId);
}

void TFrmUniUnion::OrgModifyExecute()
{
    TFrmUniUnionOrgEdit dialog(this);
    dialog.UnionId = cdsUnion->asString(U::UnionId);
    dialog.OrgId = cdsOrg->asString(M::OrgId);
    dialog.OrgCode = cdsOrg->asString(M::OrgCode);
    dialog.OrgTypeId = cdsOrg->asString(M::OrgTypeId);
    dialog.Record->load(*cdsOrg);
    if (dialog.exec() == QDialog::Accepted)
        dialog.StoreInto(*cdsOrg);
}

void TFrmUniUnion::OrgDeleteExecute()
{
    if (!AskYesNo(kDeleteQuestion, false, QStringLiteral("提示")))
        return;
    BusinessPost post(kUniUnionOrgClass, QStringLiteral("delete_UniOrg"), kLogUser);
    post.addRow(
        {{U::UnionId, cdsOrg->asString(U::UnionId)}, {M::OrgId, cdsOrg->asString(M::OrgId)}});
    const std::optional<PostResults> results = SendShowingFailure(post);
    if (results && !ShowPostAnswer(kMemberDeleteAnswers, results->code()) && results->succeeded())
        cdsOrg->deleteCurrent();
}

// ---- other dialogs ------------------------------------------------------------------------

void TFrmUniUnion::ActUniProductExecute()
{
    TFrmUniProduct dialog(this);
    dialog.UnionId = cdsUnion->asString(U::UnionId);
    dialog.UnionName = cdsUnion->asString(U::UnionName);
    dialog.exec();
}

void TFrmUniUnion::ActMemberTypeExecute()
{
    TfrmUniMemberType dialog(this);
    dialog.UnionId = cdsUnion->asString(U::UnionId);
    dialog.exec();
    ShowMemberListHint(dialog.UnionId);
}

void TFrmUniUnion::ActRuleConfigureExecute()
{
    // The dialog loads its rules for UnionId when it is shown, so the id must be set before exec.
    TFrmUniRuleConfigure dialog(this);
    dialog.UnionId = cdsUnion->asString(U::UnionId);
    dialog.exec();
}
