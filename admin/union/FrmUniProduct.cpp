/*
 * Maintains which products belong to one group, on two tabs that are each a search page over its
 * own data set: the products the group has, and the enabled ones it has not. Both moves go through
 * MoveProducts, where a MoveKind supplies the page, the texts, the server method and the answer
 * table. It posts the ticked products and takes the moved ones out of the loaded list without a
 * new query; the list on the other tab is not reloaded by a move. UnionId feeds both statements
 * and the posts, so it must be set before the first query.
 */
#include "admin/union/FrmUniProduct.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/MrgUpdateLog.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/forms/SkinTitle.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/PageGuide.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Keys that link the actions placed in buildUi to the buttons that buildPage fetches for each tab.
constexpr const char* kInBar = "in";
constexpr const char* kOutBar = "out";

// Both statements deliver this column as '0', so rows load unticked. MoveProducts also takes its
// absence as a sign that nothing has been loaded.
const QString kSelected = QStringLiteral("SELECTED");
const QString kProductId = QStringLiteral("PRODUCT_ID");

// One answer table per move; the products before the first refusal have moved.
const PostAnswers kMoveInAnswers{{QStringLiteral("-1"), MessageKind::Warning,
                                  QStringLiteral("该产品已存在！"), QStringLiteral("警告")},
                                 {QStringLiteral("0"), MessageKind::Error,
                                  QStringLiteral("产品移入失败！"), QStringLiteral("错误")}};
const PostAnswers kMoveOutAnswers{{QStringLiteral("0"), MessageKind::Error,
                                   QStringLiteral("产品移出失败！"), QStringLiteral("错误")}};

// The two tabs differ only in the last column: the first shows FACTORY_NAME, the second the
// shorter FACTORY_ABBR.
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

} // namespace

TFrmUniProduct::TFrmUniProduct(QWidget* parent)
    : TBaseDialog(parent, QStringLiteral("集团产品维护"), QSize(780, 500), Border::Sizeable)
{
    buildUi();
}

TFrmUniProduct::~TFrmUniProduct() = default;

// A.* brings UNION_ID and PRODUCT_ID along, which the move out and the log need as keys. The nvl
// keeps rows whose LAST_OPERATE is null: in Oracle a bare comparison of null with 'D' is not true
// and would drop them.
QString TFrmUniProduct::InSql(const QString& unionId, const QString& information,
                              const QString& factory)
{
    return QStringLiteral(
               " SELECT A.*,    '0' AS SELECTED,    B.PRODUCT_SERIAL,    B.PRODUCT_NAME, "
               "   B.DOSE_NAME,    B.FULL_SPEC,    B.WRAP_NAME,    B.TRADE_NAME, "
               "   B.FACTORY_NAME,    B.FACTORY_ABBR  FROM UNI_PRODUCT A,    BAS_PRODUCT B"
               "  WHERE A.Union_ID=")
           + QuotedStr(unionId) + QStringLiteral("   AND A.PRODUCT_ID=B.PRODUCT_ID ")
           + QStringLiteral("   AND nvl(A.LAST_OPERATE,'null') <> 'D' ")
           + FuzzyFilter(QStringLiteral("B.PRODUCT_SERIAL, B.PRODUCT_NAME, B.PRODUCT_NAME_PY, "
                                        "B.PRODUCT_NAME_WB,  B.TRADE_NAME, B.TRADE_NAME_PY, "
                                        "B.TRADE_NAME_WB"),
                         information)
           + FuzzyFilter(QStringLiteral("B.FACTORY_NAME, B.FACTORY_ABBR,B.FACTORY_NAME_PY"),
                         factory);
}

// B holds the products the group has live, and the outer join with the IS NULL test keeps those
// without a partner there. If 1, 2 and 3 are enabled and the group has 1 live and 2 marked D, then
// 2 and 3 are listed, so a product that was moved out can be moved in again. Products that are
// deleted or not enabled themselves are left out.
QString TFrmUniProduct::OutSql(const QString& unionId, const QString& information,
                               const QString& factory)
{
    return QStringLiteral(" SELECT '0' AS SELECTED,A.* FROM BAS_PRODUCT A, "
                          "   ( SELECT A.PRODUCT_ID        FROM UNI_PRODUCT A "
                          "       WHERE A.UNION_ID=")
           + QuotedStr(unionId) + QStringLiteral("         AND nvl(A.LAST_OPERATE,'null') <> 'D' ")
           + QStringLiteral("       ) B ")
           + QStringLiteral(" WHERE NVL(A.LAST_OPERATE,'NULL')<>'D' ")
           + QStringLiteral("   AND A.PRODUCT_ID=B.PRODUCT_ID(+) ")
           + QStringLiteral("   AND A.ENABLE_FLAG='1' ")
           + QStringLiteral("   AND B.PRODUCT_ID IS  NULL ")
           + FuzzyFilter(QStringLiteral("A.PRODUCT_SERIAL,A.PRODUCT_NAME, A.PRODUCT_NAME_PY, "
                                        "A.PRODUCT_NAME_WB,  A.TRADE_NAME, A.TRADE_NAME_PY, "
                                        "A.TRADE_NAME_WB"),
                         information)
           + FuzzyFilter(QStringLiteral("A.FACTORY_NAME, A.FACTORY_ABBR, A.FACTORY_NAME_PY"),
                         factory);
}

void TFrmUniProduct::buildUi()
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Both sets must exist before the action table is built, as its rows copy these pointers.
    cdsIn = NamedDataSet("cdsIn", this);
    cdsOut = NamedDataSet("cdsOut", this);

    using F = TFrmUniProduct;
    using P = ActionPlace;
    const P in = P::bar(kInBar);
    const P out = P::bar(kOutBar);
    // Moving out and the log pass cdsIn and moving in passes cdsOut, the set whose rows each works
    // on; the return actions pass none. ActionCloseOut goes back to the first tab instead of
    // closing the window, and its lambda looks up PageControl only when triggered, since the tabs
    // do not exist yet.
    Actions = new ActionTable(
        this,
        QList<ActionRow<F>>{{"ActionDelete",
                             QStringLiteral("移出"),
                             &F::ActionDeleteExecute,
                             {in, P::menu("PopupMenu1")},
                             cdsIn},
                            {"ActionNew",
                             QStringLiteral("移入"),
                             &F::ActionNewExecute,
                             {out, P::menu("PopupMenu2")},
                             cdsOut},
                            {"ActionCloseIn", QStringLiteral("返回"), &F::close, {in.right()}},
                            {"ActionLog",
                             QStringLiteral("查看日志"),
                             &F::ActionLogExecute,
                             {in.right(), P::menu("PopupMenu1")},
                             cdsIn},
                            {"ActionCloseOut",
                             QStringLiteral("返回"),
                             [](F* form) { form->PageControl->setCurrentIndex(0); },
                             {out.right()}}});

    // cxInformation and cxFactory are still null here. productSearch sets them through its
    // reference parameters, and the lambda reads them through this when a query runs.
    SearchIn = productSearch(
        cdsIn,
        {"GridOrgInView", "PageGuide1", "ActionQueryIn", "cxInformation", "cxFactory",
         "FACTORY_NAME"},
        [this] { return InSql(UnionId, cxInformation->text(), cxFactory->text()); }, cxInformation,
        cxFactory);
    SearchOut = productSearch(
        cdsOut,
        {"GridOutView", "PageGuide2", "ActionQueryOut", "cxInformation1", "cxFactory1",
         "FACTORY_ABBR"},
        [this] { return OutSql(UnionId, cxInformation1->text(), cxFactory1->text()); },
        cxInformation1, cxFactory1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The order of the two tabs is fixed by their users: FormShow, PageControlChange and
    // ActionCloseOut take index 0 as the group's own products, and index 1 is the list to move in
    // from.
    PageControl->addTab(buildPage(SearchIn, "PopupMenu1", kInBar), QStringLiteral("已维护"));
    PageControl->addTab(buildPage(SearchOut, "PopupMenu2", kOutBar), QStringLiteral("未维护"));

    FormTitle = new TSkinTitle(this);
    FormTitle->setObjectName(QStringLiteral("FormTitle"));
    FormTitle->setCaption(windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FormTitle, 0, Qt::AlignTop);
    layout->addWidget(PageControl, 1);

    connect(FormTitle, &TSkinTitle::clicked, this, &QWidget::close);
    // Connected after the tabs are added, because QTabWidget already emits currentChanged when the
    // first tab goes in.
    connect(PageControl, &QTabWidget::currentChanged, this, &TFrmUniProduct::PageControlChange);
}

// The last two parameters are references to pointers, so the caller's members receive the new
// filter boxes. They must not be read before this returns, nor the statement run.
SearchPage* TFrmUniProduct::productSearch(ClientDataSet* dataSet, const PageNames& names,
                                          std::function<QString()> statement,
                                          QLineEdit*& information, QLineEdit*& factory)
{
    auto* search = new SearchPage({.dataSet = dataSet,
                                   .columns = productColumns(QLatin1String(names.factoryField)),
                                   .statement = std::move(statement),
                                   .gridName = names.grid,
                                   .pagerName = names.pager,
                                   .queryName = names.query,
                                   .showSelectAll = true}, // ticks the loaded page for a move
                                  this);
    information = search->addTextFilter(QStringLiteral("产品信息"), names.information, 100, 2);
    factory = search->addTextFilter(QStringLiteral("生产企业"), names.factory, 150, 2);
    search->setQueryStretch(1);
    search->grid()->setProperty("bandedView", true); // styled as a banded view
    return search;
}

// Hands back the search page itself as the tab's widget. Actions must already hold the rows for
// the given menu and bar, so buildUi fills the table first.
QWidget* TFrmUniProduct::buildPage(SearchPage* search, const char* menu, const char* bar)
{
    Actions->attachMenu(menu, search->grid());
    const ActionTable::Buttons buttons = Actions->buttons(bar, search);
    search->addButtonBar(buttons.left, buttons.right);
    return search;
}

void TFrmUniProduct::FormShow()
{
    PageControl->setCurrentIndex(0);
    // Set explicitly, because choosing tab 0 when it is already current emits no signal and
    // PageControlChange would not run.
    cxInformation->setFocus();
    Actions->refresh();
}

// Puts the cursor into the first filter box of the tab just opened. While the window is hidden
// this is left to FormShow.
void TFrmUniProduct::PageControlChange(int index)
{
    if (!isVisible())
        return;
    if (index == 0)
        cxInformation->setFocus();
    else if (index == 1)
        cxInformation1->setFocus();
}

// The closing false makes MoveProducts find moved rows by product id alone: this list comes from
// the product table and its rows belong to no group yet.
void TFrmUniProduct::ActionNewExecute()
{
    MoveProducts({SearchOut, QStringLiteral("请选择要移入的产品！"),
                  QStringLiteral("是否真的要移入 "), QStringLiteral(" 条产品！"),
                  QStringLiteral("move_in_Uni_Product"), kMoveInAnswers, false});
}

// The closing true makes MoveProducts look rows up by group and product together, the two keys
// that InSql brings along from UNI_PRODUCT.
void TFrmUniProduct::ActionDeleteExecute()
{
    MoveProducts({SearchIn, QStringLiteral("请选择要移出的产品！"),
                  QStringLiteral("是否真的要移出 "), QStringLiteral(" 条记录！"),
                  QStringLiteral("move_out_Uni_Product"), kMoveOutAnswers, true});
}

// Collects the ticked rows, asks for confirmation, posts them, and then deletes from the loaded
// list each product the server accepted. Leaving early, with nothing ticked or after a no, still
// puts the cursor back but changes no row.
void TFrmUniProduct::MoveProducts(const MoveKind& kind)
{
    ClientDataSet& ds = *kind.page->dataSet();
    // A set that was never loaded has no such field, and the move ends without a message.
    if (!ds.hasField(kSelected))
        return;
    // Lives outside the block because the page is told the count only after the cursor and the
    // controls have been restored.
    int removed = 0;
    {
        const ClientDataSet::Bookmark remembered = ds.bookmark();
        // Declared before the controls guard and therefore run after it: the controls come back
        // first, then the cursor, then the actions are refreshed. The remembered row may itself
        // have been moved and deleted, which is why the bookmark is checked.
        const auto finish = qScopeGuard([&] {
            if (ds.bookmarkValid(remembered))
                ds.gotoBookmark(remembered);
            Actions->refresh();
        });
        const ClientDataSet::ControlsGuard held(ds);
        BusinessPost post(QStringLiteral("com.business.admin.Uni_Product"), kind.method,
                          kLastAndLogUser);
        // Only collects; rows are deleted later, by key, so this walk is not disturbed by a
        // shrinking set.
        for (ds.first(); !ds.eof(); ds.next()) {
            if (ds.asString(kSelected) == QLatin1String("1"))
                post.addRow(
                    {{QStringLiteral("UNION_ID"), UnionId}, {kProductId, ds.asString(kProductId)}});
        }
        if (post.isEmpty()) {
            ShowInfoBox(kind.nothingSelected, QStringLiteral("提示"));
            return;
        }
        // The number stands between the two texts, so three ticked products on the second tab give
        // "是否真的要移入 3 条产品！".
        if (!AskYesNo(kind.questionPrefix + QString::number(post.rowCount()) + kind.questionSuffix,
                      true, QStringLiteral("系统提示")))
            return;
        // The results are read in posting order up to the first code the answer table knows. For a
        // move in answered with "1", "-1" and "1", the first row is deleted, the second shows the
        // warning and ends the loop, and the third stays in the list; removed is then 1.
        const PostResults results = post.send();
        // One code per posted product; other codes than the table's and "1" are passed over.
        for (int i = 0; i < post.rowCount() && !ShowPostAnswer(kind.answers, results.code(i));
             ++i) {
            if (!results.succeeded(i))
                continue;
            // Taken from the post and not from the set: i counts posted rows, while the cursor
            // stands wherever the last lookup or deletion left it.
            const QString productId = post.sentValue(i, kProductId);
            const bool found = kind.keyWithUnion ? ds.locate(QStringLiteral("UNION_ID;PRODUCT_ID"),
                                                             {UnionId, productId})
                                                 : ds.locate(kProductId, {productId});
            if (found) {
                ds.deleteCurrent();
                ++removed;
            }
        }
    }
    // Reports how many rows left the page, since they were deleted here without a query. The count
    // is 0 when the first product was refused.
    kind.page->rowsRemoved(removed);
}

// One item per key column is enough, as the log is opened for a single group and a single product.
// The two states carry the same words as the tab captions.
QList<GridColumn> TFrmUniProduct::LogFieldColumns(const ImageComboItem& group,
                                                  const ImageComboItem& product)
{
    // The keys are stored as ids; the log shows each as the name it stands for.
    return {GridColumn::imageCombo(QStringLiteral("集团"), QStringLiteral("UNION_ID"), {group}),
            GridColumn::imageCombo(QStringLiteral("产品"), kProductId, {product}),
            GridColumn::imageCombo(QStringLiteral("状态"), QStringLiteral("LAST_OPERATE"),
                                   {{QStringLiteral("1"), QStringLiteral("已维护"), {}},
                                    {QStringLiteral("D"), QStringLiteral("未维护"), {}}})};
}

// Shows the history of the current row on the first tab, whatever is ticked. Both keys are read
// from that row, which is why the action is tied to cdsIn.
void TFrmUniProduct::ActionLogExecute()
{
    TFrmMrgUpdateLog log(this);
    log.TableName = QStringLiteral("UNI_PRODUCT");
    log.KeyId1 = cdsIn->asString(QStringLiteral("UNION_ID"));
    log.KeyId2 = cdsIn->asString(kProductId);
    // Without a group name the id takes its place, in the caption as well as in the group column
    // of the log.
    const QString groupName = UnionName.isEmpty() ? log.KeyId1 : UnionName;
    const QString productName = cdsIn->asString(QStringLiteral("PRODUCT_NAME"));
    // Passing both texts to one arg call fills the markers in a single pass, so a "%2" inside a
    // group name is not replaced by the product.
    log.RecordCaption = QStringLiteral("集团：%1　　产品：%2").arg(groupName, productName);
    log.FieldColumns = LogFieldColumns({log.KeyId1, groupName, {}}, {log.KeyId2, productName, {}});
    log.exec();
}
