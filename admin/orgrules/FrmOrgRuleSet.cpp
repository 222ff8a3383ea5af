/*
 * Lets the operator pick an organisation from a paged list and edit the purchasing rules stored
 * for it. A query that brings rows triggers ActModify on the first one; that action sets OrgId,
 * reads the rule rows into cdsTmp, resets the editors and fills them from the rows. The two box
 * handlers then settle which editors are enabled, and have to be called by hand whenever code
 * changes a box. Saving checks the editors and posts one row per rule under OrgId. The superior's
 * field shows a name, while the ID that is saved is kept in SuperiorOrgId.
 */
#include "admin/orgrules/FrmOrgRuleSet.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/PageGuide.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kRuleClass = QStringLiteral("com.business.admin.RuleManager");
// These two column names serve both ways: ApplyRules reads them from the query and AddRule posts
// under them.
const QString kRuleCode = QStringLiteral("RULE_CODE");
const QString kRuleValue = QStringLiteral("RULE_VALUE");

const QString kReviewRule = QStringLiteral("ORG_SJJGSH");
// Read and written under one code, the one the group rules use for their organisation.
const QString kSuperiorRule = QStringLiteral("ORG_SJJGSH_ORGID");
const QString kValidityRule = QStringLiteral("ORG_DDYXQ");
const QString kDaysRule = QStringLiteral("ORG_DDYXQ_TS");
const QString kInvoiceRule = QStringLiteral("ORG_HPTX");

const QString kReviewName = QStringLiteral("是否启用上级机构审核！");
const QString kSuperiorName = QStringLiteral("上级审核机构ID");
// This caption and the next are shown on the page and also posted as RULE_NAME, so rewording the
// screen changes what is stored.
const QString kValidityCaption = QStringLiteral("启用订单有效期");
const QString kDaysCaption = QStringLiteral("订单有效期天数");
const QString kInvoiceCaption = QStringLiteral("货票同行");

const QString kNotSet = QStringLiteral("未设置");
const QString kSet = QStringLiteral("已设置");
// Shown when the page is built, and again when validity is switched on while the day field is
// empty.
constexpr int kDefaultDays = 6;

// Answers that end a save with a message. "1" is not among them because ActSaveExecute counts it
// as success itself.
const PostAnswers kSaveAnswers{
    {QStringLiteral("-1"), MessageKind::Error, QStringLiteral("该机构已存在交易规则！")},
    {QStringLiteral("0"), MessageKind::Error, QStringLiteral("设置失败！")}};

QList<GridColumn> orgColumns()
{
    return {GridColumn::text(QStringLiteral("机构编码"), QStringLiteral("ORG_CODE"), 90),
            GridColumn::text(QStringLiteral("机构简称"), QStringLiteral("ORG_ABBR"), 100),
            GridColumn::text(QStringLiteral("机构名称"), QStringLiteral("ORG_NAME"), 200)};
}

QLabel* explanation(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TFrmOrgRuleSet::TFrmOrgRuleSet(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("机构规则设置"));
    buildUi();
    ApplyUniformStyle(this);
    Search->pager()->Reset();
}

TFrmOrgRuleSet::~TFrmOrgRuleSet() = default;

// Lists enabled organisations that are not marked deleted. The search text is matched through
// FuzzyFilter, whose condition is appended to the WHERE clause, so the fixed part has to end
// inside that clause.
QString TFrmOrgRuleSet::OrgSql(const QString& searchText)
{
    return QStringLiteral("SELECT * FROM BAS_ORG WHERE ENABLE_FLAG= '1' and last_operate <> 'D' ")
           + FuzzyFilter(QStringLiteral("ORG_CODE, ORG_NAME, ORG_ABBR,ORG_NAME_PY,ORG_NAME_WB"),
                         searchText);
}

QString TFrmOrgRuleSet::RulesSql(const QString& orgId)
{
    return QStringLiteral("SELECT * FROM UNI_ORG_RULE WHERE ORG_ID=") + QuotedStr(orgId);
}

QString TFrmOrgRuleSet::OrgNameSql(const QString& orgId)
{
    return QStringLiteral(" SELECT ORG_ID,ORG_NAME  FROM BAS_ORG  WHERE ORG_ID=")
           + QuotedStr(orgId);
}

// The join needs a parent organisation that is not deleted, so an organisation without a parent
// gives no row. ActGetOrgExecute takes that as "no superior" and switches the review off.
QString TFrmOrgRuleSet::SuperiorSql(const QString& orgId)
{
    // Deleted affiliation nodes stay as rows; an organisation moved in the tree has one.
    return QStringLiteral(" SELECT A.PARENT_ORGID , B.ORG_NAME  FROM BAS_ORG_AFFILIATION A,"
                          "        BAS_ORG B   WHERE A.ORG_ID=")
           + QuotedStr(orgId)
           + QStringLiteral("   AND A.PARENT_ORGID=B.ORG_ID   AND A.ENABLE_FLAG <> 'D'"
                            "   AND B.LAST_OPERATE <> 'D'");
}

void TFrmOrgRuleSet::buildActions()
{
    using F = TFrmOrgRuleSet;
    using P = ActionPlace;
    // ActModify has no place in a bar: it is started from the list and by AfterOrgQuery. The
    // condition of ActGetOrg tests ORG_SJJGSH for null because this table is built before the
    // check box; it reads the member through this, so it sees the box once buildRulePage has made
    // it.
    Actions = new ActionTable(
        this, QList<ActionRow<F>>{
                  {"ActModify",
                   QStringLiteral("修改"),
                   &F::ActModifyExecute,
                   {},
                   cdsOrgRule,
                   {},
                   {},
                   true},
                  {"ActGetOrg",
                   QStringLiteral("..."),
                   &F::ActGetOrgExecute,
                   {P::bar("superior")},
                   nullptr,
                   [this] { return ORG_SJJGSH && ORG_SJJGSH->isChecked(); }},
                  {"ActSave",
                   QStringLiteral("保存设置"),
                   &F::ActSaveExecute,
                   {P::bar("rules")},
                   cdsOrgRule,
                   {},
                   {},
                   true},
                  {"ActClose", QStringLiteral("返回"), &F::close, {P::bar("window").right()}}});
}

void TFrmOrgRuleSet::buildUi()
{
    resize(980, 600);
    // The order counts: buildActions copies the cdsOrgRule pointer into its rows, so the data set
    // must exist by then, and buildRulePanel later takes its buttons from Actions.
    cdsOrgRule = NamedDataSet("cdsOrgRule", this);
    cdsTmp = NamedDataSet("cdsTmp", this);
    buildActions();

    // edInfo is still null here. The lambda reads it through this when a query is put together, so
    // no query may run before addTextFilter has returned.
    Search = new SearchPage({cdsOrgRule, orgColumns(), [this] { return OrgSql(edInfo->text()); },
                             "GridRuleView", "PageGuide1", "ActQuery"},
                            this);
    edInfo = Search->addTextFilter(QStringLiteral("机构名称"), "edInfo", 150);
    Search->setFocusAfterQuery(edInfo);
    Search->setAfterQuery([this] { AfterOrgQuery(); });
    Search->grid()->setReadOnly(true);
    ShowTextUntilLoaded(Search->grid(), cdsOrgRule);
    // Keeps the splitter from squeezing the list below the width its pager asks for.
    Search->setMinimumWidth(Search->pager()->sizeHint().width());
    // The filter bar spans the window, above the list and the rules.
    QWidget* top = Search->topBar();
    // removeWidget only takes the bar out of that layout; adding it to contentLayout below gives
    // it its new place and parent.
    Search->layout()->removeWidget(top);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(Search);
    splitter->addWidget(buildRulePanel());
    // Extra window width goes to the list, as the rule panel keeps stretch factor 0.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({520, 460});

    contentLayout()->addWidget(top);
    contentLayout()->addWidget(splitter, 1);
    contentLayout()->addLayout(Actions->buttonBar("window", this, QMargins(8, 4, 8, 4)));
    connectHandlers();
}

QWidget* TFrmOrgRuleSet::buildRulePanel()
{
    // Created without a parent; the splitter takes it over when buildUi adds it.
    PanelClient = new QWidget;
    PanelClient->setObjectName(QStringLiteral("PanelClient"));
    PanelClient->setMinimumWidth(420);

    lbOrgName = new QLabel(QStringLiteral("无"), PanelClient);
    lbOrgName->setObjectName(QStringLiteral("lbOrgName"));
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("当前机构："), PanelClient));
    header->addWidget(lbOrgName, 1);

    auto* pages = new QTabWidget(PanelClient);
    pages->setObjectName(QStringLiteral("PageControl"));
    pages->addTab(buildRulePage(), QStringLiteral("采购单制作"));

    lbOrgRule = new QLabel(kNotSet, PanelClient);
    lbOrgRule->setObjectName(QStringLiteral("lbOrgRule"));
    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("规则状态："), PanelClient));
    footer->addWidget(lbOrgRule);
    footer->addStretch(1);
    // Takes the first button of the "rules" bar, which is ActSave, the one action placed there. A
    // second action given that bar would need its own addWidget here.
    footer->addWidget(Actions->buttons("rules", PanelClient).left.first());

    auto* layout = new QVBoxLayout(PanelClient);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(header);
    layout->addWidget(pages, 1);
    layout->addLayout(footer);
    return PanelClient;
}

QWidget* TFrmOrgRuleSet::buildRulePage()
{
    auto* page = new QWidget;

    auto* review = new QGroupBox(QStringLiteral("上级审核采购单"), page);
    ORG_SJJGSH = new QCheckBox(QStringLiteral("启用上级审核"), review);
    ORG_SJJGSH->setObjectName(QStringLiteral("ORG_SJJGSH"));
    ORG_SJJGSH_ID = new QLineEdit(review);
    ORG_SJJGSH_ID->setObjectName(QStringLiteral("ORG_SJJGSH_ID"));
    QWidget* lookup = Actions->buttons("superior", review).left.first();
    lookup->setFixedWidth(28);
    auto* superior = new QHBoxLayout;
    superior->setSpacing(0);
    superior->addWidget(ORG_SJJGSH_ID, 1);
    superior->addWidget(lookup);
    auto* reviewRow = new QHBoxLayout;
    reviewRow->addWidget(ORG_SJJGSH);
    reviewRow->addLayout(superior, 1);
    auto* reviewLayout = new QVBoxLayout(review);
    reviewLayout->addLayout(reviewRow);
    reviewLayout->addWidget(explanation(
        QStringLiteral("启用上级审核机构表示采购单需要由上级审核机构审核后才能生成订单。"
                       "（备注：需要在机构从属关系模块中维护上下级关系）"),
        review));

    auto* validity = new QGroupBox(QStringLiteral("订单有效期"), page);
    ORG_DDYXQ = new QCheckBox(kValidityCaption, validity);
    ORG_DDYXQ->setObjectName(QStringLiteral("ORG_DDYXQ"));
    ORG_DDYXQ_TS = new QSpinBox(validity);
    ORG_DDYXQ_TS->setObjectName(QStringLiteral("ORG_DDYXQ_TS"));
    // Stored counts show as they are, so that a wrong one meets the save's check.
    ORG_DDYXQ_TS->setRange(-9999, 9999);
    ORG_DDYXQ_TS->setValue(kDefaultDays);
    ORG_DDYXQ_TS->setMinimumWidth(80);
    auto* validityRow = new QHBoxLayout;
    validityRow->addWidget(ORG_DDYXQ);
    validityRow->addSpacing(16);
    validityRow->addWidget(new QLabel(kDaysCaption, validity));
    validityRow->addWidget(ORG_DDYXQ_TS);
    validityRow->addStretch(1);
    auto* validityLayout = new QVBoxLayout(validity);
    validityLayout->addLayout(validityRow);
    validityLayout->addWidget(explanation(
        QStringLiteral("启用订单有效期，订单在有效期内是有效的，卖方可以进行配送。"), validity));

    auto* invoice = new QGroupBox(QStringLiteral("货票同行"), page);
    rbHPTXAdd = new QRadioButton(QStringLiteral("货票同行"), invoice);
    rbHPTXAdd->setObjectName(QStringLiteral("rbHPTXAdd"));
    rbHPTXUnAdd = new QRadioButton(QStringLiteral("货票不同行"), invoice);
    rbHPTXUnAdd->setObjectName(QStringLiteral("rbHPTXUnAdd"));
    rgHPTX = new QButtonGroup(invoice);
    rgHPTX->addButton(rbHPTXAdd);
    rgHPTX->addButton(rbHPTXUnAdd);
    auto* invoiceRow = new QHBoxLayout;
    invoiceRow->addWidget(rbHPTXAdd);
    invoiceRow->addSpacing(16);
    invoiceRow->addWidget(rbHPTXUnAdd);
    invoiceRow->addStretch(1);
    auto* invoiceLayout = new QVBoxLayout(invoice);
    invoiceLayout->addLayout(invoiceRow);
    invoiceLayout->addWidget(explanation(
        QStringLiteral("启用货票同行，指是用户在进行订单配送时必须填写发票号和发票时间等信息。"),
        invoice));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(review);
    layout->addWidget(validity);
    layout->addWidget(invoice);
    layout->addStretch(1);
    return page;
}

void TFrmOrgRuleSet::connectHandlers()
{
    DataGridView* grid = Search->grid();
    QAction* modify = Actions->action("ActModify");
    // The action is also the context object, so the lambda cannot run once the action it captures
    // is gone.
    connect(grid, &QAbstractItemView::clicked, modify, [modify] {
        if (modify->isEnabled())
            modify->trigger();
    });
    // Keyboard users load the current row's rules with Enter.
    connect(grid, &DataGridView::enterPressed, modify, &QAction::trigger);
    // clicked comes from the user's clicks and not from setChecked. Code that sets one of these
    // boxes must therefore call its handler afterwards, as ActModifyExecute, AfterOrgQuery and
    // ActGetOrgExecute do.
    connect(ORG_SJJGSH, &QCheckBox::clicked, this, [this] { ORG_SJJGSHClick(); });
    connect(ORG_DDYXQ, &QCheckBox::clicked, this, [this] { ORG_DDYXQClick(); });
    // textEdited is not sent for setText, so a name filled in by code keeps its ID. Typing over
    // the name drops the ID, and with the review switched on the save is then refused until the
    // look-up is used again.
    connect(ORG_SJJGSH_ID, &QLineEdit::textEdited, this, [this] { SuperiorOrgId.clear(); });
}

void TFrmOrgRuleSet::FormShow()
{
    RefreshActions();
    ORG_SJJGSHClick();
    edInfo->setFocus();
}

// Disabling the whole panel leaves each editor's own enabled state alone, so the states set by the
// box handlers are in force again once there are rows.
void TFrmOrgRuleSet::RefreshActions()
{
    Actions->refresh();
    PanelClient->setEnabled(HasRows(cdsOrgRule));
}

void TFrmOrgRuleSet::AfterOrgQuery()
{
    // A failed or empty query leaves no organisation whose rules could be shown.
    const auto settle = qScopeGuard([this] { RefreshActions(); });
    // ResetEditors unticks both boxes without a clicked signal, so the handlers are called here to
    // disable the fields that belong to them.
    if (!HasRows(cdsOrgRule)) {
        OrgId.clear();
        lbOrgName->setText(QStringLiteral("无"));
        ResetEditors();
        ORG_SJJGSHClick();
        ORG_DDYXQClick();
        return;
    }
    // Refreshed before the trigger, since a QAction still disabled from an earlier empty list
    // would ignore it.
    Actions->refresh();
    cdsOrgRule->first();
    Actions->action("ActModify")->trigger();
}

void TFrmOrgRuleSet::ActModifyExecute()
{
    const auto done = qScopeGuard([this] { Actions->refresh(); });
    OrgId = cdsOrgRule->asString(QStringLiteral("ORG_ID"));
    lbOrgName->setText(cdsOrgRule->asString(QStringLiteral("ORG_NAME")));
    // Closed first, so that with an empty ID the HasRows test below does not find the previous
    // organisation's rules.
    cdsTmp->close();
    if (!OrgId.isEmpty())
        SoapCtrl->SQLQuery(RulesSql(OrgId), 0, 0, cdsTmp, 1);
    // Reset before applying, because the stored rows may cover just some of the rules. A rule
    // without a row would otherwise keep showing the previous organisation's setting.
    ResetEditors();
    if (HasRows(cdsTmp))
        ApplyRules(*cdsTmp);
    // Also without rules: the previous organisation's editors may still be enabled.
    ORG_SJJGSHClick();
    ORG_DDYXQClick();
}

// Clears values but not enabled states; callers run the two box handlers afterwards to bring those
// in line.
void TFrmOrgRuleSet::ResetEditors()
{
    ORG_SJJGSH->setChecked(false);
    ORG_SJJGSH_ID->clear();
    SuperiorOrgId.clear();
    // Neither choice: an exclusive group always keeps one button checked.
    rgHPTX->setExclusive(false);
    rbHPTXAdd->setChecked(false);
    rbHPTXUnAdd->setChecked(false);
    rgHPTX->setExclusive(true);
    ORG_DDYXQ->setChecked(false);
    // QSpinBox::clear empties the text and leaves value() as it was. That is why the day count is
    // tested and saved through text().
    ORG_DDYXQ_TS->clear();
    lbOrgRule->setText(kNotSet);
}

// The rows may come in any order, since each code sets its own editor, and unknown codes are
// passed over. Enabled states are left to the caller. An example: a review rule of "0" beside a
// stored superior ID first loads that ID and its name, and ORG_SJJGSHClick, run by
// ActModifyExecute, then clears both.
void TFrmOrgRuleSet::ApplyRules(ClientDataSet& rules)
{
    lbOrgRule->setText(kSet);
    for (rules.first(); !rules.eof(); rules.next()) {
        const QString code = rules.asString(kRuleCode);
        const QString value = rules.asString(kRuleValue);
        const bool hasValue = !rules.isNull(kRuleValue);
        if (code == kReviewRule) {
            ORG_SJJGSH->setChecked(value == QLatin1String("1"));
        } else if (code == kSuperiorRule && hasValue) {
            // The ID is kept even when the name query finds nothing; the field is then blank
            // although a superior is set.
            SuperiorOrgId = value;
            ClientDataSet names;
            SoapCtrl->SQLQuery(OrgNameSql(value), 0, 0, &names, 1);
            ORG_SJJGSH_ID->setText(HasRows(&names) ? names.asString(QStringLiteral("ORG_NAME"))
                                                   : QString());
        } else if (code == kValidityRule) {
            ORG_DDYXQ->setChecked(value == QLatin1String("1"));
        } else if (code == kDaysRule && hasValue) {
            // A stored " 30 " gives 30. Text that is no number leaves the field empty, and
            // ORG_DDYXQClick then fills in the default if validity is on.
            bool number = false;
            const int days = value.trimmed().toInt(&number);
            if (number)
                ORG_DDYXQ_TS->setValue(days);
        } else if (code == kInvoiceRule) {
            (value == QLatin1String("1") ? rbHPTXAdd : rbHPTXUnAdd)->setChecked(true);
        }
    }
}

// Switching the review off discards the chosen superior, ID as well as name, so a save then posts
// an empty ID.
void TFrmOrgRuleSet::ORG_SJJGSHClick()
{
    const bool on = ORG_SJJGSH->isChecked();
    ORG_SJJGSH_ID->setEnabled(on);
    Actions->refresh(); // the superior's look-up follows the box
    if (!on) {
        ORG_SJJGSH_ID->clear();
        SuperiorOrgId.clear();
    }
}

// Switching validity on keeps a count that is already there: with "30" in the field it stays 30,
// with an empty field it becomes 6. Switching it off empties the field.
void TFrmOrgRuleSet::ORG_DDYXQClick()
{
    const bool on = ORG_DDYXQ->isChecked();
    ORG_DDYXQ_TS->setEnabled(on);
    if (!on)
        ORG_DDYXQ_TS->clear();
    else if (ORG_DDYXQ_TS->text().trimmed().isEmpty())
        ORG_DDYXQ_TS->setValue(kDefaultDays);
}

// Offers no choice: the superior is the first parent the affiliation query returns. ID and name
// are set together, and setText does not fire the textEdited handler that would clear the ID.
// Without a parent the box is unticked, and its handler is called by hand because setChecked sends
// no clicked.
void TFrmOrgRuleSet::ActGetOrgExecute()
{
    ClientDataSet parents;
    SoapCtrl->SQLQuery(SuperiorSql(OrgId), 0, 0, &parents, 1);
    if (HasRows(&parents)) {
        parents.first();
        SuperiorOrgId = parents.asString(QStringLiteral("PARENT_ORGID"));
        ORG_SJJGSH_ID->setText(parents.asString(QStringLiteral("ORG_NAME")));
        return;
    }
    ShowInfoBox(QStringLiteral("不存在上级审核机构！"), QStringLiteral("提示"));
    ORG_SJJGSH->setChecked(false);
    ORG_SJJGSHClick();
}

// Reads the text and not value(), which still holds a number after clear(). An empty field, "0"
// and "-3" are refused; "6" is accepted. The spin box's own range lets negative counts through to
// this test.
bool TFrmOrgRuleSet::DayCountAccepted() const
{
    bool number = false;
    const int days = ORG_DDYXQ_TS->text().trimmed().toInt(&number);
    return number && days > 0;
}

void TFrmOrgRuleSet::AddRule(BusinessPost& post, const QString& code, const QString& name,
                             const QString& value, const QString& valueType) const
{
    post.addRow({{QStringLiteral("ORG_ID"), OrgId},
                 {QStringLiteral("RULE_NAME"), name},
                 {kRuleCode, code},
                 {kRuleValue, value},
                 {QStringLiteral("VALUE_TYPE"), valueType},
                 {QStringLiteral("REMARK"), QString()},
                 {QStringLiteral("ENABLE_FLAG"), QStringLiteral("1")},
                 {QStringLiteral("LAST_OPERATE"), QStringLiteral("1")}});
}

// Checks first, then posts four rows, or five when an invoice choice was made. The checks on days
// and superior apply only while their box is ticked. With a box off its detail row is still
// posted, with an empty value, so the old detail is not left out of the save.
void TFrmOrgRuleSet::ActSaveExecute()
{
    if (OrgId.isEmpty()) {
        ShowInfoBox(QStringLiteral("请指定一个机构"), QStringLiteral("提示"));
        return;
    }
    const auto done = qScopeGuard([this] { Actions->refresh(); });
    if (ORG_DDYXQ->isChecked() && !DayCountAccepted()) {
        ShowInfoBox(QStringLiteral("订单有效期天数不能小于零！"), QStringLiteral("提示"));
        return;
    }
    if (ORG_SJJGSH->isChecked() && SuperiorOrgId.isEmpty()) {
        ShowInfoBox(QStringLiteral("上级审核机构不能为空！"), QStringLiteral("提示"));
        return;
    }
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // "B" goes with the rules whose value is "1" or "0", "S" with the superior's ID and the day
    // count.
    const QString B = QStringLiteral("B");
    const QString S = QStringLiteral("S");
    BusinessPost post(kRuleClass, QStringLiteral("insertUpdateOrgRule"), {AuditField::LastUser});
    AddRule(post, kReviewRule, kReviewName, flag(ORG_SJJGSH->isChecked()), B);
    AddRule(post, kSuperiorRule, kSuperiorName, SuperiorOrgId, S);
    AddRule(post, kValidityRule, kValidityCaption, flag(ORG_DDYXQ->isChecked()), B);
    AddRule(post, kDaysRule, kDaysCaption, ORG_DDYXQ_TS->text().trimmed(), S);
    // With neither button chosen no invoice row is posted, so an organisation that has no such
    // rule is not given one by saving the others.
    if (rbHPTXAdd->isChecked() || rbHPTXUnAdd->isChecked())
        AddRule(post, kInvoiceRule, kInvoiceCaption, flag(rbHPTXAdd->isChecked()), B);

    const PostResults results = post.send();
    bool saved = false;
    // Answers are read by the index under which the rows were added. The first answer that
    // ShowPostAnswer reports ends the loop, so the success message is not shown after it.
    for (int row = 0; row < post.rowCount(); ++row) {
        const QString code = results.code(row);
        if (ShowPostAnswer(kSaveAnswers, code))
            return; // the rows before it were accepted
        saved = saved || code == QLatin1String("1");
    }
    if (!saved)
        return;
    lbOrgRule->setText(kSet);
    ShowInfoBox(QStringLiteral("设置成功！"), QStringLiteral("提示"));
}
