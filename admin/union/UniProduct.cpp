/*
 * Runs a two-tab window that lists the products of one group and the enabled products outside it,
 * and moves ticked rows either way. Search buttons and the Return key ask a tab's pager for its
 * first page; the pager's OnChangePage then builds the SQL and loads one page into that tab's data
 * set, which feeds the grid. Both moves share one routine that sends the ticked rows through
 * SoapCtrl->SendList and matches the result codes to them by index. UnionId must be set before the
 * first query, since both statements embed it.
 */
#include "admin/union/UniProduct.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetOperate.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/MrgUpdateLog.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/PageGuide.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Ties three places together: the SQL alias in both queries, the check box column of the grid and
// the test in MoveProducts. Renaming it in one place alone breaks ticking or moving.
const QString kSelected = QStringLiteral("SELECTED");
// Value of a ticked row; both queries deliver '0', so freshly loaded rows start unticked.
const QString kChecked = QStringLiteral("1");

// Both grids share these columns except the last, whose field the caller picks: FACTORY_NAME for
// the first tab, FACTORY_ABBR for the second.
QList<GridColumn> productColumns(const QString& factoryField)
{
    return {GridColumn::checkBox(QStringLiteral("选择"), kSelected, 40).setEditable(),
            GridColumn::text(QStringLiteral("编码"), QStringLiteral("PRODUCT_SERIAL")),
            GridColumn::text(QStringLiteral("通用名"), QStringLiteral("PRODUCT_NAME")),
            GridColumn::text(QStringLiteral("商品名"), QStringLiteral("TRADE_NAME")),
            GridColumn::text(QStringLiteral("包装规格"), QStringLiteral("FULL_SPEC")),
            GridColumn::text(QStringLiteral("剂型"), QStringLiteral("DOSE_NAME")),
            GridColumn::text(QStringLiteral("包装材质"), QStringLiteral("WRAP_NAME")),
            GridColumn::text(QStringLiteral("生产企业"), factoryField)};
}

DataGridView* productGrid(const QString& name, ClientDataSet* dataSet, const QString& factoryField,
                          QWidget* parent)
{
    auto* grid = new DataGridView(parent);
    grid->setObjectName(name);
    grid->setProperty("bandedView", true); // styled as a banded view: fixed rows, band sheet
    grid->setDataSet(dataSet, productColumns(factoryField));
    grid->setRowHeight(20);
    grid->setHeaderHeight(22);
    grid->setColumnAutoWidth(true);
    // Without this policy Qt does not emit customContextMenuRequested, and the popup menus wired
    // in connectHandlers would not open.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

QLineEdit* searchBox(const QString& name, int maxLength, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    return box;
}

// The labels are created without a parent; they get one when the bar is added to a page's layout.
QHBoxLayout* searchBar(QLineEdit* information, QLineEdit* factory, QPushButton* query)
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(new QLabel(QStringLiteral("产品信息")));
    bar->addWidget(information, 2);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(QStringLiteral("生产企业")));
    bar->addWidget(factory, 2);
    bar->addStretch(1);
    bar->addWidget(query);
    return bar;
}

} // namespace

TFrmUniProduct::TFrmUniProduct(QWidget* parent) : TFrmBaseForm(parent, Lifetime::OwnedByOpener)
{
    setWindowFlag(Qt::Dialog, true);
    setFormCaption(QStringLiteral("集团产品维护"));
    buildUi();
    ApplyUniformStyle(this);
    // The pagers are created inside buildUi, so they can only be reset after it.
    PageGuide1->Reset();
    PageGuide2->Reset();
}

TFrmUniProduct::~TFrmUniProduct() = default;

// Joins the group's link rows to the product table. A.* supplies the UNION_ID and PRODUCT_ID that
// moving out and the log rely on. The nvl keeps rows whose LAST_OPERATE is null: in SQL, null <>
// 'D' is not true and would drop them, while 'null' <> 'D' holds.
QString TFrmUniProduct::InSql(const QString& unionId, const QString& information,
                              const QString& factory)
{
    QString sql =
        QStringLiteral(" SELECT A.*,    '0' AS SELECTED,    B.PRODUCT_SERIAL,    B.PRODUCT_NAME, "
                       "   B.DOSE_NAME,    B.FULL_SPEC,    B.WRAP_NAME,    B.TRADE_NAME, "
                       "   B.FACTORY_NAME,    B.FACTORY_ABBR  FROM UNI_PRODUCT A,    BAS_PRODUCT B"
                       "  WHERE A.Union_ID=")
        + QuotedStr(unionId) + QStringLiteral("   AND A.PRODUCT_ID=B.PRODUCT_ID ")
        + QStringLiteral("   AND nvl(A.LAST_OPERATE,'null') <> 'D' ");
    // Blank or whitespace-only search text adds no condition, so with both boxes empty the whole
    // group is listed. The two conditions are joined by AND when both are filled.
    if (!information.trimmed().isEmpty())
        sql += QStringLiteral(" AND ")
               + BuildFuzzyCondition(
                   QStringLiteral("B.PRODUCT_SERIAL, B.PRODUCT_NAME, B.PRODUCT_NAME_PY, "
                                  "B.PRODUCT_NAME_WB,  B.TRADE_NAME, B.TRADE_NAME_PY, "
                                  "B.TRADE_NAME_WB"),
                   information.trimmed());
    if (!factory.trimmed().isEmpty())
        sql += QStringLiteral(" AND ")
               + BuildFuzzyCondition(
                   QStringLiteral("B.FACTORY_NAME, B.FACTORY_ABBR,B.FACTORY_NAME_PY"),
                   factory.trimmed());
    return sql;
}

// Finds products without a live link to the group, using an Oracle outer join (+) and keeping the
// rows where the joined side is null. Example: if product 7 has a link row marked 'D', the
// subquery omits it, B.PRODUCT_ID is null and 7 is listed; if the link's LAST_OPERATE is null, the
// subquery returns 7 and it is left out. The 'D' test must stay inside the subquery, or products
// moved out earlier could not be offered again.
QString TFrmUniProduct::OutSql(const QString& unionId, const QString& information,
                               const QString& factory)
{
    QString sql =
        QStringLiteral(" SELECT '0' AS SELECTED,A.* FROM BAS_PRODUCT A, "
                       "   ( SELECT A.PRODUCT_ID        FROM UNI_PRODUCT A "
                       "       WHERE A.UNION_ID=")
        + QuotedStr(unionId) + QStringLiteral("         AND nvl(A.LAST_OPERATE,'null') <> 'D' ")
        + QStringLiteral("       ) B ") + QStringLiteral(" WHERE NVL(A.LAST_OPERATE,'NULL')<>'D' ")
        + QStringLiteral("   AND A.PRODUCT_ID=B.PRODUCT_ID(+) ")
        + QStringLiteral("   AND A.ENABLE_FLAG='1' ")
        + QStringLiteral("   AND B.PRODUCT_ID IS  NULL ");
    if (!information.trimmed().isEmpty())
        sql += QStringLiteral(" AND ")
               + BuildFuzzyCondition(
                   QStringLiteral("A.PRODUCT_SERIAL,A.PRODUCT_NAME, A.PRODUCT_NAME_PY, "
                                  "A.PRODUCT_NAME_WB,  A.TRADE_NAME, A.TRADE_NAME_PY, "
                                  "A.TRADE_NAME_WB"),
                   information.trimmed());
    if (!factory.trimmed().isEmpty())
        sql += QStringLiteral(" AND ")
               + BuildFuzzyCondition(
                   QStringLiteral("A.FACTORY_NAME, A.FACTORY_ABBR, A.FACTORY_NAME_PY"),
                   factory.trimmed());
    return sql;
}

void TFrmUniProduct::buildActions()
{
    ActionQueryIn = NamedAction("ActionQueryIn", QStringLiteral("查询"), this);
    ActionQueryOut = NamedAction("ActionQueryOut", QStringLiteral("查询"), this);
    ActionDelete = NamedAction("ActionDelete", QStringLiteral("移出"), this);
    ActionNew = NamedAction("ActionNew", QStringLiteral("移入"), this);
    ActionLog = NamedAction("ActionLog", QStringLiteral("查看日志"), this);
    ActionCloseIn = NamedAction("ActionCloseIn", QStringLiteral("返回"), this);
    ActionCloseOut = NamedAction("ActionCloseOut", QStringLiteral("返回"), this);
}

// Order matters: the pages bind their grids to the data sets and their buttons and menus to the
// actions, so those come first. connectHandlers uses widgets from both pages and therefore runs
// last.
void TFrmUniProduct::buildUi()
{
    resize(780, 500);
    cdsIn = new ClientDataSet(this);
    cdsIn->setObjectName(QStringLiteral("cdsIn"));
    cdsOut = new ClientDataSet(this);
    cdsOut->setObjectName(QStringLiteral("cdsOut"));
    buildActions();

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildInPage(), QStringLiteral("已维护"));
    PageControl->addTab(buildOutPage(), QStringLiteral("未维护"));
    contentLayout()->addWidget(PageControl, 1);
    connectHandlers();
}

QWidget* TFrmUniProduct::buildInPage()
{
    // Created without a parent because addTab hands the page over to the tab widget.
    auto* page = new QWidget;
    cxInformation = searchBox(QStringLiteral("cxInformation"), 100, page);
    cxFactory = searchBox(QStringLiteral("cxFactory"), 150, page);
    GridOrgInView =
        productGrid(QStringLiteral("GridOrgInView"), cdsIn, QStringLiteral("FACTORY_NAME"), page);
    PageGuide1 = new TPageGuide(page);
    PageGuide1->setObjectName(QStringLiteral("PageGuide1"));
    PageGuide1->SetShowSelectAll(true); // ticks the whole loaded page for a move
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Menu and buttons share the same QAction objects, so one setEnabled call in UpdateActions
    // governs both.
    PopupMenu1->addAction(ActionDelete);
    PopupMenu1->addAction(ActionLog);

    QPushButton* deleteButton = ActionButton(ActionDelete, page);
    QPushButton* closeButton = ActionButton(ActionCloseIn, page);
    QHBoxLayout* bottom = ButtonBar({deleteButton}, {closeButton, ActionButton(ActionLog, page)},
                                    QMargins(6, 4, 6, 4));

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(searchBar(cxInformation, cxFactory, ActionButton(ActionQueryIn, page)));
    layout->addWidget(GridOrgInView, 1);
    layout->addWidget(PageGuide1);
    layout->addLayout(bottom);
    return page;
}

QWidget* TFrmUniProduct::buildOutPage()
{
    auto* page = new QWidget;
    cxInformation1 = searchBox(QStringLiteral("cxInformation1"), 100, page);
    cxFactory1 = searchBox(QStringLiteral("cxFactory1"), 150, page);
    GridOutView =
        productGrid(QStringLiteral("GridOutView"), cdsOut, QStringLiteral("FACTORY_ABBR"), page);
    PageGuide2 = new TPageGuide(page);
    PageGuide2->setObjectName(QStringLiteral("PageGuide2"));
    PageGuide2->SetShowSelectAll(true); // ticks the whole loaded page for a move
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(ActionNew);

    QPushButton* newButton = ActionButton(ActionNew, page);
    QHBoxLayout* bottom =
        ButtonBar({newButton}, {ActionButton(ActionCloseOut, page)}, QMargins(6, 4, 6, 4));

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(searchBar(cxInformation1, cxFactory1, ActionButton(ActionQueryOut, page)));
    layout->addWidget(GridOutView, 1);
    layout->addWidget(PageGuide2);
    layout->addLayout(bottom);
    return page;
}

// Query actions do not run SQL themselves. They call QueryFirstPage on the pager of their own tab,
// and the statement runs in the OnChangePage handler, so a new search and a page turn take the
// same path.
void TFrmUniProduct::connectHandlers()
{
    connect(ActionQueryIn, &QAction::triggered, PageGuide1, &TPageGuide::QueryFirstPage);
    connect(ActionQueryOut, &QAction::triggered, PageGuide2, &TPageGuide::QueryFirstPage);
    connect(cxInformation, &QLineEdit::returnPressed, PageGuide1, &TPageGuide::QueryFirstPage);
    connect(cxFactory, &QLineEdit::returnPressed, PageGuide1, &TPageGuide::QueryFirstPage);
    connect(cxInformation1, &QLineEdit::returnPressed, PageGuide2, &TPageGuide::QueryFirstPage);
    connect(cxFactory1, &QLineEdit::returnPressed, PageGuide2, &TPageGuide::QueryFirstPage);
    connect(PageGuide1, &TPageGuide::OnChangePage, this,
            Guarded([this](int page, int size) { PageGuide1ChangePage(page, size); }));
    connect(PageGuide2, &TPageGuide::OnChangePage, this,
            Guarded([this](int page, int size) { PageGuide2ChangePage(page, size); }));
    // Select-all touches only the rows in the data set, which is the loaded page. Products on
    // other pages are neither ticked nor moved.
    connect(PageGuide1, &TPageGuide::OnSelectAll, this, Guarded([this](bool checked) {
                MarkAllRows(*cdsIn, checked, kSelected, kChecked, QStringLiteral("0"));
            }));
    connect(PageGuide2, &TPageGuide::OnSelectAll, this, Guarded([this](bool checked) {
                MarkAllRows(*cdsOut, checked, kSelected, kChecked, QStringLiteral("0"));
            }));
    connect(ActionDelete, &QAction::triggered, this, Guarded([this] { ActionDeleteExecute(); }));
    connect(ActionNew, &QAction::triggered, this, Guarded([this] { ActionNewExecute(); }));
    connect(ActionLog, &QAction::triggered, this, Guarded([this] { ActionLogExecute(); }));
    connect(ActionCloseIn, &QAction::triggered, this, &QWidget::close);
    // On the second tab this action goes back to the first tab; the window stays open.
    connect(ActionCloseOut, &QAction::triggered, this, [this] { PageControl->setCurrentIndex(0); });
    connect(PageControl, &QTabWidget::currentChanged, this, &TFrmUniProduct::PageControlChange);
    // The point is mapped through the viewport rather than the grid, because scroll areas report
    // it in viewport coordinates; the grid's own origin would shift the menu.
    connect(GridOrgInView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(GridOrgInView->viewport()->mapToGlobal(at));
    });
    connect(GridOutView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu2->popup(GridOutView->viewport()->mapToGlobal(at));
    });
}

// Blocks in a local event loop until closeEvent quits it. Modality is set before show because Qt
// does not apply a change to a window that is already visible. The result is 0 however the window
// was closed.
int TFrmUniProduct::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    // The loop lives on this stack frame, so the pointer is cleared before returning; closeEvent
    // tests it for null.
    m_modalLoop = nullptr;
    return 0;
}

void TFrmUniProduct::showEvent(QShowEvent* event)
{
    TFrmBaseForm::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Skipping them keeps the user's current tab and focus.
    if (!event->spontaneous())
        FormShow();
}

void TFrmUniProduct::closeEvent(QCloseEvent* event)
{
    // The base class decides first and may refuse the close; the modal loop ends only if the event
    // is still accepted.
    TFrmBaseForm::closeEvent(event);
    if (event->isAccepted() && m_modalLoop)
        m_modalLoop->quit();
}

void TFrmUniProduct::FormShow()
{
    PageControl->setCurrentIndex(0);
    // Focus is set explicitly because currentChanged is not emitted when the first tab is already
    // current.
    cxInformation->setFocus();
    UpdateActions();
}

void TFrmUniProduct::PageControlChange(int index)
{
    if (!isVisible())
        return;
    if (index == 0)
        cxInformation->setFocus();
    else if (index == 1)
        cxInformation1->setFocus();
}

// Enables moving and the log only while the matching data set is open and has rows. Called after
// each page load and move, including failed ones, since either can empty a list.
void TFrmUniProduct::UpdateActions()
{
    const bool hasIn = cdsIn->active() && !cdsIn->isEmpty();
    ActionDelete->setEnabled(hasIn);
    ActionLog->setEnabled(hasIn);
    ActionNew->setEnabled(cdsOut->active() && !cdsOut->isEmpty());
}

// Loads one page of the group's products; the value returned by SQLQuery becomes the pager's
// record count. The query action is disabled meanwhile and enabled again on both paths, so a
// failed query can be repeated. The exception is rethrown after that for the caller to handle.
void TFrmUniProduct::PageGuide1ChangePage(int pageNum, int pageSize)
{
    ActionQueryIn->setEnabled(false);
    const QString sql = InSql(UnionId, cxInformation->text(), cxFactory->text());
    try {
        if (cdsIn->active())
            cdsIn->emptyDataSet();
        ClientDataSet::ControlsGuard guard(*cdsIn);
        PageGuide1->SetRecordCount(SoapCtrl->SQLQuery(sql, pageNum, pageSize, cdsIn, 2));
    } catch (...) {
        ActionQueryIn->setEnabled(true);
        UpdateActions();
        throw;
    }
    ActionQueryIn->setEnabled(true);
    // Focus moves only when the grid is on screen, so a load while the other tab is showing does
    // not pull focus away.
    if (GridOrgInView->isVisible())
        GridOrgInView->setFocus();
    UpdateActions();
}

// Counterpart for products outside the group. The data set is closed before loading, so after a
// failure UpdateActions judges what is left in it, not the previous page.
void TFrmUniProduct::PageGuide2ChangePage(int pageNum, int pageSize)
{
    const QString sql = OutSql(UnionId, cxInformation1->text(), cxFactory1->text());
    try {
        cdsOut->close();
        ClientDataSet::ControlsGuard guard(*cdsOut);
        PageGuide2->SetRecordCount(SoapCtrl->SQLQuery(sql, pageNum, pageSize, cdsOut, 2));
    } catch (...) {
        ActionQueryOut->setEnabled(true);
        UpdateActions();
        throw;
    }
    ActionQueryOut->setEnabled(true);
    if (GridOutView->isVisible())
        GridOutView->setFocus();
    UpdateActions();
}

void TFrmUniProduct::ActionNewExecute()
{
    // MoveKind is filled by position. The last two values are both bool, so swapping them would
    // still compile but change the result handling and the row lookup.
    MoveProducts({cdsOut, PageGuide2, QStringLiteral("请选择要移入的产品！"),
                  QStringLiteral("是否真的要移入 "), QStringLiteral(" 条产品！"),
                  QStringLiteral("move_in_Uni_Product"), QStringLiteral("产品移入失败！"), true,
                  false});
}

void TFrmUniProduct::ActionDeleteExecute()
{
    MoveProducts({cdsIn, PageGuide1, QStringLiteral("请选择要移出的产品！"),
                  QStringLiteral("是否真的要移出 "), QStringLiteral(" 条记录！"),
                  QStringLiteral("move_out_Uni_Product"), QStringLiteral("产品移出失败！"), false,
                  true});
}

// Collects the ticked rows into the shared SendList, asks for confirmation, posts them in one call
// and passes the codes on. With 20 rows loaded and 3 ticked, the list holds 3 entries and the
// question names 3. Declining posts nothing and leaves the ticks as they are.
void TFrmUniProduct::MoveProducts(const MoveKind& kind)
{
    ClientDataSet& ds = *kind.dataSet;
    // Before the first query there is no open data set and no SELECTED field, so there is nothing
    // to move.
    if (!ds.active() || !ds.hasField(kSelected))
        return;
    const ClientDataSet::Bookmark remembered = ds.bookmark();
    auto finish = [&] {
        // The remembered row may itself have been moved and deleted, hence the validity check
        // before returning to it.
        if (ds.bookmarkValid(remembered))
            ds.gotoBookmark(remembered);
        UpdateActions();
    };
    try {
        // Declared inside the try block, so it is released before finish moves the cursor, on the
        // normal path and on an exception alike.
        ClientDataSet::ControlsGuard guard(ds);
        TSoapParamsList* send = SoapCtrl->SendList;
        // SendList is shared through SoapCtrl; without clearing it, entries from an earlier call
        // would be counted and posted again.
        send->Clear();
        for (ds.first(); !ds.eof(); ds.next()) {
            if (ds.asString(kSelected) != kChecked)
                continue;
            send->NewParams();
            send->AddParam(QStringLiteral("UNION_ID"), UnionId);
            send->AddParam(QStringLiteral("PRODUCT_ID"), ds.asString(QStringLiteral("PRODUCT_ID")));
            send->AddParam(QStringLiteral("LAST_USER"), RunParam.UserName);
            send->AddParam(QStringLiteral("LOG_USER_ID"), RunParam.UserId);
            send->AddParam(QStringLiteral("LOG_USER_NAME"), RunParam.UserName);
            send->PostParams();
        }
        if (send->Count() == 0) {
            ShowInfoBox(kind.nothingSelected, QStringLiteral("提示"));
        } else if (AskYesNo(kind.questionPrefix + QString::number(send->Count())
                                + kind.questionSuffix,
                            true, QStringLiteral("系统提示"))) {
            SoapCtrl->PostDataList(QStringLiteral("com.business.admin.Uni_Product"), kind.method,
                                   send, SoapCtrl->ResultList);
            // Must follow the post directly: the handler reads SendList and the result codes side
            // by side, so neither may be refilled in between.
            HandleMoveResults(kind);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// One code per posted product; products up to the first refusal leave the list.
void TFrmUniProduct::HandleMoveResults(const MoveKind& kind)
{
    ClientDataSet& ds = *kind.dataSet;
    const TSoapParamsList* send = SoapCtrl->SendList;
    for (int i = 0; i < send->Count(); ++i) {
        const QString code = SoapCtrl->GetResultCode(i);
        // Only moving in gives "-1" its own message. When moving out, the code falls through to
        // the check for "1" below and the row simply stays.
        if (kind.existsIsSpecial && code == QStringLiteral("-1")) {
            ShowWarningBox(QStringLiteral("该产品已存在！"), QStringLiteral("警告"));
            return;
        }
        if (code == QStringLiteral("0")) {
            ShowErrorBox(kind.failedText, QStringLiteral("错误"));
            return;
        }
        if (code != QStringLiteral("1"))
            continue;
        // The id comes from the posted list, not the data set, whose cursor shifts as rows are
        // deleted. With codes "1", "1", "0", the first two products are located and removed, then
        // the failure message ends the loop.
        const QString productId = send->GetParamValue(i, QStringLiteral("PRODUCT_ID"));
        // Rows from InSql carry UNION_ID and are matched on both keys; OutSql does not add the
        // group's id, so there PRODUCT_ID alone is used.
        const bool found = kind.keyWithUnion ? ds.locate(QStringLiteral("UNION_ID;PRODUCT_ID"),
                                                         {UnionId, productId})
                                             : ds.locate(QStringLiteral("PRODUCT_ID"), {productId});
        if (found) {
            ds.deleteCurrent();
            // Lowers the total without a new query: 45 records become 43 after two successful
            // moves. The other tab is not reloaded here and shows the moved products after its
            // next query.
            kind.pager->SetRecordCount(kind.pager->RecordCount() - 1);
        }
    }
}

// Opens the change log for the row under the cursor, regardless of ticks. Group and product id
// together identify the link row, and they are set before exec starts the dialog.
void TFrmUniProduct::ActionLogExecute()
{
    if (!cdsIn->active() || cdsIn->isEmpty())
        return;
    TFrmMrgUpdateLog log(this);
    log.TableName = QStringLiteral("UNI_PRODUCT");
    log.KeyId1 = cdsIn->asString(QStringLiteral("UNION_ID"));
    log.KeyId2 = cdsIn->asString(QStringLiteral("PRODUCT_ID"));
    log.exec();
}
