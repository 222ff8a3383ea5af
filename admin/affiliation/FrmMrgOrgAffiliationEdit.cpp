#include "admin/affiliation/FrmMrgOrgAffiliationEdit.h"

#include "admin/affiliation/AffiliationFields.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/RecordDeclaration.h"
#include "admin/common/forms/TreeCodeBox.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace F = AffiliationField;

namespace {

const char* const kParentCode = "edParentCode";
const char* const kParentName = "edParentName";
const char* const kCode = "edTREE_CODE";
const char* const kOrgName = "edOrgName";

// Answers after which the node counts as not saved. BtnSaveClick stops when show reports a match,
// so the boxes keep their text for another try.
const PostAnswers kSaveAnswers{
    {QStringLiteral("-2"), MessageKind::Info, QStringLiteral("已存在该机构，不能保存！")},
    {QStringLiteral("-1"), MessageKind::Info, QStringLiteral("编码重复！")},
    {QStringLiteral("0"), MessageKind::Info, QStringLiteral("保存失败！")}};

} // namespace

// Ends inside the WHERE clause, so a further condition can follow with AND.
const QString TFrmMrgOrgAffiliationEdit::kOrgBaseSql =
    QStringLiteral("SELECT * FROM BAS_ORG WHERE LAST_OPERATE<>'D' ");

TFrmMrgOrgAffiliationEdit::TFrmMrgOrgAffiliationEdit(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("机构从属维护"), QSize(360, 178))
{
    buildUi();
    connectHandlers();
}

TFrmMrgOrgAffiliationEdit::~TFrmMrgOrgAffiliationEdit() = default;

QString TFrmMrgOrgAffiliationEdit::NextCodeSqlFor(const QString& parentOrgId, bool topLevel)
{
    // parentOrgId plays no part at the top level: those nodes have a null parent, which SQL finds
    // with IS NULL and never with an equals sign.
    if (topLevel)
        return QStringLiteral(" SELECT NVL(MAX(TREE_CODE)+1,'1') AS CODE  FROM "
                              "BAS_ORG_AFFILIATION  WHERE PARENT_ORGID IS NULL and enable_flag "
                              "<>'D' ");
    // Highest sibling code plus one, so gaps are not filled, and nodes flagged D do not count, so
    // their codes can come up again. The addition makes a number of the code and drops leading
    // zeros: siblings 000101 and 000103 give 104, which TreeCode::Proposed turns into the box
    // text. NVL covers a parent without children.
    return QStringLiteral(" SELECT nvl(Max(TREE_CODE)+1,'01') AS CODE  FROM BAS_ORG_AFFILIATION "
                          " WHERE PARENT_ORGID=")
           + QuotedStr(parentOrgId) + QStringLiteral(" and enable_flag <>'D' ");
}

QString TFrmMrgOrgAffiliationEdit::FullCode() const
{
    // Parent 0001 and code 02 give 000102; at the top level the parent box is empty and the code
    // stands alone.
    return Record->trimmed(kParentCode) + Record->trimmed(kCode);
}

// Decided by the parent code box and not by ParentOrgId, so the opener must fill both or leave
// both empty.
bool TFrmMrgOrgAffiliationEdit::TopLevel() const { return Record->trimmed(kParentCode).isEmpty(); }

// The node's record, in post order. The server knows the node by its old organisation (ID);
// the organisation's names go to the opener's list only.
RecordDeclaration TFrmMrgOrgAffiliationEdit::Declaration() const
{
    const auto text = [](const QString& field, int size) {
        return FieldDef{field, FieldType::String, size};
    };
    return RecordDeclaration(
        {RecordField::line(QStringLiteral("父级编码："), kParentCode).readOnly(),
         RecordField::line(QStringLiteral("父级名称："), kParentName).readOnly(),
         RecordField::line(QStringLiteral("编    码："), kCode)},
        {
            RecordColumn::held(text(QStringLiteral("ID"), 24), [this] { return OldOrgId; })
                .notListed(),
            RecordColumn::held(text(F::OrgId, 24), [this] { return ChosenOrgId; }),
            RecordColumn::held(text(F::ParentOrgId, 24), [this] { return ParentOrgId; }),
            RecordColumn::held(text(F::TreeCode, 12), [this] { return FullCode(); }),
            RecordColumn::held(text(F::TreeLevel, 24), [this] { return TreeLevel; }),
            RecordColumn::shown(
                text(F::OrgName, 150),
                RecordField::picker(QStringLiteral("机    构："), kOrgName, F::OrgName))
                .notPosted(),
            RecordColumn::held(text(F::OrgAbbr, 150), [this] { return ChosenOrgAbbr; }).notPosted(),
        });
}

void TFrmMrgOrgAffiliationEdit::buildUi()
{
    Record = new RecordForm(this, Declaration().editors());
    // Not a tab stop: the proposal is usually right.
    Record->editor(kCode)->setFocusPolicy(Qt::ClickFocus);
    m_code = new TreeCodeBox(Record->lineEdit(kCode));
    auto* BtnSave = PlainButton(QStringLiteral("保存"), QStringLiteral("BtnSave"), this);
    auto* BtnClose = PlainButton(QStringLiteral("返回"), QStringLiteral("BtnClose"), this);
    connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { BtnSaveClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(Record->layout());
    layout->addStretch(1);
    layout->addLayout(ButtonBar({BtnSave}, {BtnClose}));
}

void TFrmMrgOrgAffiliationEdit::connectHandlers()
{
    connect(Record->pickerButton(kOrgName), &QToolButton::clicked, this,
            Guarded([this] { cxMasterOrgNamePropertiesButtonClick(); }));
    connect(m_code, &TreeCodeBox::leftWithNonDigits, this, Guarded([this] { edTREE_CODEExit(); }));
    // A typed name is a search text, not the chosen organisation: the list would show it.
    connect(Record->lineEdit(kOrgName), &QLineEdit::textEdited, this,
            [this] { ChosenOrgId.clear(); });
    // The form sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Enter moves on like Tab; in the organisation box it also opens the picker.
bool TFrmMrgOrgAffiliationEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsEnterKey(event))
        return TBaseDialog::eventFilter(watched, event);
    RunGuarded([this, watched] {
        focusNextChild();
        if (watched == Record->editor(kOrgName) && Record->pickerButton(kOrgName)->isEnabled())
            cxMasterOrgNamePropertiesButtonClick();
    });
    // The key goes no further, so Enter on a button moves the focus on and does not click it.
    return true;
}

void TFrmMrgOrgAffiliationEdit::FormShow()
{
    const bool topLevel = TopLevel();
    m_code->setTypedMaxLength(topLevel ? TreeCode::kTopLength : TreeCode::kLevelLength);
    NextCodeSql = NextCodeSqlFor(ParentOrgId, topLevel);
    // Modify keeps the code and the organisation that the opener put in the boxes.
    if (Mode == RecordMode::Insert) {
        ClearEditors();
        ProposeNextCode();
    }
    // Comes last because a proposal changes the code that the level is worked out from.
    TreeLevel = TreeCode::LevelOfCode(FullCode());
}

void TFrmMrgOrgAffiliationEdit::ClearEditors()
{
    // ChosenOrgAbbr may stay, since the picker sets it together with the id that a save requires.
    // The parent boxes stay as well, for the next node under the same parent.
    ChosenOrgId.clear();
    Record->clear(kCode);
    Record->clear(kOrgName);
}

void TFrmMrgOrgAffiliationEdit::ProposeNextCode()
{
    ClientDataSet next;
    SoapCtrl->SQLQuery(NextCodeSql, 0, 0, &next, 1);
    const QString code = HasRows(&next) ? next.asString(QStringLiteral("CODE")) : QString();
    Record->setText(kCode, TreeCode::Proposed(code, TopLevel()));
}

void TFrmMrgOrgAffiliationEdit::edTREE_CODEExit()
{
    ShowWarningBox(QStringLiteral("编码中含有非法字符！"), QStringLiteral("警告"));
    Record->setText(kCode, Record->trimmed(kParentCode));
    QWidget* code = Record->editor(kCode);
    FocusIfShown(code);
}

void TFrmMrgOrgAffiliationEdit::cxMasterOrgNamePropertiesButtonClick()
{
    TFrmOrgSelect picker(this);
    picker.setSearchText(Record->text(kOrgName));
    picker.BaseSql = kOrgBaseSql;
    if (picker.exec() != QDialog::Accepted)
        return;
    ChosenOrgId = picker.OrgId;
    // Filling the box from code does not raise textEdited, which Qt sends for user input only, so
    // the id stored above survives.
    Record->setText(kOrgName, picker.OrgName);
    ChosenOrgAbbr = picker.OrgAbbr;
}

bool TFrmMrgOrgAffiliationEdit::validateInput()
{
    // Only the length is tested here: 0001 passes at the top level and fails under a parent, 01
    // the other way round.
    const int length = static_cast<int>(Record->trimmed(kCode).size());
    if (TopLevel() && length != TreeCode::kTopLength) {
        ShowInfoBox(QStringLiteral("请输入 4 位编码！"), QStringLiteral("提示"));
        Record->editor(kCode)->setFocus();
        return false;
    }
    if (!TopLevel() && length != TreeCode::kLevelLength) {
        ShowInfoBox(QStringLiteral("请输入 2 位编码！"), QStringLiteral("提示"));
        Record->editor(kCode)->setFocus();
        return false;
    }
    // Tests the id and not the box text, so a name that was typed but not picked is refused.
    if (ChosenOrgId.isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择机构！"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

void TFrmMrgOrgAffiliationEdit::BtnSaveClick()
{
    if (!validateInput())
        return;
    // From the code as posted: a code typed over a longer proposal changes its level.
    TreeLevel = TreeCode::LevelOfCode(FullCode());
    BusinessPost post(kOrgAffiliationClass, QStringLiteral("insertUpdateOrgAffiliation"),
                      kLastAndLogUser);
    post.addRow(Declaration().postRow(*Record));
    const std::optional<PostResults> results = SendShowingFailure(post);
    if (!results || ShowPostAnswer(kSaveAnswers, results->code()) || !results->succeeded())
        return;
    if (Mode != RecordMode::Insert || !DataSet) {
        accept();
        return;
    }
    appendToDataSet();
    ClearEditors();
    ProposeNextCode();
    focusOrgName();
    TreeLevel = TreeCode::LevelOfCode(FullCode());
}

void TFrmMrgOrgAffiliationEdit::appendToDataSet() { Declaration().appendTo(*DataSet, *Record); }

void TFrmMrgOrgAffiliationEdit::focusOrgName()
{
    QWidget* box = Record->editor(kOrgName);
    FocusIfShown(box);
}
