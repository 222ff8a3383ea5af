/*
 * Lets the user enter or change one group and saves it to the server. The caller fills the ids and
 * boxes before showing it, and an empty parent code marks a top-level group, which decides the
 * code length, the suggested number and the checks. Saving runs the input checks, posts one
 * parameter row and acts on the returned code, closing only on success. A new group is also
 * appended to the caller's dataset, while for a change the caller updates its own row.
 */
#include "admin/union/UniUnionEdit.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/union/OrgSelect.h"
#include "admin/union/RegionSelect.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The same size as the REMARK field in unionFields, so a remark that fits the box also fits the
// row.
constexpr int RemarkMaxLength = 100;

// Accepts the ASCII digits 0 to 9 only; QChar::isDigit would also let through digits of other
// scripts. Empty text counts as valid, so callers that need a value must check for that
// separately.
bool onlyDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The columns for a dataset that hasn't been opened by a query yet. They need to cover every field
// written in appendToDataSet. The 12 characters of UNION_CODE hold the longest code, 4 for the top
// level plus four steps of 2.
QList<FieldDef> unionFields()
{
    return {{QStringLiteral("UNION_ID"), FieldType::String, 24},
            {QStringLiteral("PARENT_ID"), FieldType::String, 24},
            {QStringLiteral("UNION_CODE"), FieldType::String, 12},
            {QStringLiteral("UNION_NAME"), FieldType::String, 24},
            {QStringLiteral("UNION_TYPE"), FieldType::String, 1},
            {QStringLiteral("REGION_ID"), FieldType::String, 24},
            {QStringLiteral("REGION_NAME"), FieldType::String, 300},
            {QStringLiteral("MASTER_ORGID"), FieldType::String, 24},
            {QStringLiteral("MASTER_ORGNAME"), FieldType::String, 300},
            {QStringLiteral("REMARK"), FieldType::String, 100}};
}

} // namespace

// The widgets have to exist before connectHandlers runs, since it connects to them and installs
// the event filter on the children present at that moment.
TFrmUniUnionEdit::TFrmUniUnionEdit(QWidget* parent) : TBaseDialog(parent)
{
    buildUi();
    connectHandlers();
    ApplyUniformStyle(this);
}

TFrmUniUnionEdit::~TFrmUniUnionEdit() = default;

// More than a display value: whether this text is empty decides between top level and child
// throughout the dialog. It has to be set before FormShow runs.
void TFrmUniUnionEdit::setParentCode(const QString& text) { edParentCode->setText(text); }
QString TFrmUniUnionEdit::parentCode() const { return edParentCode->text(); }
void TFrmUniUnionEdit::setParentName(const QString& text) { edParentName->setText(text); }
QString TFrmUniUnionEdit::parentName() const { return edParentName->text(); }
// Takes only the group's own part of the code, without the parent's. Setting it from code doesn't
// raise textEdited, so limitCode isn't applied to it.
void TFrmUniUnionEdit::setUnionCode(const QString& text) { edUnion_CODE->setText(text); }
QString TFrmUniUnionEdit::unionCode() const { return edUnion_CODE->text(); }
void TFrmUniUnionEdit::setUnionName(const QString& text) { edUnion_NAME->setText(text); }
QString TFrmUniUnionEdit::unionName() const { return edUnion_NAME->text(); }
// Works with the stored value, such as "2", not with the caption shown in the list; unionTypeText
// returns the caption.
void TFrmUniUnionEdit::setUnionType(const QString& value) { cbUnion_TYPE->setValue(value); }
QString TFrmUniUnionEdit::unionType() const { return cbUnion_TYPE->value(); }
QString TFrmUniUnionEdit::unionTypeText() const { return cbUnion_TYPE->currentText(); }
// Changes the visible name only. RegionId is a separate field that the caller sets alongside it,
// and the same goes for the managing organisation and MasterOrgId.
void TFrmUniUnionEdit::setRegionName(const QString& text) { edRegionName->setText(text); }
QString TFrmUniUnionEdit::regionName() const { return edRegionName->text(); }
void TFrmUniUnionEdit::setMasterOrgName(const QString& text) { edMasterOrgName->setText(text); }
QString TFrmUniUnionEdit::masterOrgName() const { return edMasterOrgName->text(); }
void TFrmUniUnionEdit::setRemark(const QString& text) { cxREMARK->setPlainText(text); }
QString TFrmUniUnionEdit::remark() const { return cxREMARK->toPlainText(); }

// Builds the query for the next free code among the siblings. Adding 1 makes Oracle treat the code
// as a number, so leading zeros are lost: '0007' gives 8, and '000102' gives 103. ProposedCode
// puts the zeros back. When there are no siblings the NVL default starts the numbering, and
// parentId isn't used for the top level.
QString TFrmUniUnionEdit::NextCodeSqlFor(const QString& parentId, bool topLevel)
{
    if (topLevel)
        return QStringLiteral(" SELECT NVL(MAX(Union_CODE)+1,'1') AS CODE  FROM Uni_Union "
                              " WHERE PARENT_ID IS NULL    AND ENABLE_FLAG <> 'D'");
    return QStringLiteral(" SELECT nvl(Max(Union_CODE)+1,'01') AS CODE  FROM Uni_Union "
                          " WHERE PARENT_ID=")
           + QuotedStr(parentId) + QStringLiteral("   AND ENABLE_FLAG <> 'D'");
}

// Turns the query's number into the text for the code box. For a child the last two digits count:
// "103" gives "03", and a lone "1" becomes "01". For the top level "8" is padded to "0008".
QString TFrmUniUnionEdit::ProposedCode(const QString& nextCode, bool topLevel)
{
    if (!topLevel) {
        const QString lastTwo = nextCode.right(2);
        return lastTwo.size() == 1 ? QStringLiteral("0") + lastTwo : lastTwo;
    }
    // A number such as "10000" no longer fits the 4 digits of a top-level code, so nothing is
    // proposed and the box is left for the user to fill.
    if (nextCode.size() > 4)
        return {};
    return nextCode.rightJustified(4, QLatin1Char('0'));
}

void TFrmUniUnionEdit::buildUi()
{
    setWindowTitle(QStringLiteral("集团维护"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(336, 311);

    // Created before the first addLineRow call, which adds to this grid. The order of the calls
    // below sets the order of the rows and also the tab order.
    fields = new QGridLayout;
    fields->setHorizontalSpacing(4);
    fields->setVerticalSpacing(6);
    edParentCode = addLineRow(QStringLiteral("父级编码："), QStringLiteral("edParentCode"));
    edParentName = addLineRow(QStringLiteral("父级名称："), QStringLiteral("edParentName"));
    edUnion_CODE = addLineRow(QStringLiteral("集团编码："), QStringLiteral("edUnion_CODE"));
    edUnion_NAME = addLineRow(QStringLiteral("集团名称："), QStringLiteral("edUnion_NAME"));
    // The parent boxes are for reading only. With click focus Tab passes them by, but their text
    // can still be selected and copied with the mouse.
    for (QLineEdit* readOnlyBox : {edParentCode, edParentName}) {
        readOnlyBox->setReadOnly(true);
        readOnlyBox->setFocusPolicy(Qt::ClickFocus);
    }
    // Tab skips the code as well, because a suggestion is already filled in; a click still allows
    // it to be changed.
    edUnion_CODE->setFocusPolicy(Qt::ClickFocus);
    edUnion_NAME->setMaxLength(24);

    cbUnion_TYPE = new ImageComboBox(this);
    cbUnion_TYPE->setObjectName(QStringLiteral("cbUnion_TYPE"));
    cbUnion_TYPE->addValueItem(QStringLiteral("卫生局 "), QStringLiteral("1"));
    cbUnion_TYPE->addValueItem(QStringLiteral("采购小组"), QStringLiteral("2"));
    cbUnion_TYPE->addValueItem(QStringLiteral("采购联合体"), QStringLiteral("3"));
    // Starts with no type chosen, so an unset type can be told from the first entry in the list.
    cbUnion_TYPE->setCurrentIndex(-1);
    const int typeRow = fields->rowCount();
    fields->addWidget(new QLabel(QStringLiteral("集团类型："), this), typeRow, 0);
    fields->addWidget(cbUnion_TYPE, typeRow, 1);

    // The name is left empty because addLineRow ignores it when a box is given. buttonBox names
    // the line edit itself and stores both new widgets in the members passed by reference.
    addLineRow(QStringLiteral("所属地区："), QString(),
               buttonBox(edRegionName, edRegionNameButton, QStringLiteral("edRegionName")));
    addLineRow(
        QStringLiteral("主管机构："), QString(),
        buttonBox(edMasterOrgName, edMasterOrgNameButton, QStringLiteral("edMasterOrgName")));

    cxREMARK = new QPlainTextEdit(this);
    cxREMARK->setObjectName(QStringLiteral("cxREMARK"));
    // Tab leaves the remark box instead of typing a tab into it, which keeps keyboard movement the
    // same as in the other fields.
    cxREMARK->setTabChangesFocus(true);
    const int remarkRow = fields->rowCount();
    auto* remarkLabel = new QLabel(QStringLiteral("备    注："), this);
    remarkLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fields->addWidget(remarkLabel, remarkRow, 0);
    fields->addWidget(cxREMARK, remarkRow, 1);
    fields->setRowStretch(remarkRow, 1);

    BtnSave = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), this);
    BtnClose = PlainButton(QStringLiteral("返回"), QStringLiteral("BtnClose"), this);
    QHBoxLayout* buttons = ButtonBar({BtnSave}, {BtnClose});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(fields, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

// A label and a box in the next row; a plain line edit unless box is given.
QLineEdit* TFrmUniUnionEdit::addLineRow(const QString& caption, const QString& name, QWidget* box)
{
    // Stays null when the caller supplies the box, so the return value is useful only for plain
    // rows.
    QLineEdit* edit = nullptr;
    if (!box) {
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        box = edit;
    }
    const int row = fields->rowCount();
    fields->addWidget(new QLabel(caption, this), row, 0);
    fields->addWidget(box, row, 1);
    return edit;
}

// A line edit with its "选择" button, as one box.
QWidget* TFrmUniUnionEdit::buttonBox(QLineEdit*& edit, QToolButton*& button, const QString& name)
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit = new QLineEdit(box);
    edit->setObjectName(name);
    button = new QToolButton(box);
    button->setObjectName(name + QStringLiteral("Button"));
    button->setText(QStringLiteral("选择"));
    // Without focus of its own, the button leaves the cursor in the line edit when clicked, and
    // Tab goes directly to the next field.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return box;
}

// Connects the buttons and the length limits, then installs the event filter on each existing
// child. A widget created after this call wouldn't pass its keys through the dialog.
void TFrmUniUnionEdit::connectHandlers()
{
    connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { BtnSaveClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(edRegionNameButton, &QToolButton::clicked, this,
            Guarded([this] { edRegionNamePropertiesButtonClick(); }));
    connect(edMasterOrgNameButton, &QToolButton::clicked, this,
            Guarded([this] { edMasterOrgNamePropertiesButtonClick(); }));
    connect(cxREMARK, &QPlainTextEdit::textChanged, this, [this] { limitRemark(); });
    // textEdited is raised for user input only, so the setText inside limitCode can't call it
    // again.
    connect(edUnion_CODE, &QLineEdit::textEdited, this,
            [this](const QString& edited) { limitCode(edited); });
    // The form sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// QPlainTextEdit has no maximum length, so overlong text is cut back after each change. 105
// characters, typed or pasted, become the first 100.
void TFrmUniUnionEdit::limitRemark()
{
    const QString text = cxREMARK->toPlainText();
    if (text.size() <= RemarkMaxLength)
        return;
    // Setting the text would raise textChanged and enter this method again, so signals are held
    // back until it returns. The cursor is moved afterwards because setPlainText puts it at the
    // start.
    const QSignalBlocker blocker(cxREMARK);
    cxREMARK->setPlainText(text.left(RemarkMaxLength));
    cxREMARK->moveCursor(QTextCursor::End);
}

// Cuts the code to the length for its level, which FormShow sets. With a limit of 2, typing 5
// after "01" gives "015" and is cut back to "01".
void TFrmUniUnionEdit::limitCode(const QString& edited)
{
    if (edited.size() <= m_codeMaxLength)
        return;
    // The position is read before setText, which moves the cursor to the end, and is capped
    // because the old position may lie beyond the shortened text.
    const int cursor = std::min<int>(edUnion_CODE->cursorPosition(), m_codeMaxLength);
    edUnion_CODE->setText(edited.left(m_codeMaxLength));
    edUnion_CODE->setCursorPosition(cursor);
}

bool TFrmUniUnionEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is consumed for every watched child, so it neither presses a button nor starts a new
    // line in the remark; it moves the focus on instead.
    if (IsEnterKey(event)) {
        RunGuarded([this, watched] { editorEnterPressed(watched); });
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        if (watched == edUnion_CODE
            && !edUnion_CODEKeyPress(static_cast<QKeyEvent*>(event)->text()))
            return true;
    } else if (event->type() == QEvent::FocusOut && watched == edUnion_CODE && isVisible()) {
        // Switching to another window or opening a popup menu also takes the focus, but the user
        // hasn't finished with the box then. Skipping those two reasons avoids a warning in the
        // middle of typing.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunGuarded([this] { edUnion_CODEExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Digits only among the characters typed; control keys (Backspace, Delete, ...) pass.
bool TFrmUniUnionEdit::edUnion_CODEKeyPress(const QString& typed) const
{
    // Keys such as the arrows carry no text and Backspace carries an unprintable character, so
    // both get through. Pasted text doesn't arrive as typed characters; edUnion_CODEExit checks
    // the whole box for that case.
    for (const QChar c : typed)
        if (c.isPrint() && !onlyDigits(QString(c)))
            return false;
    return true;
}

// Enter moves on like Tab; in the two picker boxes it also opens the picker when needed.
void TFrmUniUnionEdit::editorEnterPressed(QObject* watched)
{
    // The focus moves first, so when a picker opened below closes again the user is already at the
    // next field.
    focusNextChild();
    if (watched == edRegionName && edRegionNameButton->isEnabled()
        && (RegionId.isEmpty() || edRegionName->text().isEmpty()))
        edRegionNamePropertiesButtonClick();
    else if (watched == edMasterOrgName && edMasterOrgNameButton->isEnabled()
             && MasterOrgId.isEmpty())
        edMasterOrgNamePropertiesButtonClick();
}

// Prepares the dialog from what the caller has set. The level is taken from the parent code,
// giving at most 4 digits for a top-level group and 2 for a child.
void TFrmUniUnionEdit::FormShow()
{
    CentreOnScreen(this);
    const bool topLevel = edParentCode->text().isEmpty();
    m_codeMaxLength = topLevel ? 4 : 2;
    NextCodeSql = NextCodeSqlFor(ParentId, topLevel);
    // When modifying, the values passed in by the caller must stay, so clearing the boxes and
    // suggesting a code are reserved for inserting.
    if (EditMode != QLatin1String("Insert"))
        return;
    edUnion_NAME->clear();
    cbUnion_TYPE->setCurrentIndex(-1);
    edRegionName->clear();
    edMasterOrgName->clear();
    cxREMARK->clear();
    SuggestCode();
}

// Fills in a code based on the highest one present now. Nothing is reserved by this: someone else
// may save the same code first, and the server then answers with "-1" when this group is posted.
void TFrmUniUnionEdit::SuggestCode()
{
    ClientDataSet next;
    SoapCtrl->SQLQuery(NextCodeSql, 0, 0, &next, 1);
    const QString code =
        next.active() && !next.isEmpty() ? next.asString(QStringLiteral("CODE")) : QString();
    edUnion_CODE->setText(ProposedCode(code, edParentCode->text().isEmpty()));
}

void TFrmUniUnionEdit::edUnion_CODEExit()
{
    // An empty box passes here, because onlyDigits accepts it; the missing code is reported by
    // validateInput when saving.
    if (onlyDigits(edUnion_CODE->text()))
        return;
    ShowWarningBox(QStringLiteral("编码中含有非法字符！"), QStringLiteral("警告"));
    edUnion_CODE->setText(edParentCode->text().trimmed());
    if (edUnion_CODE->isVisible() && edUnion_CODE->isEnabled())
        edUnion_CODE->setFocus();
}

// Opens the region picker with the current text as its search. Id and name are replaced together,
// and only on acceptance, so cancelling keeps the earlier pair. The id is what gets saved; the
// name is for display.
void TFrmUniUnionEdit::edRegionNamePropertiesButtonClick()
{
    TFrmRegionSelect picker(this);
    picker.setSearchText(edRegionName->text());
    if (picker.exec() != QDialog::Accepted)
        return;
    RegionId = picker.RegionId;
    edRegionName->setText(picker.RegionName);
}

// Works like the region picker, with a base query that has no condition of its own. It must be set
// before exec().
void TFrmUniUnionEdit::edMasterOrgNamePropertiesButtonClick()
{
    TFrmOrgSelect picker(this);
    picker.setSearchText(edMasterOrgName->text());
    picker.BaseSql = QStringLiteral("SELECT * FROM BAS_ORG ");
    if (picker.exec() != QDialog::Accepted)
        return;
    MasterOrgId = picker.OrgId;
    edMasterOrgName->setText(picker.OrgName);
}

// Stops at the first problem, so the user sees one message at a time. Region, type and remark
// aren't checked and may stay empty.
bool TFrmUniUnionEdit::validateInput()
{
    const QString code = edUnion_CODE->text().trimmed();
    if (code.isEmpty()) {
        ShowInfoBox(QStringLiteral("请输入集团编码！"), QStringLiteral("提示"));
        return false;
    }
    const bool topLevel = edParentCode->text().trimmed().isEmpty();
    // The length must match exactly, not just stay within the limit, because codes are later taken
    // apart by position: UniModifyExecute cuts off the last two characters to find the parent.
    if (code.size() != (topLevel ? 4 : 2)) {
        ShowWarningBox(topLevel ? QStringLiteral("请输入 4 位集团编码！")
                                : QStringLiteral("请输入 2 位集团编码！"),
                       QStringLiteral("警告"));
        edUnion_CODE->setFocus();
        return false;
    }
    if (edUnion_NAME->text().trimmed().isEmpty()) {
        ShowInfoBox(QStringLiteral("请输入集团名称！"), QStringLiteral("提示"));
        return false;
    }
    // Tests the id and not the text, so a name typed by hand without choosing an organisation
    // isn't enough.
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
    // A server error is shown and the dialog stays open with its input intact, so saving can be
    // tried again. Other exceptions pass on to the Guarded wrapper.
    try {
        postUnion();
    } catch (const ServerError& error) {
        ShowInfoBox(error.message(), QStringLiteral("提示"));
    }
}

void TFrmUniUnionEdit::postUnion()
{
    // The server gets the full code: parent "0001" and own part "02" are sent as "000102". For a
    // top-level group the first part is empty.
    const QString unionCode = edParentCode->text().trimmed() + edUnion_CODE->text().trimmed();
    const QString unionType =
        cbUnion_TYPE->currentText().isEmpty() ? QString() : cbUnion_TYPE->value().trimmed();
    TSoapParamsList* send = SoapCtrl->SendList;
    // The parameter list is shared through SoapCtrl, so whatever an earlier post left in it has to
    // go first.
    send->Clear();
    send->NewParams();
    // One server method handles both inserting and updating. UniModifyExecute supplies this id,
    // while the two methods that add groups leave it unset.
    send->AddParam(QStringLiteral("UNION_ID"), UnionId);
    send->AddParam(QStringLiteral("PARENT_ID"), ParentId);
    send->AddParam(QStringLiteral("UNION_CODE"), unionCode);
    send->AddParam(QStringLiteral("UNION_NAME"), edUnion_NAME->text().trimmed());
    send->AddParam(QStringLiteral("UNION_TYPE"), unionType);
    send->AddParam(QStringLiteral("REGION_ID"), RegionId);
    send->AddParam(QStringLiteral("MASTER_ORGID"), MasterOrgId);
    send->AddParam(QStringLiteral("REMARK"), cxREMARK->toPlainText().trimmed());
    send->AddParam(QStringLiteral("LAST_USER"), RunParam.UserName);
    send->AddParam(QStringLiteral("LOG_USER_ID"), RunParam.UserId);
    send->AddParam(QStringLiteral("LOG_USER_NAME"), RunParam.UserName);
    send->PostParams();
    SoapCtrl->PostDataList(QStringLiteral("com.business.admin.UniUnion"),
                           QStringLiteral("insert_update_UniUnion"), send, SoapCtrl->ResultList);

    // Just "1" closes the dialog. "-2", "-1" and "0" each show a message and leave it open for
    // correction, and any other code leaves it open without one.
    const QString code = SoapCtrl->GetResultCode(0);
    if (code == QLatin1String("-2")) {
        ShowInfoBox(QStringLiteral("机构已存在！"), QStringLiteral("提示"));
    } else if (code == QLatin1String("-1")) {
        ShowInfoBox(QStringLiteral("集团编码重复！"), QStringLiteral("提示"));
    } else if (code == QLatin1String("0")) {
        ShowInfoBox(QStringLiteral("保存失败！"), QStringLiteral("提示"));
    } else if (code == QLatin1String("1")) {
        // DataSet is optional: without it a new group is saved but not appended anywhere. The new
        // id comes from the server's answer, as the dialog has none for an inserted group. The row
        // is added before accept(), so it is in place when exec() returns.
        if (EditMode.compare(QLatin1String("Insert"), Qt::CaseInsensitive) == 0 && DataSet)
            appendToDataSet(SoapCtrl->GetParamValue(0, QStringLiteral("UNION_ID")), unionCode);
        accept();
    }
}

void TFrmUniUnionEdit::appendToDataSet(const QString& newUnionId, const QString& unionCode)
{
    // The list may never have been queried when the first group is added. Its columns are created
    // here then, since there would be no fields to write to.
    if (!DataSet->active())
        DataSet->createDataSet(unionFields());
    // Repeats the posted values in trimmed form so that the row matches what was sent. The region
    // and organisation names aren't posted, but the tree shows them, so without them those columns
    // would stay blank until the next query.
    DataSet->append();
    DataSet->setValue(QStringLiteral("UNION_ID"), newUnionId);
    DataSet->setValue(QStringLiteral("PARENT_ID"), ParentId);
    DataSet->setValue(QStringLiteral("UNION_CODE"), unionCode);
    DataSet->setValue(QStringLiteral("UNION_NAME"), edUnion_NAME->text().trimmed());
    DataSet->setValue(QStringLiteral("UNION_TYPE"), cbUnion_TYPE->value().trimmed());
    DataSet->setValue(QStringLiteral("REGION_ID"), RegionId);
    DataSet->setValue(QStringLiteral("REGION_NAME"), edRegionName->text().trimmed());
    DataSet->setValue(QStringLiteral("MASTER_ORGID"), MasterOrgId);
    DataSet->setValue(QStringLiteral("MASTER_ORGNAME"), edMasterOrgName->text().trimmed());
    DataSet->setValue(QStringLiteral("REMARK"), cxREMARK->toPlainText().trimmed());
    DataSet->post();
}
