/*
 * Lets the user search organisations page by page and pick one. The opener supplies BaseSql and
 * may preset the search text; after OK it reads the chosen organisation from the Org fields. A
 * search starts at the query button, goes through PageGuide1 to its first page and returns as
 * OnChangePage, where PageGuide1ChangePage builds the statement and fills cdsQuery for the grid.
 * BaseSql must be set before the first query, which runs on show when the search box is not empty.
 */
#include "admin/union/OrgSelect.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString All = QStringLiteral("全部");

// The type filter and the grid's type column both use this list, so a code has the same text in
// both places.
QList<ImageComboItem> orgTypes()
{
    return {{QStringLiteral("1"), QStringLiteral("生产企业"), {}},
            {QStringLiteral("2"), QStringLiteral("商业企业"), {}},
            {QStringLiteral("3"), QStringLiteral("物流企业"), {}},
            {QStringLiteral("4"), QStringLiteral("医院"), {}},
            {QStringLiteral("5"), QStringLiteral("药房"), {}},
            {QStringLiteral("6"), QStringLiteral("营运"), {}}};
}

QList<GridColumn> orgColumns()
{
    return {
        GridColumn::checkBox(QStringLiteral("选择"), QStringLiteral("SELECTED")).setEditable(),
        GridColumn::text(QStringLiteral("企业名称"), QStringLiteral("ORG_NAME"))
            .setFocusable(false),
        GridColumn::text(QStringLiteral("企业简称"), QStringLiteral("ORG_ABBR"))
            .setFocusable(false),
        GridColumn::imageCombo(QStringLiteral("企业类型"), QStringLiteral("ORG_TYPE"), orgTypes())
            .setFocusable(false)};
}

} // namespace

// The widgets must exist before their signals are connected and before the page guide is reset.
TFrmOrgSelect::TFrmOrgSelect(QWidget* parent) : TBaseDialog(parent)
{
    buildUi();
    connectHandlers();
    ApplyUniformStyle(this);
    PageGuide1->Reset();
}

TFrmOrgSelect::~TFrmOrgSelect() = default;

// Setting the text starts no query; FormShow does that if the text is there by then.
void TFrmOrgSelect::setSearchText(const QString& text) { edOrg->setText(text); }
QString TFrmOrgSelect::searchText() const { return edOrg->text(); }

// Wraps baseSql as a subquery named A, so filters can be added whatever conditions it has itself.
// It must return the ORG_ columns used here, ORG_TYPE and ORG_NAME included. WHERE 1=1 lets each
// filter start with AND: type 医院 with value 4 adds a test of A.ORG_TYPE against '4', while 全部 adds
// none.
QString TFrmOrgSelect::PageSql(const QString& baseSql, const QString& searchText,
                               const QString& typeText, const QString& typeValue)
{
    QString sql = QStringLiteral("SELECT A.* FROM (") + baseSql + QStringLiteral(") A WHERE 1=1 ");
    const QString text = searchText.trimmed();
    const QString fields = QStringLiteral(" A.ORG_CODE,A.ORG_NAME,A.ORG_ABBR,A.ORG_NAME_PY ");
    if (!text.isEmpty())
        sql += QStringLiteral(" AND ") + BuildFuzzyCondition(fields, text);
    // The displayed text, not the value, tells whether to filter, so the first item of cbType must
    // keep exactly the text in All.
    if (typeText.trimmed() != All)
        sql += QStringLiteral(" and A.ORG_TYPE= ") + QuotedStr(typeValue);
    return sql + QStringLiteral(" ORDER BY A.ORG_NAME ");
}

void TFrmOrgSelect::buildUi()
{
    setWindowTitle(QStringLiteral("机构选择"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(631, 393);
    // The 1-pixel frame on the left, right and bottom is the dialog's own colour.
    setAutoFillBackground(true);
    QPalette framePalette = palette();
    framePalette.setColor(QPalette::Window, QColor(0x0B, 0x3D, 0x9E));
    setPalette(framePalette);

    cdsQuery = new ClientDataSet(this);
    cdsQuery->setObjectName(QStringLiteral("cdsQuery"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // There is a single page, so the tab bar would offer nothing to switch to.
    PageControl->tabBar()->hide();
    auto* page = new QWidget;
    // The page paints its own white background; otherwise the frame colour of the dialog would
    // show through it.
    page->setAutoFillBackground(true);
    QPalette pagePalette = page->palette();
    pagePalette.setColor(QPalette::Window, Qt::white);
    page->setPalette(pagePalette);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(buildTopBar(page));
    // buildGrid only creates the grid and the page guide, and this method places them. It must
    // therefore run before the two addWidget calls that use them.
    buildGrid(page);
    pageLayout->addWidget(GridQueryView, 1);
    pageLayout->addWidget(PageGuide1);
    pageLayout->addWidget(buildBottomBar(page));
    PageControl->addTab(page, windowTitle());

    auto* layout = new QVBoxLayout(this);
    // These margins leave one pixel of the dialog uncovered on three sides, which is the visible
    // frame.
    layout->setContentsMargins(1, 0, 1, 1);
    layout->addWidget(PageControl);
}

QWidget* TFrmOrgSelect::buildTopBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    lblOrg = new QLabel(QStringLiteral("企业名称"), bar);
    edOrg = new QLineEdit(bar);
    edOrg->setObjectName(QStringLiteral("edOrg"));
    lblType = new QLabel(QStringLiteral("机构类型"), bar);
    cbType = new ImageComboBox(bar);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The entry for no filter goes in first, so index 0 below makes it the initial choice.
    cbType->addValueItem(All, QStringLiteral("0"));
    for (const ImageComboItem& type : orgTypes())
        cbType->addValueItem(type.text, type.value);
    cbType->setCurrentIndex(0);
    BtnQuery = PlainButton(QStringLiteral("查询"), QStringLiteral("BtnQuery"), bar);
    row->addWidget(lblOrg);
    row->addWidget(edOrg, 1);
    row->addSpacing(8);
    row->addWidget(lblType);
    row->addWidget(cbType);
    row->addStretch(0);
    row->addWidget(BtnQuery);
    return bar;
}

void TFrmOrgSelect::buildGrid(QWidget* parent)
{
    GridQueryView = new DataGridView(parent);
    GridQueryView->setObjectName(QStringLiteral("GridQueryView"));
    GridQueryView->setDataSet(cdsQuery, orgColumns());
    GridQueryView->setIndicatorVisible(true);
    GridQueryView->setColumnAutoWidth(true);
    GridQueryView->setTextElideMode(Qt::ElideRight);
    PageGuide1 = new TPageGuide(parent);
    PageGuide1->setObjectName(QStringLiteral("PageGuide1"));
}

QWidget* TFrmOrgSelect::buildBottomBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    BtnSelect = PlainButton(QStringLiteral("选择"), QStringLiteral("BtnSelect"), bar);
    BtnCancel = PlainButton(QStringLiteral("取消"), QStringLiteral("BtnCancel"), bar);
    ButtonBar({}, {BtnSelect, BtnCancel}, QMargins(8, 6, 8, 6), bar);
    return bar;
}

void TFrmOrgSelect::connectHandlers()
{
    connect(BtnQuery, &QPushButton::clicked, this, Guarded([this] { BtnQueryClick(); }));
    connect(BtnSelect, &QPushButton::clicked, this, Guarded([this] { BtnSelectClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageGuide1, &TPageGuide::OnChangePage, this, Guarded([this](int pageNum, int pageSize) {
                PageGuide1ChangePage(pageNum, pageSize);
            }));
    // QPushButton::click does nothing on a disabled button, so Enter in the search box cannot
    // start a second query while BtnQuery is disabled.
    connect(edOrg, &QLineEdit::returnPressed, BtnQuery, &QPushButton::click);
    connect(GridQueryView, &DataGridView::enterPressed, BtnSelect, &QPushButton::click);
    connect(GridQueryView, &QAbstractItemView::doubleClicked, this, [this] {
        if (BtnSelect->isEnabled())
            BtnSelect->click();
    });
}

// The tick column and select-all are hidden because a single row is picked here. A preset search
// text is queried through the button, the same path a user's click takes.
void TFrmOrgSelect::FormShow()
{
    CentreOnScreen(this);
    PageGuide1->SetShowSelectAll(false);
    GridQueryView->setColumnVisible(QStringLiteral("SELECTED"), false);
    if (!edOrg->text().isEmpty())
        BtnQuery->click();
}

// A new search starts again at the first page, since the page shown before may not exist in the
// new result.
void TFrmOrgSelect::BtnQueryClick() { PageGuide1->QueryFirstPage(); }

void TFrmOrgSelect::PageGuide1ChangePage(int pageNum, int pageSize)
{
    BtnQuery->setEnabled(false);
    const QString sql = PageSql(BaseSql, edOrg->text(), cbType->currentText(), cbType->value());
    // Re-enabled and refocused also when the query fails; the error then passes on.
    struct AfterQuery {
        // Runs when PageGuide1ChangePage is left. It is declared before the ControlsGuard, so it
        // is destroyed after it, and the controls are released before the buttons and the focus
        // are set. BtnSelect follows the rows now loaded; the focus goes to the search box when
        // the count is below one, else to the grid.
        TFrmOrgSelect* form;
        ~AfterQuery()
        {
            form->BtnQuery->setEnabled(true);
            form->BtnSelect->setEnabled(form->cdsQuery->active() && !form->cdsQuery->isEmpty());
            QWidget* target = form->PageGuide1->RecordCount() < 1
                                  ? static_cast<QWidget*>(form->edOrg)
                                  : static_cast<QWidget*>(form->GridQueryView);
            if (target->isVisible() && target->isEnabled())
                target->setFocus();
        }
    } afterQuery{this};
    // Closing first drops the old rows, so a failed query does not leave them open to selection.
    cdsQuery->close();
    const ClientDataSet::ControlsGuard guard(*cdsQuery);
    // SQLQuery fills cdsQuery with one page, and the number it returns becomes the page guide's
    // record count.
    PageGuide1->SetRecordCount(SoapCtrl->SQLQuery(sql, pageNum, pageSize, cdsQuery, 2));
}

void TFrmOrgSelect::BtnSelectClick()
{
    // BtnSelect is not disabled when it is built, so it can be clicked before a query has run;
    // without rows the dialog just stays open.
    if (!cdsQuery->active() || cdsQuery->isEmpty())
        return;
    // The values are copied from the current row before accept, because the opener reads them once
    // the dialog has closed.
    OrgId = cdsQuery->asString(QStringLiteral("ORG_ID"));
    OrgCode = cdsQuery->asString(QStringLiteral("ORG_CODE"));
    OrgName = cdsQuery->asString(QStringLiteral("ORG_NAME"));
    OrgAbbr = cdsQuery->asString(QStringLiteral("ORG_ABBR"));
    OrgNamePy = cdsQuery->asString(QStringLiteral("ORG_NAME_PY"));
    OrgNameWb = cdsQuery->asString(QStringLiteral("ORG_NAME_WB"));
    OrgType = cdsQuery->asString(QStringLiteral("ORG_TYPE"));
    accept();
}
