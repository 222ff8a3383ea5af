/*
 * Finds organisations that are not yet in a group and adds the ticked ones as members. The opener
 * sets UnionId before showing; the group's member types are then loaded into cdsOrgType and
 * offered in the grid's type column. A search runs page by page through PageGuide1 into cdsQuery,
 * whose rows also hold the user's ticks and types until saving. Choosing a type in a row is
 * noticed by comparing it with m_shownTypes, and then ticks the row and copies the type's roles.
 * Saving turns the ticked rows of the loaded page into one request.
 */
#include "admin/union/UniUnionOrgNew.h"

#include "admin/common/data/DataSetModel.h"
#include "admin/common/data/DataSetOperate.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "admin/union/RegionSelect.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both the caption of the first type item and the text CandidateSql tests for, so the two must
// stay the same constant.
const QString All = QStringLiteral("全部");

// Selects enabled organisations with no live membership in the group. B lists the live members,
// the outer join (+) keeps organisations without a match, and B.ORG_ID IS NULL keeps only those.
// With organisations 1, 2 and 3 and member 2, the result is 1 and 3. NVL makes a membership with a
// null LAST_OPERATE count as live, while one marked 'D' no longer blocks its organisation.
QString candidateSelect(const QString& unionId, bool withRegion)
{
    // These constants create the fields that the grid edits and the type choice fills in later.
    // The casts fix their width, so that there is room for a type id and a remark.
    const QString columns =
        QStringLiteral(" SELECT '0' AS SELECTED,    '0' AS BUYER_FLAG,    '0' AS SALER_FLAG, "
                       "   '0' AS SENDER_FLAG,    '0' AS ADMIN_FLAG, "
                       "   CAST('' AS CHAR(10)) AS ORG_TYPE_ID, "
                       "   CAST(' ' AS VARCHAR2(100)) AS REMARK, ");
    const QString members = QStringLiteral("     (      SELECT ORG_ID FROM UNI_ORG "
                                           "     WHERE NVL(LAST_OPERATE, '0') <> 'D' "
                                           "       AND Union_ID=")
                            + QuotedStr(unionId);
    const QString liveOnly = QStringLiteral(" WHERE A.ENABLE_FLAG= '1' ")
                             + QStringLiteral("   AND B.ORG_ID IS NULL ")
                             + QStringLiteral("   AND A.ORG_ID=B.ORG_ID(+) ");
    // BAS_REGION is joined only when a region is asked for. The inner join would otherwise drop
    // organisations whose REGION_ID has no match there.
    if (!withRegion)
        return columns + QStringLiteral("   A.org_id, a.org_name   FROM BAS_ORG A,") + members
               + QStringLiteral("    ) B ") + liveOnly;
    return columns + QStringLiteral("   C.REGION_NAME,    A.org_id, a.org_name  FROM BAS_ORG A,")
           + members + QStringLiteral("    ) B, ") + QStringLiteral("    BAS_REGION C ") + liveOnly
           + QStringLiteral("   AND A.REGION_ID= C.REGION_ID ");
}

QToolButton* boxButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    // Clicking the button leaves the focus in the text box, and Tab passes it by.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TFrmUniUnionOrgNew::TFrmUniUnionOrgNew(QWidget* parent) : TBaseDialog(parent)
{
    buildUi();
    connectHandlers();
    // Sets the widths once for the columns built in buildUi; the connection made in
    // connectHandlers repeats this after later model resets.
    fitColumnWidths();
    ApplyUniformStyle(this);
    PageGuide1->Reset();
    edOrg->clear();
    bdRegion->clear();
    // Cleared together with bdRegion, because the text is only a label and the query filters by
    // this id.
    RegionId.clear();
}

TFrmUniUnionOrgNew::~TFrmUniUnionOrgNew() = default;

// Adds one condition for each filter in use. With an empty region, a blank name and the "all"
// type, only the base statement and the sort order remain. Choosing 医院 passes typeValue "4" and
// adds a condition on A.ORG_TYPE with that value.
QString TFrmUniUnionOrgNew::CandidateSql(const QString& unionId, const QString& regionId,
                                         const QString& orgText, const QString& typeText,
                                         const QString& typeValue)
{
    QString sql = candidateSelect(unionId, !regionId.isEmpty());
    if (!regionId.isEmpty())
        sql += QStringLiteral(" AND A.REGION_ID=") + QuotedStr(regionId);
    const QString text = orgText.trimmed();
    // A text made only of spaces counts as no name filter.
    if (!text.isEmpty())
        sql += QStringLiteral(" and ")
               + BuildFuzzyCondition(
                   QStringLiteral("A.ORG_CODE,A.ORG_NAME,A.ORG_ABBR,A.ORG_NAME_PY,A.ORG_NAME_WB "),
                   text);
    // Decided by the shown text, so the value "0" of the "all" item is never put into the
    // statement.
    if (typeText.trimmed() != All)
        sql += QStringLiteral(" and A.ORG_TYPE= ") + QuotedStr(typeValue);
    // Results are fetched in pages. Without an order the database could arrange the rows
    // differently for each page, so some might repeat or be missed.
    return sql + QStringLiteral(" ORDER BY A.ORG_NAME ");
}

// The same statement as in the member edit dialog, so both offer the same types for a group.
QString TFrmUniUnionOrgNew::OrgTypeSql(const QString& unionId)
{
    return QStringLiteral(" select * from uni_org_type where last_operate <> 'D' and union_ID = ")
           + QuotedStr(unionId);
}

void TFrmUniUnionOrgNew::buildUi()
{
    setWindowTitle(QStringLiteral("成员维护"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(760, 460);

    cdsQuery = new ClientDataSet(this);
    cdsQuery->setObjectName(QStringLiteral("cdsQuery"));
    cdsOrgType = new ClientDataSet(this);
    cdsOrgType->setObjectName(QStringLiteral("cdsOrgType"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar(this));
    GridQueryView = new DataGridView(this);
    GridQueryView->setObjectName(QStringLiteral("GridQueryView"));
    // The type column starts without items, because UnionId is not yet set during construction.
    // LoadOrgTypes replaces the columns on show.
    GridQueryView->setDataSet(cdsQuery, gridColumns({}));
    GridQueryView->setRowHeight(20);
    GridQueryView->setHeaderHeight(22);
    GridQueryView->setColumnAutoWidth(true);
    layout->addWidget(GridQueryView, 1);
    PageGuide1 = new TPageGuide(this);
    PageGuide1->setObjectName(QStringLiteral("PageGuide1"));
    PageGuide1->SetShowSelectAll(true);
    layout->addWidget(PageGuide1);
    layout->addWidget(buildBottomBar(this));
}

QWidget* TFrmUniUnionOrgNew::buildTopBar(QWidget* parent)
{
    pnlTop = new QWidget(parent);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* row = new QHBoxLayout(pnlTop);
    row->setContentsMargins(8, 6, 8, 6);
    edOrg = new QLineEdit(pnlTop);
    edOrg->setObjectName(QStringLiteral("edOrg"));
    edOrg->setMaxLength(150);
    cbType = new ImageComboBox(pnlTop);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->addValueItem(All, QStringLiteral("0"));
    const QStringList types{QStringLiteral("生产企业"), QStringLiteral("商业企业"),
                            QStringLiteral("物流企业"), QStringLiteral("医院"),
                            QStringLiteral("药房"),     QStringLiteral("营运")};
    // The value is the position plus one: 生产企业 is "1", 医院 is "4" and 营运 is "6". These values go
    // into the query, so inserting or moving a name changes what the later ones select.
    for (int i = 0; i < types.size(); ++i)
        cbType->addValueItem(types[i], QString::number(i + 1));
    cbType->setCurrentIndex(0);
    BtnQuery = PlainButton(QStringLiteral("查询"), QStringLiteral("BtnQuery"), pnlTop);

    row->addWidget(new QLabel(QStringLiteral("企业名称"), pnlTop));
    row->addWidget(edOrg, 3);
    row->addSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("所在地区"), pnlTop));
    row->addWidget(buildRegionBox(pnlTop), 3);
    row->addSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("机构类型"), pnlTop));
    row->addWidget(cbType, 1);
    row->addSpacing(6);
    row->addWidget(BtnQuery);
    return pnlTop;
}

QWidget* TFrmUniUnionOrgNew::buildRegionBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    bdRegion = new QLineEdit(box);
    bdRegion->setObjectName(QStringLiteral("bdRegion"));
    bdRegionSelect = boxButton(QStringLiteral("选择"), QStringLiteral("bdRegionSelect"), box);
    bdRegionClear = boxButton(QStringLiteral("清空"), QStringLiteral("bdRegionClear"), box);
    row->addWidget(bdRegion, 1);
    row->addWidget(bdRegionSelect);
    row->addWidget(bdRegionClear);
    return box;
}

// Builds the complete column list, since the type items are part of their column. Only SELECTED
// and ORG_TYPE_ID are made editable. The field names must match those looked up in
// fitColumnWidths.
QList<GridColumn> TFrmUniUnionOrgNew::gridColumns(QList<ImageComboItem> memberTypes) const
{
    const auto flag = [](const QString& caption, const QString& field) {
        return GridColumn::checkBox(caption, field);
    };
    // Read-only roles; only the buyer column is also skipped by the cursor.
    return {GridColumn::checkBox(QStringLiteral("选择"), QStringLiteral("SELECTED")).setEditable(),
            GridColumn::text(QStringLiteral("企业名称"), QStringLiteral("org_NAME")),
            GridColumn::imageCombo(QStringLiteral("成员类型"), QStringLiteral("ORG_TYPE_ID"),
                                   std::move(memberTypes))
                .setEditable(),
            flag(QStringLiteral("买方"), QStringLiteral("BUYER_FLAG")).setFocusable(false),
            flag(QStringLiteral("卖方"), QStringLiteral("SALER_FLAG")),
            flag(QStringLiteral("配送"), QStringLiteral("SENDER_FLAG")),
            flag(QStringLiteral("管理"), QStringLiteral("admin_flag")),
            GridColumn::text(QStringLiteral("备注"), QStringLiteral("REMARK")).centred()};
}

QWidget* TFrmUniUnionOrgNew::buildBottomBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    BtnSave = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), bar);
    BtnCancel = PlainButton(QStringLiteral("关闭"), QStringLiteral("BtnCancel"), bar);
    ButtonBar({BtnSave}, {BtnCancel}, QMargins(8, 6, 8, 6), bar);
    return bar;
}

// The check-box columns stay narrow; the text columns share the rest of the width.
void TFrmUniUnionOrgNew::fitColumnWidths()
{
    QHeaderView* header = GridQueryView->horizontalHeader();
    for (const char* field :
         {"SELECTED", "BUYER_FLAG", "SALER_FLAG", "SENDER_FLAG", "admin_flag"}) {
        // Found by field name, so the widths stay right when the columns are reordered.
        const int column = GridQueryView->columnByField(QLatin1String(field));
        // A fixed section is left out when the header stretches columns and cannot be dragged, but
        // resizeSection still works on it.
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, 48);
    }
}

void TFrmUniUnionOrgNew::connectHandlers()
{
    // New columns or data can make the header rebuild its sections, so the narrow widths are
    // applied again.
    connect(GridQueryView->dataModel(), &QAbstractItemModel::modelReset, this,
            [this] { fitColumnWidths(); });
    connect(BtnQuery, &QPushButton::clicked, this, Guarded([this] { BtnQueryClick(); }));
    connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { BtnSaveClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageGuide1, &TPageGuide::OnChangePage, this, Guarded([this](int pageNum, int pageSize) {
                PageGuide1ChangePage(pageNum, pageSize);
            }));
    connect(PageGuide1, &TPageGuide::OnSelectAll, this,
            Guarded([this](bool checked) { PageGuide1SelectAll(checked); }));
    connect(bdRegionSelect, &QToolButton::clicked, this,
            Guarded([this] { bdRegionPropertiesButtonClick(0); }));
    connect(bdRegionClear, &QToolButton::clicked, this,
            Guarded([this] { bdRegionPropertiesButtonClick(1); }));
    // A disabled button ignores click(), so Enter does nothing while PageGuide1ChangePage has
    // BtnQuery switched off.
    connect(edOrg, &QLineEdit::returnPressed, BtnQuery, &QPushButton::click);
    bdRegion->installEventFilter(this);
    connect(cdsQuery, &ClientDataSet::rowChanged, this,
            Guarded([this](int row) { cdsQueryRowChanged(row); }));
    // After a load the remembered types must match the new rows; otherwise a later row change
    // could be mistaken for a choice of type.
    connect(cdsQuery, &ClientDataSet::dataReset, this, [this] { rememberOrgTypes(); });
    connect(cdsQuery, &ClientDataSet::structureChanged, this, [this] { rememberOrgTypes(); });
}

bool TFrmUniUnionOrgNew::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is consumed here. Passed on, it could reach the dialog and press a default button as
    // well.
    if (watched == bdRegion && IsEnterKey(event)) {
        RunGuarded([this] { bdRegionKeyPress(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmUniUnionOrgNew::FormShow()
{
    CentreOnScreen(this);
    // Replaces the general title set in buildUi.
    setWindowTitle(QStringLiteral("新增成员"));
    pnlTop->setVisible(true);
    BtnSave->setVisible(true);
    PageGuide1->setVisible(true);
    LoadOrgTypes();
}

// Needs UnionId. When the group has no types, the grid keeps its columns with an empty type list,
// so no type can be picked.
void TFrmUniUnionOrgNew::LoadOrgTypes()
{
    cdsOrgType->close();
    SoapCtrl->SQLQuery(OrgTypeSql(UnionId), 0, 0, cdsOrgType, 2);
    if (cdsOrgType->isEmpty())
        return;
    QList<ImageComboItem> items;
    // Reads by row number, which leaves the current record of cdsOrgType where it is.
    for (int row = 0; row < cdsOrgType->recordCount(); ++row)
        items.append({cdsOrgType->valueAt(row, cdsOrgType->fieldIndex("org_type_id")).toString(),
                      cdsOrgType->valueAt(row, cdsOrgType->fieldIndex("org_type_name")).toString(),
                      {}});
    GridQueryView->dataModel()->setColumns(gridColumns(items));
}

// Holds no query of its own: the load happens in PageGuide1ChangePage, so a new search and a page
// turn share one path.
void TFrmUniUnionOrgNew::BtnQueryClick() { PageGuide1->QueryFirstPage(); }

// Loads one page for the current filters. The boxes are read again each time, so a filter changed
// since the last search also applies when the user only turns the page.
void TFrmUniUnionOrgNew::PageGuide1ChangePage(int pageNum, int pageSize)
{
    BtnQuery->setEnabled(false);
    const QString sql =
        CandidateSql(UnionId, RegionId, edOrg->text(), cbType->currentText(), cbType->value());
    {
        // BtnQuery and the grid come back also when the query fails; the error passes on.
        struct EnableQuery {
            QPushButton* button;
            ~EnableQuery() { button->setEnabled(true); }
        } enableQuery{BtnQuery};
        // The previous page goes first, so its rows are not left to be ticked or saved if the
        // query fails.
        if (cdsQuery->active())
            cdsQuery->emptyDataSet();
        // Declared after enableQuery and so released before it. Both end with this block, because
        // the focus code below tests whether the target is enabled.
        const ClientDataSet::ControlsGuard guard(*cdsQuery);
        PageGuide1->SetRecordCount(SoapCtrl->SQLQuery(sql, pageNum, pageSize, cdsQuery, 2));
    }
    BtnSave->setEnabled(cdsQuery->active() && !cdsQuery->isEmpty());
    // With no hits the focus returns to the name box for another try, otherwise it goes to the
    // grid. The casts give both branches the common type the conditional needs.
    QWidget* target = PageGuide1->RecordCount() < 1 ? static_cast<QWidget*>(edOrg)
                                                    : static_cast<QWidget*>(GridQueryView);
    if (target->isVisible() && target->isEnabled())
        target->setFocus();
}

// Changes only the tick, not the member type. A row ticked this way still needs a type before
// fillSendList accepts it.
void TFrmUniUnionOrgNew::PageGuide1SelectAll(bool checked)
{
    MarkAllRows(*cdsQuery, checked, QStringLiteral("SELECTED"), QStringLiteral("1"),
                QStringLiteral("0"));
}

void TFrmUniUnionOrgNew::bdRegionPropertiesButtonClick(int buttonIndex)
{
    // Index 1 is the clear button and drops the text and the id together. Index 0 opens the
    // picker.
    if (buttonIndex == 1) {
        bdRegion->clear();
        RegionId.clear();
        return;
    }
    TFrmRegionSelect picker(this);
    // What the user typed serves as the search text. Cancelling the picker leaves both the text
    // and RegionId as they were.
    picker.setSearchText(bdRegion->text());
    if (picker.exec() != QDialog::Accepted)
        return;
    RegionId = picker.RegionId;
    bdRegion->setText(picker.RegionName);
}

// With a region chosen and its text still shown, Enter starts the search; otherwise it opens the
// picker.
void TFrmUniUnionOrgNew::bdRegionKeyPress()
{
    if (!RegionId.isEmpty() && !bdRegion->text().isEmpty())
        BtnQuery->click();
    else
        bdRegionPropertiesButtonClick(0);
}

// Takes a snapshot of each row's type for cdsQueryRowChanged to compare with. It is keyed by
// bookmark, so a record is identified by itself and not by its row number. Without an active data
// set the snapshot is empty.
void TFrmUniUnionOrgNew::rememberOrgTypes()
{
    m_shownTypes.clear();
    if (!cdsQuery->active())
        return;
    const int typeField = cdsQuery->fieldIndex(QStringLiteral("ORG_TYPE_ID"));
    for (int row = 0; row < cdsQuery->recordCount(); ++row)
        m_shownTypes.insert(cdsQuery->bookmarkAt(row),
                            cdsQuery->valueAt(row, typeField).toString());
}

// Tells a new member type from other edits to a row. If a row had no type and now holds "3", the
// values differ and the roles are copied; if only the tick changed, the types are equal and
// nothing more happens.
void TFrmUniUnionOrgNew::cdsQueryRowChanged(int row)
{
    // Skips the changes that the copying itself makes to the row.
    if (m_copyingType)
        return;
    const ClientDataSet::Bookmark mark = cdsQuery->bookmarkAt(row);
    const QString type =
        cdsQuery->valueAt(row, cdsQuery->fieldIndex(QStringLiteral("ORG_TYPE_ID"))).toString();
    if (m_shownTypes.value(mark) == type)
        return;
    m_shownTypes.insert(mark, type);
    // The copy works on the current record, so it runs only when that is the row that changed.
    if (cdsQuery->bookmark() == mark)
        GridQueryViewORG_TYPE_IDPropertiesEditValueChanged();
}

// Choosing a member type ticks the row and shows the type's roles; they are not posted.
void TFrmUniUnionOrgNew::GridQueryViewORG_TYPE_IDPropertiesEditValueChanged()
{
    if (cdsQuery->isEmpty())
        return;
    // The writes below report row changes of their own, which must not start the copy again. The
    // destructor of Done lowers the flag even if one of them throws.
    m_copyingType = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_copyingType};
    cdsQuery->edit();
    cdsQuery->setValue(QStringLiteral("SELECTED"), QStringLiteral("1"));
    const QString type = cdsQuery->asString(QStringLiteral("ORG_TYPE_ID"));
    // If the type is not in the loaded list, the row is still ticked but keeps its earlier roles
    // and remark.
    if (cdsOrgType->active() && !cdsOrgType->isEmpty()
        && cdsOrgType->locate(QStringLiteral("ORG_TYPE_ID"), {type})) {
        for (const char* field :
             {"BUYER_FLAG", "SALER_FLAG", "SENDER_FLAG", "ADMIN_FLAG", "REMARK"})
            cdsQuery->setValue(QLatin1String(field), cdsOrgType->value(QLatin1String(field)));
    }
    cdsQuery->post();
}

// Checks the rows, asks for confirmation and then posts. A missing type, an empty selection or a
// "no" ends it before anything is sent.
void TFrmUniUnionOrgNew::BtnSaveClick()
{
    if (!cdsQuery->active() || cdsQuery->isEmpty())
        return;
    // fillSendList moves through all the rows; the guard covers that walk so that the attached
    // grid does not follow it.
    const ClientDataSet::ControlsGuard guard(*cdsQuery);
    if (!fillSendList())
        return;
    // Counted from the list that will be posted, so three ticked rows are announced as [3].
    const int count = SoapCtrl->SendList->Count();
    if (count == 0) {
        ShowInfoBox(QStringLiteral("请选择机构！"), QStringLiteral("提示"));
        return;
    }
    if (!AskYesNo(QStringLiteral("是否要新增[") + QString::number(count) + QStringLiteral("]")
                      + QStringLiteral("个成员"),
                  false, QStringLiteral("系统提示")))
        return;
    postMembers();
}

// One row per ticked organisation of the loaded page; false when a ticked row has no type.
bool TFrmUniUnionOrgNew::fillSendList()
{
    TSoapParamsList* send = SoapCtrl->SendList;
    // The list is shared through SoapCtrl and may hold rows of an earlier save, including one that
    // was stopped halfway.
    send->Clear();
    for (cdsQuery->first(); !cdsQuery->eof(); cdsQuery->next()) {
        if (cdsQuery->asString(QStringLiteral("SELECTED")) != QLatin1String("1"))
            continue;
        // The field is selected as CHAR(10), a type that SQL pads with spaces. Trimming makes a
        // value of spaces alone count as no type and keeps padding out of the request.
        const QString type = cdsQuery->asString(QStringLiteral("ORG_TYPE_ID")).trimmed();
        if (type.isEmpty()) {
            ShowInfoBox(QStringLiteral("请选择成员机构类型！"), QStringLiteral("提示"));
            // Rows before this one are already in SendList, but the caller stops here and the next
            // attempt clears them.
            return false;
        }
        send->NewParams();
        send->AddParam(QStringLiteral("UNION_ID"), UnionId);
        send->AddParam(QStringLiteral("ORG_ID"), cdsQuery->asString(QStringLiteral("ORG_ID")));
        send->AddParam(QStringLiteral("ORG_TYPE_ID"), type);
        send->AddParam(QStringLiteral("LOG_USER_ID"), RunParam.UserId);
        send->AddParam(QStringLiteral("LOG_USER_NAME"), RunParam.UserName);
        send->PostParams();
    }
    return true;
}

// Sends all the rows in one call, to the same server method as the member edit dialog. Result code
// 0 decides for the whole batch: "1" closes the dialog as accepted, anything else leaves it open
// with the ticks and types in place.
void TFrmUniUnionOrgNew::postMembers()
{
    SoapCtrl->PostDataList(QStringLiteral("com.business.admin.UniUnionOrg"),
                           QStringLiteral("insert_update_UniUnionOrg"), SoapCtrl->SendList,
                           SoapCtrl->ResultList);
    if (SoapCtrl->GetResultCode(0) == QLatin1String("1"))
        accept();
    else
        ShowInfoBox(QStringLiteral("保存失败！"), QStringLiteral("提示"));
}
