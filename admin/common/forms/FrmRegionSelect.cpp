/*
 * Shows the cached regions as a tree and returns the one the operator picks. Two separate searches
 * work on it: ActionQuery walks cdsQuery by full name and remembers its last hit in LastFoundId,
 * while F3 in the tree calls FindNextNode, which leaves the search itself to the tree view. The
 * tree, the actions and the results all depend on the current row of cdsQuery. Selecting copies
 * that row into the public strings and accepts the dialog.
 */
#include "admin/common/forms/FrmRegionSelect.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RegionCache.h"
#include "admin/common/views/TreeListView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// These names link the places given in the action table to the later buttons() calls; both sides
// must use the same one.
constexpr const char* kTopBar = "search";
constexpr const char* kBottomBar = "choice";

QList<GridColumn> regionColumns()
{
    return {GridColumn::text(QStringLiteral("ID"), QStringLiteral("ID")).setVisible(false),
            GridColumn::text(QStringLiteral("PARENT_ID"), QStringLiteral("PARENT_ID"))
                .setVisible(false),
            GridColumn::text(QStringLiteral("编码"), QStringLiteral("CODE")).setVisible(false),
            GridColumn::text(QStringLiteral("地区名称"), QStringLiteral("REGION_NAME")),
            GridColumn::text(QStringLiteral("地区全称"), QStringLiteral("FULL_NAME"))};
}

} // namespace

TFrmRegionSelect::TFrmRegionSelect(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("地区选择"), QSize(592, 372))
{
    // The order matters: connectActions() needs the widgets and the action table from buildUi(),
    // and LoadRegions() uses the tree, which must already be bound to cdsQuery.
    buildUi();
    connectActions();
    LoadRegions();
}

TFrmRegionSelect::~TFrmRegionSelect() = default;

void TFrmRegionSelect::setSearchText(const QString& text) { edInformation->setText(text); }
QString TFrmRegionSelect::searchText() const { return edInformation->text(); }

void TFrmRegionSelect::buildUi()
{
    // Created first because the action rows and the tree below both take this pointer.
    cdsQuery = new ClientDataSet(this);
    cdsQuery->setObjectName(QStringLiteral("cdsQuery"));
    using F = TFrmRegionSelect;
    using P = ActionPlace;
    const P bottom = P::bar(kBottomBar);
    // ActionQuery is the one row without a data set; the other three name cdsQuery. The order of
    // the rows matters as well, since buildBottomBar() inserts 取消 by position among the buttons
    // made from them.
    Actions =
        new ActionTable(this, QList<ActionRow<F>>{{"ActionQuery",
                                                   QStringLiteral("定位"),
                                                   &F::ActionQueryExecute,
                                                   {P::bar(kTopBar).named("btnQuery")}},
                                                  {"ActionSelect",
                                                   QStringLiteral("选择"),
                                                   &F::ActionSelectExecute,
                                                   {bottom.named("btnSelect").right()},
                                                   cdsQuery},
                                                  {"ActionFullExpand",
                                                   QStringLiteral("全部展开"),
                                                   [](F* form) { form->TreeGrid->expandAll(); },
                                                   {bottom.named("btnFullExpand").right()},
                                                   cdsQuery},
                                                  {"ActionFullCollapse",
                                                   QStringLiteral("全部收缩"),
                                                   [](F* form) { form->TreeGrid->collapseAll(); },
                                                   {bottom.named("btnFullCollapse").right()},
                                                   cdsQuery}});

    TabSheet1 = new QWidget;
    auto* page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    PageControl = SinglePageControl(TabSheet1, windowTitle(), this);

    // These calls add to the page's vertical layout in turn, so their order is the order on
    // screen: search bar, tree, buttons.
    buildTopBar();
    buildTree();
    buildBottomBar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);
}

void TFrmRegionSelect::buildTopBar()
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 6);
    lblInformation = new QLabel(QStringLiteral("地区信息"), TabSheet1);
    edInformation = new QLineEdit(TabSheet1);
    edInformation->setObjectName(QStringLiteral("edInformation"));
    edInformation->setToolTip(QStringLiteral("按区域名称模糊定位"));
    bar->addWidget(lblInformation);
    bar->addWidget(edInformation, 1);
    // btnQuery is not marked right(), so it is found in the left list. That list must not be
    // empty, as first() requires an element.
    bar->addWidget(Actions->buttons(kTopBar, TabSheet1).left.first());
    // The cast relies on buildUi() having given TabSheet1 a QVBoxLayout before this runs.
    static_cast<QVBoxLayout*>(TabSheet1->layout())->addLayout(bar);
}

void TFrmRegionSelect::buildTree()
{
    TreeGrid = new TreeListView(TabSheet1);
    TreeGrid->setObjectName(QStringLiteral("TreeGrid"));
    // Rows are keyed by REGION_ID, the same field that LastFoundId and locate() use, not by the
    // hidden ID column.
    TreeGrid->setDataSet(cdsQuery, QStringLiteral("REGION_ID"), QStringLiteral("PARENT_ID"),
                         QStringLiteral("-1"), regionColumns());
    TreeGrid->setReadOnly(true);
    TreeGrid->setWholeRowSelection(true);
    TreeGrid->setColumnAutoWidth(true);
    TreeGrid->setRowHeight(20);
    static_cast<QVBoxLayout*>(TabSheet1->layout())->addWidget(TreeGrid, 1);
}

void TFrmRegionSelect::buildBottomBar()
{
    btnCancel = PlainButton(QStringLiteral("取消"), QStringLiteral("btnCancel"), TabSheet1);
    QList<QWidget*> right = Actions->buttons(kBottomBar, TabSheet1).right;
    // The bar then reads 选择, 取消, 全部展开, 全部收缩. Index 1 needs at least one button in the list
    // already.
    right.insert(1, btnCancel); // between 选择 and the tree's buttons
    QHBoxLayout* bar = ButtonBar({}, right, QMargins(8, 6, 8, 6));
    static_cast<QVBoxLayout*>(TabSheet1->layout())->addLayout(bar);
}

void TFrmRegionSelect::connectActions()
{
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edInformation, &QLineEdit::returnPressed, Actions->action("ActionQuery"),
            &QAction::trigger);

    // Enter and a double click go through the action rather than calling the handler, so they obey
    // the same enabled state as the button.
    const auto selectIfEnabled = [this] {
        if (QAction* select = Actions->action("ActionSelect"); select->isEnabled())
            select->trigger();
    };
    connect(TreeGrid, &TreeListView::enterPressed, this, selectIfEnabled);
    connect(TreeGrid, &QAbstractItemView::doubleClicked, this, selectIfEnabled);
    TreeGrid->installEventFilter(this); // F3
}

bool TFrmRegionSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        // Guarded because an exception must not escape from an event filter into Qt's event loop.
        // The key counts as handled even when the search fails.
        RunGuarded([this] { FindNextNode(edInformation->text().trimmed()); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmRegionSelect::FormShow()
{
    // setSearchText() merely fills the box; the preset text is located here, once the dialog is
    // being shown.
    if (!edInformation->text().isEmpty() && Actions->action("ActionQuery")->isEnabled())
        Actions->action("ActionQuery")->trigger();
    // The caption was copied from the window title in buildUi(); copying it again picks up a title
    // set since then.
    PageControl->setTabText(PageControl->indexOf(TabSheet1), windowTitle());
}

void TFrmRegionSelect::LoadRegions()
{
    // Passing ReportNote sends the cache's notes to the host's message pane or the log, so they do
    // not interrupt the operator with a box.
    RegionCache(Data_Module->RegionCacheFile(), ReportNote).load(cdsQuery, false);
    const QModelIndex focused = TreeGrid->currentIndex();
    // A tree's children hang on the index in column 0, so the current index is moved there before
    // expanding.
    if (focused.isValid())
        TreeGrid->expand(focused.siblingAtColumn(0));
    // Comes last, so that the actions are brought up to date with the loaded rows.
    Actions->refresh();
}

// Locates by full name, stepping on from the last region found and starting again from the
// top once the walk ran past the last match.
void TFrmRegionSelect::ActionQueryExecute()
{
    if (!cdsQuery->active() || cdsQuery->isEmpty())
        return;
    const QString text = edInformation->text().trimmed();
    {
        // The inner block ends the guard's life before locate() and the change of focus, so it
        // covers the walk alone.
        const ClientDataSet::ControlsGuard guard(*cdsQuery);
        // Steps off the last hit, or the same row would be found again. With matches in rows 3 and
        // 8 and the cursor on row 1, the first call stops at 3, the second goes on from 4 to 8,
        // the third finds nothing and returns to row 1, and the fourth finds 3 again. If the
        // operator has moved elsewhere, the walk starts with the row chosen there.
        if (!LastFoundId.isEmpty()
            && cdsQuery->asString(QStringLiteral("REGION_ID")) == LastFoundId)
            cdsQuery->next();
        bool found = false;
        while (!cdsQuery->eof() && !found) {
            const QString fullName = cdsQuery->asString(QStringLiteral("FULL_NAME"));
            // An empty text needs its own test, because contains() is true for it in any string
            // and each call would stop at the next row. As it is, the walk runs to the end and the
            // cursor returns to the first row. The comparison is case sensitive.
            if (!text.isEmpty() && fullName.contains(text)) {
                LastFoundId = cdsQuery->asString(QStringLiteral("REGION_ID"));
                found = true;
            } else {
                cdsQuery->next();
            }
        }
        if (!found) {
            // Forgetting the hit lets the next call test the first row too, instead of stepping
            // over it.
            LastFoundId.clear();
            cdsQuery->first();
        }
    }
    if (!LastFoundId.isEmpty())
        cdsQuery->locate(QStringLiteral("REGION_ID"), {LastFoundId});
    // With the focus in the tree, Enter selects the region found and F3 searches on.
    FocusIfShown(TreeGrid);
}

void TFrmRegionSelect::ActionSelectExecute()
{
    // With no rows the dialog stays open and the results keep their values.
    if (!cdsQuery->active() || cdsQuery->isEmpty())
        return;
    RegionId = cdsQuery->asString(QStringLiteral("REGION_ID"));
    RegionCode = cdsQuery->asString(QStringLiteral("REGION_CODE"));
    RegionName = cdsQuery->asString(QStringLiteral("FULL_NAME"));
    accept();
}

// Looks in three fields, unlike ActionQueryExecute(), which compares just the full name, and does
// not touch LastFoundId. The operator gets a box when the tree reports that the search is
// finished; other outcomes pass without a message.
void TFrmRegionSelect::FindNextNode(const QString& text)
{
    const QStringList fields{QStringLiteral("CODE"), QStringLiteral("REGION_NAME"),
                             QStringLiteral("FULL_NAME")};
    if (TreeGrid->findNextNode(text, fields) == TreeListView::FindResult::Finished)
        ShowInfoBox(QStringLiteral("搜索 \"") + text + QStringLiteral("\" 完毕！"),
                    QStringLiteral("提示"));
}
