#include "admin/union/FrmUniRuleConfigure.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/ListLoad.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Rule codes, matched against RULE_CODE on load and posted on save. The flag is posted as "1" or
// "0", the other rule as an ORG_ID.
const QString kFlagRule = QStringLiteral("UNI_JTCGDSH");
const QString kOrgRule = QStringLiteral("UNI_JTCGDSH_ORGID");
const QString kFlagRuleName = QStringLiteral("集团审核启用标志");
const QString kOrgRuleName = QStringLiteral("集团审核机构ID");

const PostAnswers kSaveAnswers{
    {QStringLiteral("0"), MessageKind::Error, QStringLiteral("设置失败！")}};

} // namespace

TFrmUniRuleConfigure::TFrmUniRuleConfigure(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("集团项目规则设置"), QSize(460, 250))
{
    buildUi();
}

TFrmUniRuleConfigure::~TFrmUniRuleConfigure() = default;

QString TFrmUniRuleConfigure::RulesSql(const QString& unionId)
{
    return QStringLiteral("SELECT * FROM UNI_Union_RULE WHERE Union_ID=") + QuotedStr(unionId);
}

// Selects the organisations joined to the group through UNI_ORG. A membership whose LAST_OPERATE
// is 'D' is left out, so it cannot be offered as reviewer. The pieces start with spaces because
// they are simply joined end to end.
QString TFrmUniRuleConfigure::MemberOrgSql(const QString& unionId)
{
    return QStringLiteral(" SELECT    A.*   FROM UNI_UNION C,    UNI_ORG B,    BAS_ORG A  WHERE "
                          "C.UNION_ID=")
           + QuotedStr(unionId) + QStringLiteral("   AND C.UNION_ID=B.UNION_ID ")
           + QStringLiteral("   AND B.ORG_ID=A.ORG_ID ")
           + QStringLiteral("   AND B.LAST_OPERATE <> 'D' ");
}

void TFrmUniRuleConfigure::buildUi()
{
    cdsUniRule = NamedDataSet("cdsUniRule", this);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildRulePage(), QStringLiteral("采购审核"));

    BtnOk = new QPushButton(QStringLiteral("确认"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    btnSave = new QPushButton(QStringLiteral("应用(&A)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setEnabled(false);
    BtnClose = new QPushButton(QStringLiteral("取消"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));

    QHBoxLayout* bottom = ButtonBar({}, {BtnOk, btnSave, BtnClose});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(bottom);

    connect(JTCGDSH_FLAG, &QCheckBox::clicked, this, [this] { JTCGDSH_FLAGClick(); });
    connect(JTCGDSH_FLAG, &QCheckBox::toggled, btnSave, [this] { btnSave->setEnabled(true); });
    connect(UNI_JTCGDSH_OrgText, &QLineEdit::textChanged, btnSave,
            [this] { btnSave->setEnabled(true); });
    connect(UNI_JTCGDSH_OrgButton, &QPushButton::clicked, this,
            Guarded([this] { UNI_JTCGDSH_OrgButtonClick(); }));
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] { btnSaveClick(); }));
    connect(BtnOk, &QPushButton::clicked, this, Guarded([this] { BtnOkClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TFrmUniRuleConfigure::buildRulePage()
{
    auto* page = new QWidget;
    auto* frame = new QGroupBox(QStringLiteral("采购单集团审核"), page);
    auto* explanation = new QLabel(
        QStringLiteral("启用采购单集团审核：指本集团内所有买方机构所做的采购单必须经过指定的集团"
                       "审核机构审核后，方可生成订单。"),
        frame);
    explanation->setWordWrap(true);
    JTCGDSH_FLAG = new QCheckBox(QStringLiteral("启用审核机构："), frame);
    JTCGDSH_FLAG->setObjectName(QStringLiteral("JTCGDSH_FLAG"));

    // One container for the text and its button, so a single setEnabled on it switches both.
    UNI_JTCGDSH_Org = new QWidget(frame);
    UNI_JTCGDSH_Org->setObjectName(QStringLiteral("UNI_JTCGDSH_Org"));
    UNI_JTCGDSH_OrgText = new QLineEdit(UNI_JTCGDSH_Org);
    UNI_JTCGDSH_OrgText->setObjectName(QStringLiteral("UNI_JTCGDSH_OrgText"));
    UNI_JTCGDSH_OrgButton = new QPushButton(QStringLiteral("选择"), UNI_JTCGDSH_Org);
    UNI_JTCGDSH_OrgButton->setObjectName(QStringLiteral("UNI_JTCGDSH_OrgButton"));
    UNI_JTCGDSH_OrgButton->setFixedWidth(48);
    auto* box = new QHBoxLayout(UNI_JTCGDSH_Org);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(UNI_JTCGDSH_OrgText, 1);
    box->addWidget(UNI_JTCGDSH_OrgButton);

    auto* flagRow = new QHBoxLayout;
    flagRow->addWidget(JTCGDSH_FLAG);
    flagRow->addWidget(UNI_JTCGDSH_Org, 1);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(explanation);
    frameLayout->addLayout(flagRow);
    frameLayout->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    return page;
}

void TFrmUniRuleConfigure::FormShow()
{
    // Also when the rules could not be read; the error then passes on.
    const auto settle = qScopeGuard([this] {
        UNI_JTCGDSH_Org->setEnabled(JTCGDSH_FLAG->isChecked());
        btnSave->setEnabled(false);
    });
    LoadRules();
}

void TFrmUniRuleConfigure::LoadRules()
{
    {
        ClientDataSet::ControlsGuard guard(*cdsUniRule);
        LoadList(cdsUniRule, RulesSql(UnionId), 1);
    }
    m_flagRuleStored = StoredFlagRule();
    if (cdsUniRule->isEmpty())
        return;
    if (cdsUniRule->locate(QStringLiteral("RULE_CODE"), {kFlagRule}))
        JTCGDSH_FLAG->setChecked(cdsUniRule->asString(QStringLiteral("RULE_VALUE"))
                                 == QStringLiteral("1"));
    if (cdsUniRule->locate(QStringLiteral("RULE_CODE"), {kOrgRule})) {
        AuditOrgId = cdsUniRule->asString(QStringLiteral("RULE_VALUE"));
        QString orgName;
        if (!AuditOrgId.isEmpty()) {
            ClientDataSet names;
            SoapCtrl->SQLQuery(QStringLiteral("SELECT ORG_NAME FROM BAS_ORG WHERE ORG_ID=")
                                   + QuotedStr(AuditOrgId),
                               0, 0, &names, 1);
            if (!names.isEmpty())
                orgName = names.asString(QStringLiteral("ORG_NAME"));
        }
        UNI_JTCGDSH_OrgText->setText(orgName);
    }
}

// Tells whether a flag row exists, whatever its value: a stored "0" counts too. Walking the rows
// by index, unlike locate, leaves the current row alone.
bool TFrmUniRuleConfigure::StoredFlagRule() const
{
    if (!cdsUniRule->active())
        return false;
    for (int row = 0; row < cdsUniRule->recordCount(); ++row) {
        const int field = cdsUniRule->fieldIndex(QStringLiteral("RULE_CODE"));
        if (field >= 0 && cdsUniRule->valueAt(row, field).toString() == kFlagRule)
            return true;
    }
    return false;
}

void TFrmUniRuleConfigure::JTCGDSH_FLAGClick()
{
    UNI_JTCGDSH_Org->setEnabled(JTCGDSH_FLAG->isChecked());
}

// Lets the user pick a reviewer among the group's members, starting from the text in the box. Text
// and AuditOrgId change together and only on acceptance, since SaveRules posts the id and never
// reads the text.
void TFrmUniRuleConfigure::UNI_JTCGDSH_OrgButtonClick()
{
    TFrmOrgSelect picker(this);
    picker.setSearchText(UNI_JTCGDSH_OrgText->text());
    picker.BaseSql = MemberOrgSql(UnionId);
    if (picker.exec() != QDialog::Accepted)
        return;
    UNI_JTCGDSH_OrgText->setText(picker.OrgName);
    AuditOrgId = picker.OrgId;
}

void TFrmUniRuleConfigure::btnSaveClick()
{
    SaveRules();
    btnSave->setEnabled(false);
}

void TFrmUniRuleConfigure::BtnOkClick()
{
    if (SaveRules())
        accept();
}

// Adds one rule row for this group. ENABLE_FLAG stays "1" even when the review is switched off;
// only RULE_VALUE carries that choice.
void TFrmUniRuleConfigure::AddRule(BusinessPost& post, const QString& code, const QString& name,
                                   const QString& value, const QString& valueType) const
{
    post.addRow({{QStringLiteral("UNION_ID"), UnionId},
                 {QStringLiteral("RULE_CODE"), code},
                 {QStringLiteral("RULE_NAME"), name},
                 {QStringLiteral("RULE_VALUE"), value},
                 {QStringLiteral("VALUE_TYPE"), valueType},
                 {QStringLiteral("ENABLE_FLAG"), QStringLiteral("1")},
                 {QStringLiteral("REMARK"), QString()},
                 {QStringLiteral("LAST_OPERATE"), QStringLiteral("1")}});
}

bool TFrmUniRuleConfigure::SaveRules()
{
    const bool reviewOn = JTCGDSH_FLAG->isChecked();
    if (reviewOn && AuditOrgId.isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择审核机构！"), QStringLiteral("提示"));
        return false;
    }
    BusinessPost post(QStringLiteral("com.business.admin.RuleManager"),
                      QStringLiteral("insertUpdateUnionRule"), {AuditField::LastUser});
    if (reviewOn) {
        AddRule(post, kFlagRule, kFlagRuleName, QStringLiteral("1"), QStringLiteral("B"));
        AddRule(post, kOrgRule, kOrgRuleName, AuditOrgId, QStringLiteral("S"));
    } else if (m_flagRuleStored) {
        AddRule(post, kFlagRule, kFlagRuleName, QStringLiteral("0"), QStringLiteral("B"));
    }
    if (post.isEmpty())
        return true;
    if (!ShowPostAnswer(kSaveAnswers, post.send().code()))
        m_flagRuleStored = true;
    return true;
}
