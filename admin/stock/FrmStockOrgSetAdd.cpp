/*
 * Lets the operator choose an owner organisation, query the organisations that could be opened to
 * its stock, and post the ticked ones as new settings. The search page builds its statement with
 * CandidateSql from the chosen owner and the key text, and the save walks the page that was
 * loaded. OwnerOrgId holds the current choice and is empty while the box holds a merely typed
 * name; CandidatesOwnerId remembers whose candidates were last queried. Comparing the two keeps
 * one owner's list from being saved for another, and both the query and the save need a chosen
 * owner.
 */
#include "admin/stock/FrmStockOrgSetAdd.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/ButtonEdit.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/PageGuide.h"
#include "admin/stock/StockFields.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace S = StockField;

namespace {

// CandidateSql delivers this column as '0', so a freshly loaded row starts unticked; the save
// looks for "1".
const QString kSelected = QStringLiteral("selected");

QList<GridColumn> candidateColumns()
{
    return {
        GridColumn::checkBox(QStringLiteral("选择"), kSelected, 40).setEditable().canEditStyle(),
        GridColumn::text(QStringLiteral("机构编码"), QStringLiteral("ORG_CODE"), 80)
            .setFocusable(false),
        GridColumn::text(QStringLiteral("机构名称"), QStringLiteral("ORG_NAME"))
            .setFocusable(false)};
}

} // namespace

TFrmStockOrgSetAdd::TFrmStockOrgSetAdd(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("新增库存开放机构"), QSize(700, 460))
{
    buildUi();
}

TFrmStockOrgSetAdd::~TFrmStockOrgSetAdd() = default;

// Works as an anti-join: d holds the organisations in a live group with the owner, b the owner's
// live settings, and rows that find a partner in b drop out, as does the owner itself. With 7, 8
// and 9 in one group, owner 7 and a live setting for 8, only 9 is listed. The distinct in d keeps
// an organisation that shares two groups with the owner from appearing twice.
QString TFrmStockOrgSetAdd::CandidateSql(const QString& ownerOrgId, const QString& key)
{
    // Used three times below: for the owner's settings, for its groups, and to leave the owner out
    // of its own list.
    const QString owner = QuotedStr(ownerOrgId);
    QString sql =
        QStringLiteral(" select '0' as selected,a.org_code,a.org_name,a.org_id  from "
                       "bas_org a, ( select * from stk_org_set where owner_orgid = ")
        + owner + QStringLiteral("    and last_operate<> 'D' ) b,")
        + QStringLiteral(" (select distinct u.org_id from uni_org u, ")
        + QStringLiteral("    ( select distinct union_id from uni_org where org_id = ") + owner
        + QStringLiteral("            and last_operate <> 'D' ) v ")
        + QStringLiteral("     where u.union_id = v.union_id and u.last_operate<> 'D' ) d ")
        + QStringLiteral(" where  d.org_id = a.org_id ")
        + QStringLiteral(" and d.org_id = b.org_id(+) ")
        + QStringLiteral(" and b.org_id is null and d.org_id <> ") + owner;
    // Extends the where clause, so it has to come before the order by.
    sql += FuzzyFilter(QStringLiteral("a.org_code,a.org_name,a.org_name_py"), key,
                       QLatin1String(" and "));
    return sql + QStringLiteral(" order by a.org_name ");
}

void TFrmStockOrgSetAdd::buildUi()
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    cdsStkOrg = NamedDataSet("cdsStkOrg", this);

    // The lambdas read the members when they run, not here: edKey is still null at this point and
    // is set just below, and OwnerOrgId changes with each choice.
    Search =
        new SearchPage({.dataSet = cdsStkOrg,
                        .columns = candidateColumns(),
                        .statement = [this] { return CandidateSql(OwnerOrgId, edKey->text()); },
                        .gridName = "GridOrgView",
                        .queryCaption = QStringLiteral("查询(&Q)"),
                        .showSelectAll = true,
                        .canQuery = [this] { return OwnerChosen(); },
                        .checkEveryPage = true,
                        .pageChoices = SearchPage::PageChoices{QStringLiteral("20,50,100")}},
                       this);
    edKey = Search->addTextFilter(QStringLiteral("机构名称"), "edKey", 0, 3);
    Search->setQueryStretch(1);
    // Typing in the owner box later empties OwnerOrgId but not this copy, so the next pick can
    // still tell whether the loaded list fits.
    Search->setAfterQuery([this] { CandidatesOwnerId = OwnerOrgId; });

    cxButton1 = PlainButton(QStringLiteral("保存(&S)"), QStringLiteral("cxButton1"), Search);
    cxButton2 = PlainButton(QStringLiteral("关闭(&C)"), QStringLiteral("cxButton2"), Search);
    Search->addButtonBar({}, {cxButton1, cxButton2});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Creates edOwnerOrg, so it must run before the connect calls below use that pointer as
    // sender.
    layout->addWidget(buildOwnerBar());
    layout->addWidget(Search, 1);

    connect(edOwnerOrg, &ButtonEdit::buttonClicked, this,
            Guarded([this](int index) { cxButtonEdit1PropertiesButtonClick(index); }));
    // A typed name is never the chosen owner.
    connect(edOwnerOrg, &ButtonEdit::textChanged, this, [this] { OwnerOrgId.clear(); });
    connect(cxButton1, &QPushButton::clicked, this, Guarded([this] { cxButton1Click(); }));
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TFrmStockOrgSetAdd::buildOwnerBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlOwner"));
    // The order of the captions matters: the click handler takes index 1 as clear and any other
    // index as a request for the picker.
    edOwnerOrg =
        new ButtonEdit({QStringLiteral("选择"), QStringLiteral("清空")}, "edOwnerOrg", bar);
    auto* types = new QLabel(QStringLiteral("库存数量显示类型："), bar);
    // Both radio buttons have the bar as parent, so Qt keeps them exclusive. With this one checked
    // at the start, SHOW_QTY is posted as "0" until the operator switches to the other.
    cbType1 = new QRadioButton(QStringLiteral("显示有或无"), bar);
    cbType1->setObjectName(QStringLiteral("cbType1"));
    cbType1->setChecked(true);
    cbType2 = new QRadioButton(QStringLiteral("显示具体数值"), bar);
    cbType2->setObjectName(QStringLiteral("cbType2"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 0);
    row->addWidget(new QLabel(QStringLiteral("本机构"), bar));
    edOwnerOrg->setMinimumWidth(260);
    row->addWidget(edOwnerOrg, 3);
    row->addSpacing(16);
    row->addWidget(types);
    row->addWidget(cbType1);
    row->addWidget(cbType2);
    row->addStretch(1);
    return bar;
}

// The uniform look of the first show sets the windows' pager; this list pages by 20.
void TFrmStockOrgSetAdd::FormShow() { Search->usePageChoices(); }

// Clearing leaves the loaded candidates in place, as OwnerChosen stops a save without an owner.
// Picking the same owner again then keeps the list, while picking another empties it.
void TFrmStockOrgSetAdd::cxButtonEdit1PropertiesButtonClick(int buttonIndex)
{
    if (buttonIndex == 1) {
        OwnerOrgId.clear();
        OwnerOrgName.clear();
        edOwnerOrg->clear();
        return;
    }
    TFrmOrgSelect picker(this);
    picker.setSearchText(edOwnerOrg->text());
    picker.BaseSql = QStringLiteral("SELECT * FROM BAS_ORG ");
    // Set up after the clear branch has returned, so the key box gets the focus when the picker is
    // accepted or cancelled, but not after a clear.
    const auto focusKey = qScopeGuard([this] { edKey->setFocus(); });
    if (picker.exec() != QDialog::Accepted)
        return;
    edOwnerOrg->setText(picker.OrgName); // empties OwnerOrgId: the choice comes after
    OwnerOrgName = picker.OrgName;
    OwnerOrgId = picker.OrgId;
    // The candidates of another owner must not be saved for this one.
    if (OwnerOrgId != CandidatesOwnerId)
        EmptyCandidates();
}

// Closes the set and resets the pager together, so the pager does not go on counting rows that are
// gone. CandidatesOwnerId keeps its value until the next query.
void TFrmStockOrgSetAdd::EmptyCandidates()
{
    cdsStkOrg->close();
    Search->pager()->Reset();
}

// Tests the id and not the box text, so a name that was typed but not picked counts as no owner.
bool TFrmStockOrgSetAdd::OwnerChosen()
{
    if (!OwnerOrgId.isEmpty())
        return true;
    ShowInfoBox(QStringLiteral("请选择本机构！"), QStringLiteral("提示"));
    return false;
}

void TFrmStockOrgSetAdd::cxButton1Click()
{
    if (!HasRows(cdsStkOrg))
        return;
    // The list may belong to an owner the box no longer names: nothing without a chosen one.
    if (!OwnerChosen())
        return;
    const ClientDataSet::Bookmark current = cdsStkOrg->bookmark();
    // Runs on every way out from here. When the operator goes on after a save, EmptyCandidates has
    // already closed the set, hence the test before the bookmark is used.
    const auto backToCurrent = qScopeGuard([this, current] {
        if (cdsStkOrg->active())
            cdsStkOrg->gotoBookmark(current);
    });
    BusinessPost post(S::kStockClass, S::kStockMethod, {AuditField::LogUserId});
    {
        // The enclosing block ends this guard before any message box opens.
        const ClientDataSet::ControlsGuard held(*cdsStkOrg);
        // Only the loaded page: ticks on pages left behind were lost with their rows.
        for (cdsStkOrg->first(); !cdsStkOrg->eof(); cdsStkOrg->next()) {
            if (cdsStkOrg->asString(kSelected) != QLatin1String("1"))
                continue;
            // One row per ticked organisation, all with the same owner and display type: ticking 8
            // and 9 with cbType2 checked gives two rows with SHOW_QTY "1". LAST_OPERATE "1" is not
            // the 'D' that CandidateSql treats as deleted.
            post.addRow(
                {{S::OwnerOrgId, OwnerOrgId},
                 {S::LastOperate, QStringLiteral("1")},
                 {S::OrgId, cdsStkOrg->asString(S::OrgId)},
                 {S::LastUser, RunParam.OrgName}, // the organisation, as the server keeps it
                 {S::ShowQty, cbType2->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}});
        }
    }
    if (post.isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择查看本机构库存的机构！"), QStringLiteral("提示"));
        return;
    }
    // A refused post leaves the dialog open with its list still loaded, so the operator can try
    // again.
    if (!PostAccepted(post, QStringLiteral("保存失败！")))
        return;
    if (!AskYesNo(QStringLiteral("保存成功，是否继续维护库存设置？"), false,
                  QStringLiteral("提示"))) {
        accept();
        return;
    }
    // Going on: the saved rows are no longer candidates, so the list empties.
    EmptyCandidates();
}
