/*
 * Shows organisations as a tree and adds, edits and deletes its nodes. ActionQueryExecute loads
 * cdsMaster through TreeSql, and Search builds the tree from each row's ORG_ID and PARENT_ORGID. A
 * node's place is also written in TREE_CODE, where a child's code is its parent's code plus one
 * level part, so both the link and the code must agree after an edit. Changes go to the server
 * before cdsMaster is adjusted, and the signals of cdsMaster keep the row count current.
 */
#include "admin/affiliation/FrmMrgOrgAffiliation.h"

#include "admin/affiliation/AffiliationFields.h"
#include "admin/affiliation/FrmMrgOrgAffiliationEdit.h"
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
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/TreeListView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace F = AffiliationField;

namespace {

// "-2" means the group still has members, "-1" that the node still has children, "0" that the
// delete failed. "-1" can come back even for a node shown without children, because a search may
// have left them out of the tree.
const PostAnswers kDeleteAnswers{
    {QStringLiteral("-2"), MessageKind::Warning, QStringLiteral("该集团存在成员,不能删除！")},
    {QStringLiteral("-1"), MessageKind::Warning, QStringLiteral("存在下级不能删除数据！")},
    {QStringLiteral("0"), MessageKind::Error, QStringLiteral("数据删除失败！")}};

QList<GridColumn> treeColumns()
{
    return {GridColumn::text(QStringLiteral("编码"), F::TreeCode, 130),
            GridColumn::text(QStringLiteral("机构名称"), F::OrgName, 260),
            GridColumn::text(QStringLiteral("机构简称"), F::OrgAbbr, 120),
            GridColumn::text(QStringLiteral("级数 "), F::TreeLevel).setVisible(false)};
}

} // namespace

TFrmMrgOrgAffiliation::TFrmMrgOrgAffiliation(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("机构从属关系"));
    buildUi();
    ApplyUniformStyle(this);
}

TFrmMrgOrgAffiliation::~TFrmMrgOrgAffiliation() = default;

// Leaves out rows where either the organisation or its place in the tree is marked 'D'. A search
// returns just the matching rows, so a node's parent may be absent from the result;
// ActionModifyExecute allows for that. Ordering by code puts a parent before its children, since
// its code is the beginning of theirs.
QString TFrmMrgOrgAffiliation::TreeSql(const QString& searchText)
{
    const QString sql = QStringLiteral(
        " SELECT A.*,    B.ORG_ABBR,    B.ORG_NAME  FROM BAS_ORG_AFFILIATION A,       BAS_ORG B "
        " WHERE A.ORG_ID=B.ORG_ID      AND B.LAST_OPERATE <>'D'      and a.enable_flag <> 'D' ");
    return sql
           + FuzzyFilter(
               QStringLiteral("A.TREE_CODE, B.ORG_ABBR, B.ORG_NAME,B.ORG_NAME_PY,B.ORG_NAME_WB"),
               searchText, QLatin1String(" AND "))
           + QStringLiteral("ORDER BY A.TREE_CODE");
}

// Needs cdsMaster and Search, both of which the rows refer to. ActionQuery is given no place here
// because buildUi puts it into the search bar.
void TFrmMrgOrgAffiliation::buildActions()
{
    using W = TFrmMrgOrgAffiliation;
    using P = ActionPlace;
    // The names "tree" and "PopupMenu1" are used again in buildUi to fetch the button bar and
    // attach the menu, and have to match.
    const P bar = P::bar("tree");
    const P menu = P::menu("PopupMenu1");
    Actions = new ActionTable(
        this,
        QList<ActionRow<W>>{
            {"ActionQuery",
             QStringLiteral("查询"),
             &W::ActionQueryExecute,
             {},
             nullptr,
             {},
             {},
             true},
            {"ActionNew",
             QStringLiteral("新增主机构"),
             &W::ActionNewExecute,
             {bar.named("BtnNewGrp"), menu}},
            {"ActionChildNew",
             QStringLiteral("添加机构"),
             &W::ActionChildNewExecute,
             {bar.named("BtnChildGrp").captioned("新增子机构"), menu},
             cdsMaster},
            {"ActionModify",
             QStringLiteral("修改"),
             &W::ActionModifyExecute,
             {bar.named("BtnModifyGrp"), menu.afterSeparator()},
             cdsMaster},
            // A node with children is not deleted from here, whatever moved the cursor; the
            // server refuses it as well.
            {"ActionDelete",
             QStringLiteral("删除"),
             &W::ActionDeleteExecute,
             {bar.named("BtnDeleteGrp"), menu},
             cdsMaster,
             [this] { return !Search->focusedNodeHasChildren(); }},
            {"ActionClose", QStringLiteral("返回"), &W::close, {bar.named("cxButton5").right()}}});
}

void TFrmMrgOrgAffiliation::buildUi()
{
    resize(640, 480);
    cdsMaster = NamedDataSet("cdsMaster", this);

    auto* page = new QWidget;
    // The tree follows the rows before the action rules look at its nodes.
    Search = new SearchTree({F::TreeCode, F::OrgName}, this);
    // The two id fields define the nesting: a row hangs under the row whose ORG_ID equals its
    // PARENT_ORGID.
    TreeGrid = Search->buildTree(page, cdsMaster, F::OrgId, F::ParentOrgId, treeColumns());
    ShowTextUntilLoaded(TreeGrid, cdsMaster);
    buildActions();
    Actions->attachMenu("PopupMenu1", TreeGrid);

    QHBoxLayout* top = Search->buildSearchBar(page, QStringLiteral("机构名称"),
                                              Actions->action("ActionQuery"), "BtnQuery");
    // The box is created by buildSearchBar, so edInfo can be taken only after that call.
    edInfo = Search->box();

    LabelCout = new QLabel(QStringLiteral("共有：0条记录。"), page);
    LabelCout->setObjectName(QStringLiteral("LabelCout"));
    LabelCout->setContentsMargins(6, 2, 6, 2);

    QHBoxLayout* buttons = Actions->buttonBar("tree", page, QMargins(4, 4, 4, 4));

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(TreeGrid, 1);
    layout->addWidget(LabelCout);
    layout->addLayout(buttons);

    PageControl = SinglePageControl(page, QStringLiteral("集团管理"), this);
    contentLayout()->addWidget(PageControl, 1);
    // Connected last because ShowRowCount writes to LabelCout and would meet a null pointer if a
    // signal arrived before the label existed.
    connectHandlers();
}

void TFrmMrgOrgAffiliation::connectHandlers()
{
    connect(TreeGrid, &TreeListView::enterPressed, this,
            Guarded([this] { Actions->triggerByRows(cdsMaster, "ActionNew", "ActionModify"); }));
    // Every change of the rows or of the current row (dsMasterDataChange).
    for (auto signal : {&ClientDataSet::dataReset, &ClientDataSet::structureChanged})
        connect(cdsMaster, signal, this, &TFrmMrgOrgAffiliation::ShowRowCount);
    // A separate loop, since a braced list in a range-for needs one common type and these signals
    // have a different signature from the two above.
    for (auto signal : {&ClientDataSet::rowsInserted, &ClientDataSet::rowsRemoved})
        connect(cdsMaster, signal, this, &TFrmMrgOrgAffiliation::ShowRowCount);
    connect(cdsMaster, &ClientDataSet::rowChanged, this, &TFrmMrgOrgAffiliation::ShowRowCount);
    connect(cdsMaster, &ClientDataSet::currentChanged, this, &TFrmMrgOrgAffiliation::ShowRowCount);
}

// Does not query: the tree waits until the operator starts a search, so the focus goes to the
// search box.
void TFrmMrgOrgAffiliation::FormShow()
{
    RefreshActions();
    edInfo->setFocus();
}

void TFrmMrgOrgAffiliation::RefreshActions() { Actions->refresh(); }

void TFrmMrgOrgAffiliation::ShowRowCount()
{
    LabelCout->setText(QStringLiteral("共有：") + QString::number(cdsMaster->recordCount())
                       + QStringLiteral("条记录。"));
}

// ---- query --------------------------------------------------------------------------------

void TFrmMrgOrgAffiliation::ActionQueryExecute()
{
    // Also when the query fails; its error then passes on.
    const auto finish = qScopeGuard([this] {
        RefreshActions();
        ShowRowCount();
        FocusIfShown(TreeGrid);
    });
    // Declared after finish and therefore destroyed before it: the hold on the controls is
    // released first, and only then are the actions refreshed, which look at the tree's nodes.
    ClientDataSet::ControlsGuard guard(*cdsMaster);
    cdsMaster->close();
    SoapCtrl->SQLQuery(TreeSql(edInfo->text()), 0, 0, cdsMaster, 2);
}

// ---- nodes --------------------------------------------------------------------------------

void TFrmMrgOrgAffiliation::ActionNewExecute()
{
    // A main organisation has no parent, so ParentOrgId is left alone and both parent boxes are
    // emptied. Nothing is added to the list here after exec(); the dialog holds cdsMaster for
    // that.
    TFrmMrgOrgAffiliationEdit dialog(this);
    dialog.Mode = RecordMode::Insert;
    dialog.DataSet = cdsMaster;
    dialog.Record->clear(QStringLiteral("edParentCode"));
    dialog.Record->clear(QStringLiteral("edParentName"));
    dialog.exec();
}

void TFrmMrgOrgAffiliation::ActionChildNewExecute()
{
    // Opens the current node so that a child added under it can be seen. In a Qt tree the children
    // belong to column 0, whichever column has the focus.
    const QModelIndex focused = TreeGrid->currentIndex();
    if (focused.isValid())
        TreeGrid->expand(focused.siblingAtColumn(0));
    // A child's code is one level longer than its parent's, so a node whose code already has the
    // full length cannot take one. The check comes before the dialog, which is then never shown.
    if (cdsMaster->asString(F::TreeCode).length() >= TreeCode::kMaxLength) {
        ShowInfoBox(QStringLiteral("不能添加下级！"), QStringLiteral("提示"));
        return;
    }
    TFrmMrgOrgAffiliationEdit dialog(this);
    dialog.DataSet = cdsMaster;
    dialog.Mode = RecordMode::Insert;
    // The parent is handed over twice, as the id for the link and as the code that the child's
    // code starts with.
    dialog.ParentOrgId = cdsMaster->asString(F::OrgId);
    dialog.Record->setText(QStringLiteral("edParentCode"), cdsMaster->asString(F::TreeCode));
    dialog.Record->setText(QStringLiteral("edParentName"), cdsMaster->asString(F::OrgName));
    dialog.exec();
}

void TFrmMrgOrgAffiliation::ActionModifyExecute()
{
    // The cursor can move while the dialog is open and does move in the loop at the end. The guard
    // brings it back on each way out, provided that the row still exists.
    const ClientDataSet::Bookmark remembered = cdsMaster->bookmark();
    TFrmMrgOrgAffiliationEdit dialog(this);
    const auto back = qScopeGuard([this, remembered] {
        if (cdsMaster->bookmarkValid(remembered))
            cdsMaster->gotoBookmark(remembered);
    });
    dialog.Mode = RecordMode::Modify;
    // Both ids start out equal. OldOrgId keeps the value from before the edit, so a later
    // difference shows that the node was given another organisation.
    dialog.ChosenOrgId = dialog.OldOrgId = cdsMaster->asString(F::OrgId);
    dialog.ChosenOrgAbbr = cdsMaster->asString(F::OrgAbbr);
    dialog.ParentOrgId = cdsMaster->asString(F::ParentOrgId);
    RecordForm& record = *dialog.Record;
    // The code of a node with children cannot change.
    if (Search->focusedNodeHasChildren())
        record.lineEdit(QStringLiteral("edTREE_CODE"))->setReadOnly(true);

    const QString code = cdsMaster->asString(F::TreeCode);
    // A code longer than the top length has a parent, whose code is found by cutting off the last
    // level part. If both lengths were 2, "010203" would give parent "0102" and own part "03",
    // while "01" would be a top node shown whole with no parent.
    const bool below = code.length() > TreeCode::kTopLength;
    const QString parentCode =
        below ? code.left(code.length() - TreeCode::kLevelLength) : QString();
    record.setText(QStringLiteral("edTREE_CODE"),
                   below ? code.right(TreeCode::kLevelLength) : code);
    record.setText(QStringLiteral("edParentCode"), parentCode);
    // Looked up without moving the cursor; a parent the search left out has no name here.
    QString parentName;
    const int codeField = cdsMaster->fieldIndex(F::TreeCode);
    // Testing below in the loop condition skips the search for a top node, whose parent code is
    // empty.
    for (int row = 0; below && row < cdsMaster->recordCount(); ++row) {
        if (cdsMaster->valueAt(row, codeField).toString() == parentCode) {
            parentName = cdsMaster->valueAt(row, cdsMaster->fieldIndex(F::OrgName)).toString();
            break;
        }
    }
    record.setText(QStringLiteral("edParentName"), parentName);
    record.setText(QStringLiteral("edOrgName"), cdsMaster->asString(F::OrgName));
    if (dialog.exec() != QDialog::Accepted)
        return;

    cdsMaster->edit();
    cdsMaster->setValue(F::OrgId, dialog.ChosenOrgId);
    cdsMaster->setValue(F::ParentOrgId, dialog.ParentOrgId);
    cdsMaster->setValue(F::OrgName, record.trimmed(QStringLiteral("edOrgName")));
    cdsMaster->setValue(F::OrgAbbr, dialog.ChosenOrgAbbr);
    // The edit box may hold only the node's own part, so the full code is asked from the dialog
    // rather than read from the box.
    cdsMaster->setValue(F::TreeCode, dialog.FullCode());
    cdsMaster->post();
    // With the organisation unchanged, the children's links still point to the right row and need
    // no work.
    if (dialog.ChosenOrgId == dialog.OldOrgId)
        return;
    // The children follow their parent to its new organisation, as the server moved them.
    ClientDataSet::ControlsGuard guard(*cdsMaster);
    // Only direct children are relinked, as deeper nodes refer to their own parent's id. If the
    // node went from organisation 10 to 25, rows with PARENT_ORGID 10 get 25 and the others stay.
    for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next()) {
        if (cdsMaster->asString(F::ParentOrgId) != dialog.OldOrgId)
            continue;
        cdsMaster->setValue(F::ParentOrgId, dialog.ChosenOrgId);
        cdsMaster->post();
    }
}

void TFrmMrgOrgAffiliation::ActionDeleteExecute()
{
    if (!AskYesNo(QStringLiteral("是否真的要删除该数据？"), true, QStringLiteral("提示")))
        return;
    BusinessPost post(kOrgAffiliationClass, QStringLiteral("deleteOrgAffiliation"),
                      kLastAndLogUser);
    // Deletion is posted as ENABLE_FLAG 'D', the same mark that TreeSql filters out, so the node
    // also stays away after the next query.
    post.addRow({{F::OrgId, cdsMaster->asString(F::OrgId)},
                 {QStringLiteral("ENABLE_FLAG"), QStringLiteral("D")}});
    const std::optional<PostResults> results = SendShowingFailure(post);
    // The order of the tests matters: an empty result must be ruled out before it is dereferenced,
    // then a listed code shows its message and stops. The row is removed only when the post
    // succeeded.
    if (results && !ShowPostAnswer(kDeleteAnswers, results->code()) && results->succeeded())
        cdsMaster->deleteCurrent();
    // Also reached after a refused delete; after a successful one the cursor is on another row,
    // whose children decide whether delete is offered.
    RefreshActions();
}
