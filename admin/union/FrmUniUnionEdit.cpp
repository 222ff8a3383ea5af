#include "admin/union/FrmUniUnionEdit.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/forms/FrmRegionSelect.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/forms/RecordDialogBody.h"
#include "admin/common/forms/TreeCodeBox.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/union/UnionFields.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

namespace F = UniUnionField;

namespace {

const char* const kCode = "edUnion_CODE";
const char* const kParentCode = "edParentCode";

const PostAnswers kSaveAnswers{
    {QStringLiteral("-2"), MessageKind::Info, QStringLiteral("机构已存在！")},
    {QStringLiteral("-1"), MessageKind::Info, QStringLiteral("集团编码重复！")},
    {QStringLiteral("0"), MessageKind::Info, QStringLiteral("保存失败！")}};

} // namespace

TFrmUniUnionEdit::TFrmUniUnionEdit(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("集团维护"), QSize(336, 311))
{
    buildUi();
    connectHandlers();
}

TFrmUniUnionEdit::~TFrmUniUnionEdit() = default;

// Builds the query for the highest sibling code plus one. Adding 1 turns the code into a number,
// which drops its leading zeros: "000102" gives 103 and "0007" gives 8. Without siblings the
// result is 1. ProposedCode restores the zeros.
QString TFrmUniUnionEdit::NextCodeSqlFor(const QString& parentId, bool topLevel)
{
    if (topLevel)
        return QStringLiteral(" SELECT NVL(MAX(Union_CODE)+1,'1') AS CODE  FROM Uni_Union "
                              " WHERE PARENT_ID IS NULL    AND ENABLE_FLAG <> 'D'");
    return QStringLiteral(" SELECT nvl(Max(Union_CODE)+1,'01') AS CODE  FROM Uni_Union "
                          " WHERE PARENT_ID=")
           + QuotedStr(parentId) + QStringLiteral("   AND ENABLE_FLAG <> 'D'");
}

// Cuts or pads the query result to the part shown in the code box. Below the top level the last
// two digits count: 103 gives "03" and 1 gives "01". At the top level 8 gives "0008", while 10000,
// the successor of 9999, gives an empty proposal because it does not fit in four digits.
QString TFrmUniUnionEdit::ProposedCode(const QString& nextCode, bool topLevel)
{
    if (!topLevel) {
        const QString lastTwo = nextCode.right(2);
        return lastTwo.size() == 1 ? QStringLiteral("0") + lastTwo : lastTwo;
    }
    if (nextCode.size() > 4)
        return {};
    return nextCode.rightJustified(4, QLatin1Char('0'));
}

QString TFrmUniUnionEdit::FullCode() const
{
    return Record->trimmed(kParentCode) + Record->trimmed(kCode);
}

bool TFrmUniUnionEdit::TopLevel() const { return Record->trimmed(kParentCode).isEmpty(); }

// The group's record, in post order. The region's and the supervisor's names go to the
// opener's list only: the server keeps their ids.
RecordDeclaration TFrmUniUnionEdit::Declaration()
{
    const auto text = [](const QString& field, int size) {
        return FieldDef{field, FieldType::String, size};
    };
    return RecordDeclaration(
        {RecordField::line(QStringLiteral("父级编码："), kParentCode).readOnly(),
         RecordField::line(QStringLiteral("父级名称："), "edParentName").readOnly(),
         RecordField::line(QStringLiteral("集团编码："), kCode)
             .required(QStringLiteral("请输入集团编码！"))},
        {RecordColumn::held(text(F::UnionId, 24), [this] { return UnionId; }),
         RecordColumn::held(text(F::ParentId, 24), [this] { return ParentId; }),
         RecordColumn::held(text(F::UnionCode, 12), [this] { return FullCode(); }),
         RecordColumn::shown(
             text(F::UnionName, 24),
             RecordField::line(QStringLiteral("集团名称："), "edUnion_NAME", F::UnionName)
                 .maxLength(24)
                 .required(QStringLiteral("请输入集团名称！"))),
         RecordColumn::shown(
             text(F::UnionType, 1),
             RecordField::combo(QStringLiteral("集团类型："), "cbUnion_TYPE", F::UnionType,
                                {{QStringLiteral("1"), QStringLiteral("卫生局 "), {}},
                                 {QStringLiteral("2"), QStringLiteral("采购小组"), {}},
                                 {QStringLiteral("3"), QStringLiteral("采购联合体"), {}}}))
             .postedAs([this] { return ShownUnionType(); }),
         RecordColumn::held(text(F::RegionId, 24), [this] { return RegionId; }),
         RecordColumn::shown(
             text(F::RegionName, 300),
             RecordField::picker(QStringLiteral("所属地区："), "edRegionName", F::RegionName))
             .notPosted(),
         RecordColumn::held(text(F::MasterOrgId, 24), [this] { return MasterOrgId; }),
         RecordColumn::shown(
             text(F::MasterOrgName, 300),
             RecordField::picker(QStringLiteral("主管机构："), "edMasterOrgName", F::MasterOrgName))
             .notPosted(),
         RecordColumn::shown(text(F::Remark, 100),
                             RecordField::memo(QStringLiteral("备    注："), "cxREMARK", F::Remark)
                                 .maxLength(100))});
}

// The type only while the box shows an item.
QString TFrmUniUnionEdit::ShownUnionType() const
{
    return Record->comboBox(F::UnionType)->currentText().isEmpty() ? QString()
                                                                   : Record->trimmed(F::UnionType);
}

void TFrmUniUnionEdit::buildUi()
{
    Record = new RecordForm(this, Declaration().editors());
    // Not a tab stop: the proposal is usually right.
    Record->editor(kCode)->setFocusPolicy(Qt::ClickFocus);
    m_code = new TreeCodeBox(Record->lineEdit(kCode));
    LayOutRecordDialog(
        this, *Record, [this] { BtnSaveClick(); }, QMargins(16, 12, 16, 12), 6);
}

void TFrmUniUnionEdit::connectHandlers()
{
    connect(Record->pickerButton(F::RegionName), &QToolButton::clicked, this,
            Guarded([this] { edRegionNamePropertiesButtonClick(); }));
    connect(Record->pickerButton(F::MasterOrgName), &QToolButton::clicked, this,
            Guarded([this] { edMasterOrgNamePropertiesButtonClick(); }));
    connect(m_code, &TreeCodeBox::leftWithNonDigits, this, Guarded([this] { edUnion_CODEExit(); }));
    // The form sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TFrmUniUnionEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (IsEnterKey(event)) {
        RunGuarded([this, watched] { editorEnterPressed(watched); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Enter moves on like Tab; in the two picker boxes it also opens the picker when needed.
void TFrmUniUnionEdit::editorEnterPressed(QObject* watched)
{
    // Focus moves first, so when a picker closes the user is already on the next control.
    focusNextChild();
    if (watched == Record->editor(F::RegionName) && Record->pickerButton(F::RegionName)->isEnabled()
        && (RegionId.isEmpty() || Record->text(F::RegionName).isEmpty()))
        edRegionNamePropertiesButtonClick();
    else if (watched == Record->editor(F::MasterOrgName)
             && Record->pickerButton(F::MasterOrgName)->isEnabled() && MasterOrgId.isEmpty())
        edMasterOrgNamePropertiesButtonClick();
}

void TFrmUniUnionEdit::FormShow()
{
    const bool topLevel = Record->text(kParentCode).isEmpty();
    m_code->setTypedMaxLength(topLevel ? TreeCode::kTopLength : TreeCode::kLevelLength);
    NextCodeSql = NextCodeSqlFor(ParentId, topLevel);
    if (EditMode != RecordMode::Insert)
        return;
    for (const QString& box :
         {F::UnionName, F::UnionType, F::RegionName, F::MasterOrgName, F::Remark})
        Record->clear(box);
    SuggestCode();
}

void TFrmUniUnionEdit::SuggestCode()
{
    ClientDataSet next;
    SoapCtrl->SQLQuery(NextCodeSql, 0, 0, &next, 1);
    const QString code = HasRows(&next) ? next.asString(QStringLiteral("CODE")) : QString();
    Record->setText(kCode, ProposedCode(code, Record->text(kParentCode).isEmpty()));
}

void TFrmUniUnionEdit::edUnion_CODEExit()
{
    if (TreeCode::OnlyDigits(Record->text(kCode)))
        return;
    ShowWarningBox(QStringLiteral("编码中含有非法字符！"), QStringLiteral("警告"));
    Record->setText(kCode, Record->trimmed(kParentCode));
    QWidget* code = Record->editor(kCode);
    FocusIfShown(code);
}

void TFrmUniUnionEdit::edRegionNamePropertiesButtonClick()
{
    TFrmRegionSelect picker(this);
    picker.setSearchText(Record->text(F::RegionName));
    if (picker.exec() != QDialog::Accepted)
        return;
    RegionId = picker.RegionId;
    Record->setText(F::RegionName, picker.RegionName);
}

void TFrmUniUnionEdit::edMasterOrgNamePropertiesButtonClick()
{
    TFrmOrgSelect picker(this);
    picker.setSearchText(Record->text(F::MasterOrgName));
    // The whole organisation table is offered, not just the members of the group.
    picker.BaseSql = QStringLiteral("SELECT * FROM BAS_ORG ");
    if (picker.exec() != QDialog::Accepted)
        return;
    MasterOrgId = picker.OrgId;
    Record->setText(F::MasterOrgName, picker.OrgName);
}

bool TFrmUniUnionEdit::validateInput()
{
    if (!Record->checkRequired({kCode}))
        return false;
    if (Record->trimmed(kCode).size()
        != (TopLevel() ? TreeCode::kTopLength : TreeCode::kLevelLength)) {
        ShowWarningBox(TopLevel() ? QStringLiteral("请输入 4 位集团编码！")
                                  : QStringLiteral("请输入 2 位集团编码！"),
                       QStringLiteral("警告"));
        Record->editor(kCode)->setFocus();
        return false;
    }
    if (!Record->checkRequired({F::UnionName}))
        return false;
    if (MasterOrgId.isEmpty()) {
        ShowWarningBox(QStringLiteral("请选择主管机构！"), QStringLiteral("警告"));
        return false;
    }
    return true;
}

void TFrmUniUnionEdit::BtnSaveClick()
{
    if (!validateInput())
        return;
    BusinessPost post(kUniUnionClass, QStringLiteral("insert_update_UniUnion"), kLastAndLogUser);
    post.addRow(Declaration().postRow(*Record));
    const std::optional<PostResults> results = SendShowingFailure(post);
    if (!results || ShowPostAnswer(kSaveAnswers, results->code()) || !results->succeeded())
        return;
    if (EditMode == RecordMode::Insert && DataSet)
        appendToDataSet(results->value(0, F::UnionId));
    accept();
}

void TFrmUniUnionEdit::appendToDataSet(const QString& newUnionId)
{
    Declaration().appendTo(*DataSet, *Record, {{F::UnionId, newUnionId}});
}
