/*
 * Edits the member types of one group in a local data set and sends the whole list to the server
 * in one post. Showing the dialog loads the live types; adding, changing and deleting then touch
 * only the local set, where a deletion is no more than the mark D that the filter hides. Saving
 * lifts the filter so that marked rows are sent too, and closes the dialog only when the server
 * answers "1". UnionId must be set before the dialog is shown, because the load and the post both
 * use it.
 */
#include "admin/union/FrmUniMemberType.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/ListLoad.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/union/UnionFields.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

namespace F = UniOrgField;

namespace {

const QString kLastOperate = QStringLiteral("LAST_OPERATE");
// Ties the actions placed in buildActions to the bar that buildUi asks for; both have to use the
// same key.
constexpr const char* kButtonBar = "types";
// A type that live members still use stays: the server refuses to delete it.
const PostAnswers kSaveRefusals{{QStringLiteral("-1"), MessageKind::Warning,
                                 QStringLiteral("该成员类型正在被成员使用，不能删除！")}};

// Types deleted here stay in the set, hidden, until the save sends them.
const QString LiveTypesFilter = QStringLiteral("LAST_OPERATE<> 'D' or LAST_OPERATE = NULL");

// The length limits of 40 and 200 equal the field sizes in localFields, so typed text also fits a
// set created locally.
QList<GridColumn> typeColumns()
{
    const auto flag = [](const QString& caption, const QString& field) {
        return GridColumn::checkBox(caption, field).setEditable();
    };
    return {GridColumn::text(QStringLiteral("成员类型名称"), QStringLiteral("ORG_TYPE_NAME"))
                .setEditable()
                .setMaxLength(40),
            flag(QStringLiteral("买方"), QStringLiteral("BUYER_FLAG")),
            flag(QStringLiteral("卖方"), QStringLiteral("SALER_FLAG")),
            flag(QStringLiteral("管理"), QStringLiteral("ADMIN_FLAG")),
            flag(QStringLiteral("配送"), QStringLiteral("SENDER_FLAG")),
            GridColumn::text(QStringLiteral("备注"), QStringLiteral("REMARK"))
                .setEditable()
                .setMaxLength(200)};
}

// Needed when no loaded set is open. It holds what the grid shows plus ORG_TYPE_ID and
// LAST_OPERATE, which have no column but decide how a row is deleted and posted. The group id is
// not among the fields, since typesPost takes it from UnionId.
QList<FieldDef> localFields()
{
    return {{QStringLiteral("ORG_TYPE_ID"), FieldType::String, 20},
            {QStringLiteral("ORG_TYPE_NAME"), FieldType::String, 40},
            {QStringLiteral("BUYER_FLAG"), FieldType::String, 1},
            {QStringLiteral("SALER_FLAG"), FieldType::String, 1},
            {QStringLiteral("SENDER_FLAG"), FieldType::String, 1},
            {QStringLiteral("ADMIN_FLAG"), FieldType::String, 1},
            {QStringLiteral("REMARK"), FieldType::String, 200},
            {QStringLiteral("LAST_OPERATE"), FieldType::String, 1}};
}

} // namespace

TfrmUniMemberType::TfrmUniMemberType(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("成员类型维护"), QSize(560, 340), Border::Sizeable)
{
    // Has to come first: the two calls after it work on the grid that is created here.
    buildUi();
    connectHandlers();
    fitColumnWidths();
}

TfrmUniMemberType::~TfrmUniMemberType() = default;

QString TfrmUniMemberType::LoadSql(const QString& unionId)
{
    return QStringLiteral("Select a.* from uni_Org_type a where a.LAST_OPERATE <>'D' "
                          " and a.Union_ID = ")
           + QuotedStr(unionId);
}

// All on the right of the bar; changing and deleting need a type.
void TfrmUniMemberType::buildActions()
{
    using W = TfrmUniMemberType;
    // Adding passes no data set to its row, because a type can be added to an empty list or even a
    // closed set. Saving passes none either, and BtnOkClick checks for itself whether the set is
    // open.
    const ActionPlace bar = ActionPlace::bar(kButtonBar).right();
    Actions = new ActionTable(
        this, QList<ActionRow<W>>{
                  {"ActAdd", QStringLiteral("新增"), &W::btnAddClick, {bar.named("btnAdd")}},
                  {"ActModify",
                   QStringLiteral("修改"),
                   &W::btnModifyClick,
                   {bar.named("btnModify")},
                   cdsQuery},
                  {"ActDelete",
                   QStringLiteral("删除"),
                   &W::btnDeleteClick,
                   {bar.named("btnDelete")},
                   cdsQuery},
                  {"ActOk", QStringLiteral("保存"), &W::BtnOkClick, {bar.named("BtnOk")}},
                  {"ActClose", QStringLiteral("取消"), &W::reject, {bar.named("BtnClose")}}});
}

void TfrmUniMemberType::buildUi()
{
    // Must exist before buildActions, which copies this pointer into the rows for changing and
    // deleting.
    cdsQuery = NamedDataSet("cdsQuery", this);
    // Only stores the condition; LoadTypes and createLocalDataSet switch it on once the set is
    // open. The NULL half of it is there for appended rows, whose LAST_OPERATE is not filled in by
    // btnAddClick.
    cdsQuery->setFilter(LiveTypesFilter);

    GridOrgView = new DataGridView(this);
    GridOrgView->setObjectName(QStringLiteral("GridOrgView"));
    GridOrgView->setDataSet(cdsQuery, typeColumns());
    GridOrgView->setRowHeight(20);
    GridOrgView->setColumnAutoWidth(true);

    buildActions();
    QHBoxLayout* buttons = Actions->buttonBar(kButtonBar, this, QMargins(8, 6, 8, 6));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(GridOrgView, 1);
    layout->addLayout(buttons);
}

// The check-box columns stay narrow; the text columns share the rest of the width.
void TfrmUniMemberType::fitColumnWidths()
{
    QHeaderView* header = GridOrgView->horizontalHeader();
    for (const char* field : {"BUYER_FLAG", "SALER_FLAG", "SENDER_FLAG", "ADMIN_FLAG"}) {
        const int column = GridOrgView->columnByField(QLatin1String(field));
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        // The four flag columns take 4 x 48 = 192 pixels, which leaves roughly 368 of the initial
        // 560 to the name and the remark.
        header->resizeSection(column, 48);
    }
}

void TfrmUniMemberType::connectHandlers()
{
    // A model reset can rebuild the header sections and lose their fixed widths, so they are
    // applied again each time.
    connect(GridOrgView->dataModel(), &QAbstractItemModel::modelReset, this,
            [this] { fitColumnWidths(); });
    connect(GridOrgView, &DataGridView::dataSetError, this,
            [](const QString& message) { ReportUnhandledError(message); });
}

void TfrmUniMemberType::FormShow()
{
    // The uniform look sets its own header height; this grid keeps its lower one.
    GridOrgView->setHeaderHeight(18);
    // Done on showing and not in the constructor, because the opener sets UnionId only after
    // construction.
    LoadTypes();
}

void TfrmUniMemberType::LoadTypes()
{
    {
        const ClientDataSet::ControlsGuard guard(*cdsQuery);
        LoadList(cdsQuery, LoadSql(UnionId), 1);
        // If the load leaves the set closed there is nothing to filter; btnAddClick then creates a
        // local set. The guard spans the load and the filter, so the grid does not follow the
        // steps in between.
        if (cdsQuery->active())
            cdsQuery->setFiltered(true);
    }
}

void TfrmUniMemberType::createLocalDataSet()
{
    cdsQuery->createDataSet(localFields());
    // Without the filter, a type added here and deleted again would stay visible in the grid.
    cdsQuery->setFiltered(true);
}

void TfrmUniMemberType::btnAddClick()
{
    if (!cdsQuery->active())
        createLocalDataSet();
    cdsQuery->append();
    // Moves to the name cell of the new row so that typing can start there. Without a valid
    // current index only the grid gets the focus.
    const int nameColumn = GridOrgView->columnByField(QStringLiteral("ORG_TYPE_NAME"));
    const QModelIndex current = GridOrgView->currentIndex();
    if (current.isValid())
        GridOrgView->setCurrentIndex(current.siblingAtColumn(nameColumn));
    GridOrgView->setFocus();
}

void TfrmUniMemberType::btnModifyClick() { cdsQuery->edit(); }

// Marks the row and does not remove it, since the server has to be told which type to delete. The
// filter hides the row once the mark is posted to the set.
void TfrmUniMemberType::btnDeleteClick()
{
    cdsQuery->edit();
    cdsQuery->setValue(QStringLiteral("LAST_OPERATE"), QStringLiteral("D"));
    cdsQuery->post();
}

void TfrmUniMemberType::BtnOkClick()
{
    if (!cdsQuery->active())
        return;
    cdsQuery->disableControls();
    // The filter and the controls (and with them the buttons) come back also when the post
    // fails.
    const auto restore = qScopeGuard([this] {
        cdsQuery->setFiltered(true);
        cdsQuery->enableControls();
    });
    // Completes a row that is still being added or edited, so its values are part of what is sent.
    if (cdsQuery->state() != ClientDataSet::State::Browse)
        cdsQuery->post();
    // Brings back the rows marked D so that they are counted and sent. The controls are already
    // disabled, which keeps those rows from showing up in the grid.
    cdsQuery->setFiltered(false);
    // Tested with the filter off: when the only type of a group was deleted, its marked row is
    // still here and gets sent.
    if (cdsQuery->isEmpty())
        return;
    const BusinessPost post = typesPost();
    // Only types added and deleted again: nothing to store, and an empty post is refused.
    if (post.isEmpty())
        return;
    const QString code = post.send().code();
    // Any answer other than "1" keeps the dialog open with the local edits in place; "-1" has its
    // own text, other codes get the general one.
    if (code == QLatin1String("1")) {
        ShowInfoBox(QStringLiteral("保存成功！"), QStringLiteral("提示"));
        accept();
    } else if (!ShowPostAnswer(kSaveRefusals, code)) {
        ShowWarningBox(QStringLiteral("保存失败！"), QStringLiteral("警告"));
    }
}

// Every type, changed or not, except the ones added and deleted again before saving.
BusinessPost TfrmUniMemberType::typesPost()
{
    // A check box left untouched in a new row is null, and is sent as "0".
    const auto flag = [this](const QString& field) {
        return cdsQuery->isNull(field) ? QStringLiteral("0") : cdsQuery->asString(field);
    };
    BusinessPost post(kUniUnionClass, QStringLiteral("insert_update_UniOrgType"), kLogUser);
    // Visits only what the filter lets through, so the caller has to switch the filter off first
    // or the deletions would be missed.
    for (cdsQuery->first(); !cdsQuery->eof(); cdsQuery->next()) {
        // The id and the mark together tell the cases apart: id 12 with D is sent as a deletion,
        // an empty id without D is sent as a new type, and an empty id with D is skipped because
        // the server never had it.
        const QString typeId = cdsQuery->asString(F::OrgTypeId);
        const QString lastOperate = cdsQuery->asString(kLastOperate);
        if (typeId.isEmpty() && lastOperate == QLatin1String("D"))
            continue;
        post.addRow({{F::OrgTypeId, typeId},
                     {F::OrgTypeName, cdsQuery->asString(F::OrgTypeName)},
                     {QStringLiteral("UNION_ID"), UnionId},
                     {F::BuyerFlag, flag(F::BuyerFlag)},
                     {F::SalerFlag, flag(F::SalerFlag)},
                     {F::SenderFlag, flag(F::SenderFlag)},
                     {F::AdminFlag, flag(F::AdminFlag)},
                     {F::Remark, cdsQuery->asString(F::Remark)},
                     {kLastOperate, lastOperate}});
    }
    return post;
}
