#include "admin/union/FrmUniUnionOrgNew.h"

#include "admin/common/data/DataSetModel.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FieldChangeWatch.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/forms/FrmRegionSelect.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "admin/union/FrmUniUnionOrgEdit.h"
#include "admin/union/UnionFields.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOrgTypeId = QStringLiteral("ORG_TYPE_ID");
const QString kSelected = QStringLiteral("SELECTED");

// Any answer but "1" leaves the dialog open with its ticks.
const PostAnswers kSaveAnswers{
    {QString(), MessageKind::Info, QStringLiteral("保存失败！"), QStringLiteral("提示")}};

QString candidateSelect(const QString& unionId, bool withRegion)
{
    const QString columns =
        QStringLiteral(" SELECT '0' AS SELECTED,    '0' AS BUYER_FLAG,    '0' AS SALER_FLAG, "
                       "   '0' AS SENDER_FLAG,    '0' AS ADMIN_FLAG, "
                       "   CAST('' AS CHAR(10)) AS ORG_TYPE_ID, "
                       "   CAST(' ' AS VARCHAR2(100)) AS REMARK, ");
    const QString members = QStringLiteral("     (      SELECT ORG_ID FROM UNI_ORG "
                                           "     WHERE NVL(LAST_OPERATE, '0') <> 'D' "
                                           "       AND Union_ID=")
                            + QuotedStr(unionId);
    // Deleted organisations may still be flagged enabled; the server would refuse them.
    const QString liveOnly = QStringLiteral(" WHERE A.ENABLE_FLAG= '1' ")
                             + QStringLiteral("   AND NVL(A.LAST_OPERATE, '0') <> 'D' ")
                             + QStringLiteral("   AND B.ORG_ID IS NULL ")
                             + QStringLiteral("   AND A.ORG_ID=B.ORG_ID(+) ");
    if (!withRegion)
        return columns + QStringLiteral("   A.org_id, a.org_name   FROM BAS_ORG A,") + members
               + QStringLiteral("    ) B ") + liveOnly;
    return columns + QStringLiteral("   C.REGION_NAME,    A.org_id, a.org_name  FROM BAS_ORG A,")
           + members + QStringLiteral("    ) B, ") + QStringLiteral("    BAS_REGION C ") + liveOnly
           + QStringLiteral("   AND A.REGION_ID= C.REGION_ID ");
}

// Read-only roles; only the buyer column is also skipped by the cursor.
QList<GridColumn> memberColumns(QList<ImageComboItem> memberTypes)
{
    const auto flag = [](const char* caption, const char* field) {
        return GridColumn::checkBox(QString::fromUtf8(caption), QLatin1String(field));
    };
    return {GridColumn::checkBox(QStringLiteral("选择"), kSelected).setEditable(),
            GridColumn::text(QStringLiteral("企业名称"), QStringLiteral("org_NAME")),
            GridColumn::imageCombo(QStringLiteral("成员类型"), kOrgTypeId, std::move(memberTypes))
                .setEditable(),
            flag("买方", "BUYER_FLAG").setFocusable(false),
            flag("卖方", "SALER_FLAG"),
            flag("配送", "SENDER_FLAG"),
            flag("管理", "admin_flag"),
            GridColumn::text(QStringLiteral("备注"), QStringLiteral("REMARK")).centred()};
}

// The check-box columns stay narrow; the text columns share the rest of the width.
void fitColumnWidths(DataGridView* grid)
{
    for (const char* field :
         {"SELECTED", "BUYER_FLAG", "SALER_FLAG", "SENDER_FLAG", "admin_flag"}) {
        const int column = grid->columnByField(QLatin1String(field));
        // Fixed mode stops the header from stretching the section or letting the user drag it, so
        // the width set on the next line holds.
        grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        grid->horizontalHeader()->resizeSection(column, 48);
    }
}

// With NoFocus a click on the button leaves the keyboard focus where it was, for example in the
// region box.
QToolButton* boxButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TFrmUniUnionOrgNew::TFrmUniUnionOrgNew(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("成员维护"), QSize(760, 460))
{
    buildUi();
}

TFrmUniUnionOrgNew::~TFrmUniUnionOrgNew() = default;

QString TFrmUniUnionOrgNew::CandidateSql(const QString& unionId, const QString& regionId,
                                         const QString& orgText, const QString& typeText,
                                         const QString& typeValue)
{
    QString sql = candidateSelect(unionId, !regionId.isEmpty());
    if (!regionId.isEmpty())
        sql += QStringLiteral(" AND A.REGION_ID=") + QuotedStr(regionId);
    return sql
           + FuzzyFilter(
               QStringLiteral("A.ORG_CODE,A.ORG_NAME,A.ORG_ABBR,A.ORG_NAME_PY,A.ORG_NAME_WB "),
               orgText, QLatin1String(" and "))
           + TFrmOrgSelect::OrgTypeCondition(typeText, typeValue)
           + QStringLiteral(" ORDER BY A.ORG_NAME ");
}

QString TFrmUniUnionOrgNew::OrgTypeSql(const QString& unionId)
{
    return TFrmUniUnionOrgEdit::OrgTypeSql(unionId); // the same member types
}

void TFrmUniUnionOrgNew::buildUi()
{
    cdsQuery = NamedDataSet("cdsQuery", this);
    cdsOrgType = NamedDataSet("cdsOrgType", this);

    Search = new SearchPage({.dataSet = cdsQuery,
                             .columns = memberColumns({}),
                             .statement =
                                 [this] {
                                     return CandidateSql(UnionId, RegionId, edOrg->text(),
                                                         cbType->currentText(), cbType->value());
                                 },
                             .showSelectAll = true},
                            this);
    edOrg = Search->addTextFilter(QStringLiteral("企业名称"), "edOrg", 150, 3);
    Search->addFilter(QStringLiteral("所在地区"), buildRegionBox(), 3);
    cbType = Search->addComboFilter(QStringLiteral("机构类型"), "cbType",
                                    TFrmOrgSelect::OrgTypeFilterItems(), 1);
    Search->setFocusAfterQuery(edOrg);
    Search->setAfterQuery([this] { BtnSave->setEnabled(HasRows(cdsQuery)); });
    DataGridView* grid = Search->grid();
    fitColumnWidths(grid);

    BtnSave = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), Search);
    BtnCancel = PlainButton(QStringLiteral("关闭"), QStringLiteral("BtnCancel"), Search);
    Search->addButtonBar({BtnSave}, {BtnCancel});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Search);

    connect(grid->dataModel(), &QAbstractItemModel::modelReset, this,
            [grid] { fitColumnWidths(grid); });
    connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { BtnSaveClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bdRegionSelect, &QToolButton::clicked, this,
            Guarded([this] { bdRegionPropertiesButtonClick(0); }));
    connect(bdRegionClear, &QToolButton::clicked, this,
            Guarded([this] { bdRegionPropertiesButtonClick(1); }));
    bdRegion->installEventFilter(this);
    // A type chosen in the current row ticks it; other edits do not.
    new FieldChangeWatch(
        cdsQuery, kOrgTypeId,
        [this](int row) {
            if (cdsQuery->bookmark() == cdsQuery->bookmarkAt(row))
                GridQueryViewORG_TYPE_IDPropertiesEditValueChanged();
        },
        this);
}

QWidget* TFrmUniUnionOrgNew::buildRegionBox()
{
    auto* box = new QWidget;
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

bool TFrmUniUnionOrgNew::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops Enter here, so QDialog does not go on to press a default button.
    if (watched == bdRegion && IsEnterKey(event)) {
        RunGuarded([this] { bdRegionKeyPress(); });
        return true;
    }
    return TBaseDialog::eventFilter(watched, event);
}

void TFrmUniUnionOrgNew::FormShow()
{
    setWindowTitle(QStringLiteral("新增成员"));
    Search->topBar()->setVisible(true);
    BtnSave->setVisible(true);
    Search->pager()->setVisible(true);
    LoadOrgTypes();
}

void TFrmUniUnionOrgNew::LoadOrgTypes()
{
    cdsOrgType->close();
    SoapCtrl->SQLQuery(OrgTypeSql(UnionId), 0, 0, cdsOrgType, 2);
    // Without types the columns from buildUi stay, and the type box in the grid has nothing to
    // offer.
    if (cdsOrgType->isEmpty())
        return;
    QList<ImageComboItem> items;
    // Reading by row number leaves the cursor of cdsOrgType where it is.
    for (int row = 0; row < cdsOrgType->recordCount(); ++row)
        items.append({cdsOrgType->valueAt(row, cdsOrgType->fieldIndex("org_type_id")).toString(),
                      cdsOrgType->valueAt(row, cdsOrgType->fieldIndex("org_type_name")).toString(),
                      {}});
    Search->grid()->dataModel()->setColumns(memberColumns(items));
}

// Index 0 opens the region picker and 1 clears the region. Text and RegionId change together in
// both cases, since the query filters by RegionId and not by the text. Cancelling the picker
// changes neither.
void TFrmUniUnionOrgNew::bdRegionPropertiesButtonClick(int buttonIndex)
{
    if (buttonIndex == 1) {
        bdRegion->clear();
        RegionId.clear();
        return;
    }
    TFrmRegionSelect picker(this);
    picker.setSearchText(bdRegion->text());
    if (picker.exec() != QDialog::Accepted)
        return;
    RegionId = picker.RegionId;
    bdRegion->setText(picker.RegionName);
}

// Enter runs the query once a region is chosen and shown; before that it opens the picker with the
// typed text. So a first Enter can choose the region and a second one searches.
void TFrmUniUnionOrgNew::bdRegionKeyPress()
{
    if (!RegionId.isEmpty() && !bdRegion->text().isEmpty())
        Search->queryAction()->trigger();
    else
        bdRegionPropertiesButtonClick(0);
}

// Choosing a member type ticks the row and shows the type's roles; they are not posted.
void TFrmUniUnionOrgNew::GridQueryViewORG_TYPE_IDPropertiesEditValueChanged()
{
    if (cdsQuery->isEmpty())
        return;
    cdsQuery->edit();
    cdsQuery->setValue(kSelected, QStringLiteral("1"));
    if (HasRows(cdsOrgType) && cdsOrgType->locate(kOrgTypeId, {cdsQuery->asString(kOrgTypeId)})) {
        for (const char* field :
             {"BUYER_FLAG", "SALER_FLAG", "SENDER_FLAG", "ADMIN_FLAG", "REMARK"})
            cdsQuery->setValue(QLatin1String(field), cdsOrgType->value(QLatin1String(field)));
    }
    cdsQuery->post();
}

// A new member as posted: the current candidate row with the type chosen for it.
RecordDeclaration TFrmUniUnionOrgNew::Declaration() const
{
    const auto text = [](const QString& field) { return FieldDef{field, FieldType::String, 24}; };
    return RecordDeclaration(
        {}, {RecordColumn::held(text(UniUnionField::UnionId), [this] { return UnionId; }),
             RecordColumn::held(text(UniOrgField::OrgId),
                                [this] { return cdsQuery->asString(UniOrgField::OrgId); }),
             RecordColumn::held(text(kOrgTypeId),
                                [this] { return cdsQuery->asString(kOrgTypeId).trimmed(); })});
}

void TFrmUniUnionOrgNew::BtnSaveClick()
{
    if (!HasRows(cdsQuery))
        return;
    const ClientDataSet::ControlsGuard held(*cdsQuery);
    BusinessPost post(kUniUnionOrgClass, QStringLiteral("insert_update_UniUnionOrg"), kLogUser);
    const RecordDeclaration member = Declaration();
    // One row per ticked organisation of the loaded page.
    for (cdsQuery->first(); !cdsQuery->eof(); cdsQuery->next()) {
        if (cdsQuery->asString(kSelected) != QLatin1String("1"))
            continue;
        if (cdsQuery->asString(kOrgTypeId).trimmed().isEmpty()) {
            ShowInfoBox(QStringLiteral("请选择成员机构类型！"), QStringLiteral("提示"));
            return;
        }
        post.addRow(member.postRow());
    }
    if (post.isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择机构！"), QStringLiteral("提示"));
        return;
    }
    if (!AskYesNo(QStringLiteral("是否要新增[") + QString::number(post.rowCount())
                      + QStringLiteral("]") + QStringLiteral("个成员"),
                  false, QStringLiteral("系统提示")))
        return;
    const PostResults results = post.send();
    if (results.succeeded())
        accept();
    else
        showSaveRefusal(results);
}

// The list is stored whole or not at all; when the server names the organisation it refused,
// that row becomes current and the operator is told which one to untick.
void TFrmUniUnionOrgNew::showSaveRefusal(const PostResults& results)
{
    const QString refusedId = results.value(0, QStringLiteral("ORG_ID"));
    if (refusedId.isEmpty() || !cdsQuery->locate(QStringLiteral("ORG_ID"), {refusedId})) {
        ShowPostAnswer(kSaveAnswers, results.code());
        return;
    }
    ShowInfoBox(QStringLiteral("机构“%1”已删除或已停用，不能加入集团，本次勾选的机构均未保存。"
                               "请取消勾选该机构后再保存！")
                    .arg(cdsQuery->asString(QStringLiteral("ORG_NAME"))),
                QStringLiteral("提示"));
}
