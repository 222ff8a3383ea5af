/*
 * Lets the operator search organisations and pick one. The opener's BaseSql is wrapped into a
 * filtered statement by PageSql, which the search page asks for through a callback; the grid then
 * shows cdsQuery. The button, Enter and a double click in the grid all end in BtnSelectClick,
 * which copies the current row into the public result strings and accepts. BaseSql has to be set
 * before the dialog is shown, because a preset search text starts a query at once.
 */
#include "admin/common/forms/FrmOrgSelect.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Serves both as the filter item's text and as the text OrgTypeCondition compares with, so the two
// cannot drift apart.
const QString All = QStringLiteral("全部");

QList<GridColumn> orgColumns()
{
    return {GridColumn::checkBox(QStringLiteral("选择"), QStringLiteral("SELECTED")).setEditable(),
            GridColumn::text(QStringLiteral("企业名称"), QStringLiteral("ORG_NAME"))
                .setFocusable(false),
            GridColumn::text(QStringLiteral("企业简称"), QStringLiteral("ORG_ABBR"))
                .setFocusable(false),
            GridColumn::imageCombo(QStringLiteral("企业类型"), QStringLiteral("ORG_TYPE"),
                                   TFrmOrgSelect::OrgTypes())
                .setFocusable(false)};
}

void paint(QWidget* widget, const QColor& colour)
{
    // Without this Qt does not fill a child widget with its palette's Window colour, and the new
    // colour would not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace

TFrmOrgSelect::TFrmOrgSelect(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("机构选择"), QSize(631, 393))
{
    buildUi();
}

TFrmOrgSelect::~TFrmOrgSelect() = default;

void TFrmOrgSelect::setSearchText(const QString& text) { edOrg->setText(text); }
QString TFrmOrgSelect::searchText() const { return edOrg->text(); }

// The values are strings because they are compared with ORG_TYPE as quoted text. The grid column
// and the type filter share this list, so a type added here appears in both.
QList<ImageComboItem> TFrmOrgSelect::OrgTypes()
{
    return {{QStringLiteral("1"), QStringLiteral("生产企业"), {}},
            {QStringLiteral("2"), QStringLiteral("商业企业"), {}},
            {QStringLiteral("3"), QStringLiteral("物流企业"), {}},
            {QStringLiteral("4"), QStringLiteral("医院"), {}},
            {QStringLiteral("5"), QStringLiteral("药房"), {}},
            {QStringLiteral("6"), QStringLiteral("营运"), {}}};
}

QList<ImageComboItem> TFrmOrgSelect::OrgTypeFilterItems()
{
    return QList<ImageComboItem>{{QStringLiteral("0"), All, {}}} + OrgTypes();
}

QString TFrmOrgSelect::OrgTypeCondition(const QString& typeText, const QString& typeValue)
{
    // The shown text decides, not the value: 全部 adds nothing, while 医院 with value 4 adds a
    // condition that ORG_TYPE equals the quoted 4.
    return typeText.trimmed() == All ? QString()
                                     : QStringLiteral(" and A.ORG_TYPE= ") + QuotedStr(typeValue);
}

QString TFrmOrgSelect::PageSql(const QString& baseSql, const QString& searchText,
                               const QString& typeText, const QString& typeValue)
{
    // The base statement becomes a derived table A, so the filters can use its output columns
    // whatever tables it reads. It is inserted as it stands and must be valid inside parentheses.
    // WHERE 1=1 lets a condition begin with "and" even when it is the first one.
    QString sql = QStringLiteral("SELECT A.* FROM (") + baseSql + QStringLiteral(") A WHERE 1=1 ");
    sql +=
        FuzzyFilter(QStringLiteral(" A.ORG_CODE,A.ORG_NAME,A.ORG_ABBR,A.ORG_NAME_PY "), searchText);
    return sql + OrgTypeCondition(typeText, typeValue) + QStringLiteral(" ORDER BY A.ORG_NAME ");
}

void TFrmOrgSelect::buildUi()
{
    paint(this, QColor(0x0B, 0x3D, 0x9E)); // the 1-pixel frame left, right and bottom
    cdsQuery = new ClientDataSet(this);
    cdsQuery->setObjectName(QStringLiteral("cdsQuery"));

    Search = new SearchPage({cdsQuery, orgColumns(),
                             [this] {
                                 // Evaluated when the page asks for the statement, so it picks up
                                 // the current BaseSql and filter values. edOrg and cbType are
                                 // still null at this point and are set just below; the callback
                                 // must not run before that.
                                 return PageSql(BaseSql, edOrg->text(), cbType->currentText(),
                                                cbType->value());
                             }},
                            this);
    paint(Search, Qt::white);
    edOrg = Search->addTextFilter(QStringLiteral("企业名称"), "edOrg");
    cbType = Search->addComboFilter(QStringLiteral("机构类型"), "cbType", OrgTypeFilterItems());
    Search->setFocusAfterQuery(edOrg);
    // BtnSelect is read when a query has finished, not now: the button is created a few lines
    // further down.
    Search->setAfterQuery([this] { BtnSelect->setEnabled(HasRows(cdsQuery)); });
    DataGridView* grid = Search->grid();
    grid->setIndicatorVisible(true);
    grid->setTextElideMode(Qt::ElideRight);

    BtnSelect = PlainButton(QStringLiteral("选择"), QStringLiteral("BtnSelect"), Search);
    BtnCancel = PlainButton(QStringLiteral("取消"), QStringLiteral("BtnCancel"), Search);
    Search->addButtonBar({}, {BtnSelect, BtnCancel});

    QTabWidget* PageControl = SinglePageControl(Search, windowTitle(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->addWidget(PageControl);

    connect(BtnSelect, &QPushButton::clicked, this, Guarded([this] { BtnSelectClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs no check of its own, as click() does nothing on a disabled button.
    connect(grid, &DataGridView::enterPressed, BtnSelect, &QPushButton::click);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (BtnSelect->isEnabled())
            BtnSelect->click();
    });
}

void TFrmOrgSelect::FormShow()
{
    // The dialog returns a single row, the current one, so ticking rows has no use here: both the
    // pager's select-all and the tick column are hidden.
    Search->pager()->SetShowSelectAll(false);
    Search->grid()->setColumnVisible(QStringLiteral("SELECTED"), false);
    // An empty search text leaves the list unqueried until the operator starts a search.
    if (!edOrg->text().isEmpty())
        Search->queryAction()->trigger();
}

void TFrmOrgSelect::BtnSelectClick()
{
    // The button's state is set from the row count after a query, so a click before the first
    // query has to be caught here. The dialog then stays open and the results stay as they were.
    if (!HasRows(cdsQuery))
        return;
    // The values are copied out before accept(), so the opener can read them without touching
    // cdsQuery, which belongs to the dialog.
    OrgId = cdsQuery->asString(QStringLiteral("ORG_ID"));
    OrgCode = cdsQuery->asString(QStringLiteral("ORG_CODE"));
    OrgName = cdsQuery->asString(QStringLiteral("ORG_NAME"));
    OrgAbbr = cdsQuery->asString(QStringLiteral("ORG_ABBR"));
    OrgNamePy = cdsQuery->asString(QStringLiteral("ORG_NAME_PY"));
    OrgNameWb = cdsQuery->asString(QStringLiteral("ORG_NAME_WB"));
    OrgType = cdsQuery->asString(QStringLiteral("ORG_TYPE"));
    accept();
}
