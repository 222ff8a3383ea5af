/*
 * Lets an operator take back order items, returns and receipts, one tab per kind. A tab's query
 * statement is assembled from its filter editors when the query runs, and its rows land in that
 * tab's own data set and grid. A rollback action asks for confirmation, posts the key of the
 * current row and acts on the code that comes back: the order tab queries again, the other two
 * drop the one row. Data sets must exist before the action table that refers to them, and the
 * action table before the pages, which fetch their buttons and menus from it. Loads and confirmed
 * rollbacks end by refreshing the actions, so their enabled state follows the rows.
 */
#include "admin/rollback/FrmTraRollBack.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/forms/ActionTable.h"
#include "admin/common/forms/ErrorReporting.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/forms/MessageBoxes.h"
#include "admin/common/forms/PostFeedback.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/BusinessPost.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/EmptyListText.h"
#include "admin/common/views/FixedBand.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

// Keys that join two places: buildActions puts buttons on a bar under one of these names, and
// finishPage asks for the bar by the same name.
constexpr const char* kOrderBar = "orders";
constexpr const char* kReturnBar = "returns";
constexpr const char* kReceiveBar = "receipts";

// Server class shared by the three kinds of rollback; the method name passed beside it selects
// which one runs.
const QString kRollBackClass = QStringLiteral("com.business.rollback.BusDataRollBack");
const AuditFields kLastUserTail{AuditField::LastUser, AuditField::LastUserId};
// Caption of the confirmation questions, reused for the notice that an order has already been
// delivered.
const QString kAsk = QStringLiteral("提示");

using Kind = GridColumn::Kind;

// Captions hold Chinese text and are decoded as UTF-8; field names are plain ASCII, for which
// Latin-1 is enough.
GridColumn textColumn(const char* caption, const char* field)
{
    return GridColumn::text(QString::fromUtf8(caption), QString::fromLatin1(field));
}

// The format string goes to the column unchanged, so callers choose decimals and blank sections
// themselves; right alignment keeps the digits of a column in line.
GridColumn numberColumn(const char* caption, const char* field, const char* format)
{
    return GridColumn::ofKind(Kind::Currency, QString::fromUtf8(caption),
                              QString::fromLatin1(field))
        .setDisplayFormat(QString::fromLatin1(format))
        .setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

GridColumn dateColumn(const char* caption, const char* field)
{
    return GridColumn::ofKind(Kind::Date, QString::fromUtf8(caption), QString::fromLatin1(field));
}

// The seller column shows SEND_NAME, which BuyerOrderSql looks up through SEND_ORGID and not
// through SALE_ORGID.
QList<GridColumn> orderColumns()
{
    return {textColumn("订 单 号", "ORD_CODE"),     dateColumn("订单日期", "ORD_DATE"),
            textColumn("买方机构", "BUY_NAME"),     textColumn("卖方机构", "SEND_NAME"),
            textColumn("通用名", "PRODUCT_NAME"),   textColumn("商品名", "TRADE_NAME"),
            textColumn("包装规格", "FULL_SPEC"),    textColumn("剂型", "DOSE_NAME"),
            textColumn("计量单位", "UNIT_NAME"),    textColumn("包装材质", "WRAP_NAME"),
            textColumn("生产企业", "FACTORY_NAME"), numberColumn("订购价", "HIT_PRICE", ",0.00"),
            numberColumn("订购量", "ORD_QTY", ",0")};
}

// Used twice: as the texts of the return grid's state column and, behind an extra "-1" entry, as
// the choices of the state filter. The value "1" is also what ReturnConfirmed tests, so the codes
// have to stay in step with it.
const QList<ImageComboItem> kConfirmStates{{QStringLiteral("0"), QStringLiteral("未响应"), {}},
                                           {QStringLiteral("1"), QStringLiteral("已确认"), {}},
                                           {QStringLiteral("2"), QStringLiteral("已拒绝"), {}}};

// The part of the return grid that scrolls; returnFixedBand holds the columns pinned at its right.
// Both read the same data set, so a field name here must be one that ReturnSql delivers.
QList<GridColumn> returnScrollingBand()
{
    return {textColumn("通用名", "PRODUCT_NAME"),
            textColumn("商品名", "TRADE_NAME"),
            textColumn("规格包装", "FULL_SPEC"),
            textColumn("剂型", "DOSE_NAME"),
            textColumn("生产企业", "FACTORY_NAME"),
            textColumn("订 单 号", "ORD_CODE"),
            textColumn("批号", "LOT_NO"),
            dateColumn("有效期", "INSURE_DATE"),
            textColumn("备注", "CONFIRM_REMARK").setVisible(false)};
}

// Pinned beside the scrolling columns, so quantities, parties and state stay in view. CONFIRM_FLAG
// arrives as a code and is shown as its text from kConfirmStates.
QList<GridColumn> returnFixedBand()
{
    return {numberColumn("验收量", "RECEIVE_QTY", ",0;; "),
            numberColumn("退货数量", "RETURN_QTY", ",0;; "),
            textColumn("单位", "UNIT_NAME"),
            textColumn("买方机构", "BUY_NAME"),
            textColumn("卖方机构", "SALE_NAME"),
            numberColumn("供应价", "HIT_PRICE", ",0.00;;"),
            GridColumn::imageCombo(QStringLiteral("状态"), QStringLiteral("CONFIRM_FLAG"),
                                   kConfirmStates, 56)};
}

// Hidden columns remain part of the grid's declaration and are merely not displayed.
QList<GridColumn> receiveScrollingBand()
{
    return {textColumn("通用名", "PRODUCT_NAME"),
            textColumn("商品名", "TRADE_NAME"),
            textColumn("规格/包装", "FULL_SPEC"),
            textColumn("剂型", "DOSE_NAME"),
            textColumn("生产企业", "FACTORY_NAME"),
            textColumn("订 单 号", "ORD_CODE"),
            dateColumn("订单日期", "ORD_DATE"),
            textColumn("发票号", "INVOICE_CODE"),
            textColumn("销售单号", "SELL_CODE"),
            textColumn("包装材质", "WRAP_NAME").setVisible(false),
            textColumn("成交类型", "HIT_TYPE").setVisible(false)};
}

// BUY_NAME and SALE_NAME are aliases given by ReceiveSql; renaming one there means renaming it
// here too.
QList<GridColumn> receiveFixedBand()
{
    return {textColumn("买方机构", "BUY_NAME"),
            textColumn("卖方机构", "SALE_NAME"),
            numberColumn("配送价(元)", "HIT_PRICE", ",0.00"),
            numberColumn("采购量", "ORD_QTY", ",0"),
            numberColumn("配送量", "SEND_QTY", ",0"),
            numberColumn("验收量", "RECEIVE_QTY", ",0"),
            textColumn("产品批号", "LOT_NO"),
            dateColumn("批号有效期", "INSURE_DATE")};
}

DateEdit* namedDate(const char* name)
{
    auto* editor = new DateEdit;
    editor->setObjectName(QString::fromLatin1(name));
    return editor;
}

// A page's date range, "from" then "至"; the window sees their keys (Enter runs the query).
std::pair<DateEdit*, DateEdit*> addDateRange(SearchPage* page, const QString& caption,
                                             const char* fromName, const char* toName,
                                             QObject* keys)
{
    // The object names come from the caller because the three pages each have such a pair, and the
    // names keep the six editors apart.
    DateEdit* from = namedDate(fromName);
    DateEdit* to = namedDate(toName);
    page->addFilter(caption, from, 0);
    page->addFilter(QStringLiteral("至"), to, 0);
    from->installEventFilter(keys);
    to->installEventFilter(keys);
    return {from, to};
}

// The page's grid read-only with its empty-list text, a read-only band of fixed columns on
// its right when given, the pop-up menu on both and the page's button bar.
DataGridView* finishPage(SearchPage* page, ActionTable* actions, const char* menu, const char* bar,
                         const QList<GridColumn>& fixedBand = {}, const char* bandName = nullptr)
{
    // Works on a page whose data set and grid already exist, and needs the action table filled,
    // since menus and buttons are looked up in it by name.
    DataGridView* grid = page->grid();
    ShowTextUntilLoaded(grid, page->dataSet());
    grid->setReadOnly(true);
    actions->attachMenu(menu, grid);
    // The order page passes no band, so an empty list means a single grid. With a band, read-only
    // mode and the pop-up menu are set a second time, because the band is a view of its own.
    if (!fixedBand.isEmpty()) {
        DataGridView* band = AttachFixedRightBand(grid, fixedBand, bandName);
        band->setReadOnly(true);
        actions->attachMenu(menu, band);
    }
    const ActionTable::Buttons buttons = actions->buttons(bar, page);
    page->addButtonBar(buttons.left, buttons.right);
    return grid;
}

// '%text%' as a quoted literal, for the return page's own LIKE pieces.
QString likePattern(const QString& text) { return QuotedStr(QLatin1Char('%') + text + '%'); }

// "FIRST LIKE p" then "OR X LIKE p" for each further column, glued without blanks of their
// own, and the closing ")": the return page's filter text as the server has always had it.
QString gluedLikes(const QList<std::pair<QString, bool>>& columns, const QString& text)
{
    // Being empty marks the first column, which opens the bracket; later ones are joined with OR.
    // The list needs at least one column, otherwise only the closing bracket would be returned.
    QString sql;
    for (const auto& [column, upper] : columns) {
        // With columns X (false) and Y (true) and the text ab this gives AND ( X LIKE '%ab%'OR Y
        // LIKE '%AB%'). There is no blank before the leading AND, so the statement so far must end
        // in a blank or a closing bracket.
        sql += (sql.isEmpty() ? QStringLiteral("AND ( ") : QStringLiteral("OR ")) + column
               + QStringLiteral(" LIKE ") + likePattern(upper ? text.toUpper() : text);
    }
    return sql + QLatin1Char(')');
}

} // namespace

// The style is applied after buildUi because it works on the finished widgets, and the pagers are
// reset once all three pages exist. The order tab is then put in front.
TFrmTraRollBack::TFrmTraRollBack(QWidget* parent) : TFrmBaseForm(parent)
{
    setFormCaption(QStringLiteral("业务数据回退"));
    buildUi();
    ApplyUniformStyle(this);
    for (SearchPage* page : {SearchBuyerOrder, SearchReturn, SearchReceive})
        page->pager()->Reset();
    cxPageControl1->setCurrentIndex(0);
}

// Child widgets are deleted by the QWidget base destructor, when this class's own part is already
// gone. Cutting their connections first keeps a late signal from reaching a half-destroyed form.
TFrmTraRollBack::~TFrmTraRollBack() { DisconnectChildrenFromForm(this); }

// ---- statements ---------------------------------------------------------------------------

QString TFrmTraRollBack::BuyerOrderSql() const
{
    // Yields one row per order item, not per order: an order with three items fills three rows
    // that share ORD_ID and ORD_CODE. D is the buyer and E the sending organisation. Rows marked
    // 'D' in LAST_OPERATE are left out for the order as well as for the item.
    QString sql = QStringLiteral(
        " SELECT A.ORD_ID,         A.ORD_CODE,         A.ORD_DATE,         A.ORD_TYPE,      "
        "   A.ORD_STATE,         A.ORD_REMARK,         A.BUY_ORGID,         A.SALE_ORGID,   "
        "      A.SEND_ORGID,         A.ITEM_COUNT,         A.ITEM_MONEY,         B.ORD_ITEM_ID,"
        "         B.HIT_PRICE,         B.ORD_QTY,         D.ORG_NAME AS BUY_NAME,         "
        "D.ORG_ABBR AS BUY_ABBR,         D.ORG_NAME_PY AS BUY_NAME_PY,         E.ORG_NAME AS "
        "SEND_NAME,         E.ORG_ABBR AS SEND_ABBR,         E.ORG_NAME_PY AS SEND_NAME_PY,  "
        "       F.PRODUCT_NAME,         F.PRODUCT_NAME_PY,         F.TRADE_NAME,         "
        "F.TRADE_NAME_PY,         F.UNIT_NAME,         F.WRAP_NAME,         F.DOSE_NAME,     "
        "    F.FULL_SPEC,         F.FACTORY_NAME    FROM TRA_ORDER A,         TRA_ORDER_ITEM B,"
        "         BAS_ORG D,         BAS_ORG E,         BAS_PRODUCT F   WHERE A.ORD_ID = "
        "B.ORD_ID     AND A.BUY_ORGID = D.ORG_ID     AND A.SEND_ORGID = E.ORG_ID     AND "
        "B.PRODUCT_ID = F.PRODUCT_ID     AND A.LAST_OPERATE <> 'D'     AND B.LAST_OPERATE <> "
        "'D' ");
    // Pairs an editor with the comma-separated columns its text is looked for in. The organisation
    // box covers both sides, buyer through D and sender through E.
    const QList<std::pair<QLineEdit*, const char*>> filters{
        {edCode, "A.ORD_CODE"},
        {edMed, "F.PRODUCT_NAME,F.TRADE_NAME,F.PRODUCT_NAME_PY,F.TRADE_NAME,F.FACTORY_NAME"},
        {edOrg, "D.ORG_NAME,D.ORG_ABBR,D.ORG_NAME_PY,E.ORG_NAME,E.ORG_ABBR,E.ORG_NAME_PY"}};
    for (const auto& [editor, fields] : filters)
        sql += FuzzyFilter(QLatin1String(fields), editor->text());
    // One date is enough to limit this page. With both empty the whole piece is skipped, since the
    // AND would otherwise be left without a condition behind it.
    if (!IsDateEmpty(edBuyerOrderStart) || !IsDateEmpty(edBuyerOrderEnd))
        sql +=
            QStringLiteral(" AND ")
            + BuildDateCondition(QStringLiteral("A.ORD_DATE "), edBuyerOrderStart, edBuyerOrderEnd);
    // Sorting by buyer and then order code keeps the items of one order next to each other.
    return sql + QStringLiteral(" ORDER BY D.ORG_NAME, A.ORD_CODE ");
}

QString TFrmTraRollBack::ReturnSql() const
{
    // A is the return and D the delivery it belongs to, joined over SEND_ID. Buyer, seller, price,
    // batch and received quantity come from the delivery, while the state and RETURN_ID come with
    // A.*. The closing blank matters, as the filters below may start with AND directly.
    QString sql = QStringLiteral(
        " SELECT  '0' AS SELECTED,    A.*,    B.PRODUCT_NAME,    B.UNIT_NAME,    B.TRADE_NAME, "
        "   B.DOSE_NAME,   B.FULL_SPEC,    B.FACTORY_NAME,    C.ORG_NAME AS SALE_NAME,    "
        "E.ORG_NAME AS BUY_NAME,    D.ORD_CODE,    D.HIT_PRICE,    D.RECEIVE_QTY,    D.LOT_NO,"
        "    D.INSURE_DATE,    D.ORD_DATE  FROM    TRA_RETURN A,    TRA_SEND D,    BAS_PRODUCT"
        " B,    BAS_ORG C,    BAS_ORG E  WHERE D.PRODUCT_ID=B.PRODUCT_ID    AND "
        "A.SEND_ID=D.SEND_ID    AND D.LAST_OPERATE <> 'D'    AND A.LAST_OPERATE <> 'D'    AND "
        "D.BUY_ORGID=E.ORG_ID    AND D.SALE_ORGID=C.ORG_ID ");
    // Trimmed first, so a box holding only blanks counts as empty and adds no filter.
    const QString product = edProductName1->text().trimmed();
    if (!product.isEmpty())
        sql += gluedLikes({{QStringLiteral("B.PRODUCT_NAME"), false},
                           {QStringLiteral("B.PRODUCT_NAME_PY"), true},
                           {QStringLiteral("B.PRODUCT_NAME_WB"), true},
                           {QStringLiteral("B.TRADE_NAME"), false},
                           {QStringLiteral("B.DOSE_NAME"), false},
                           {QStringLiteral("B.FACTORY_NAME"), false},
                           {QStringLiteral("B.FULL_SPEC"), false}},
                          product);
    // Matches either party: C is the seller and E the buyer. The flag beside a column upper-cases
    // the typed text only and leaves the column as stored; Chinese characters are unchanged by it.
    const QString org = edOrgInfo2->text().trimmed();
    if (!org.isEmpty())
        sql += gluedLikes({{QStringLiteral("C.ORG_NAME"), false},
                           {QStringLiteral("C.ORG_NAME_PY"), true},
                           {QStringLiteral("C.ORG_NAME_WB"), true},
                           {QStringLiteral("E.ORG_NAME"), true},
                           {QStringLiteral("E.ORG_NAME_PY"), true},
                           {QStringLiteral("E.ORG_NAME_WB"), true},
                           {QStringLiteral("E.ORG_ABBR"), true},
                           {QStringLiteral("C.ORG_ABBR"), true}},
                          org);
    const QString code = edPurCode1->text().trimmed();
    // Can start without a blank because what precedes it ends in a blank or in the closing bracket
    // of an earlier filter.
    if (!code.isEmpty())
        sql += QStringLiteral("AND D.ORD_CODE LIKE ") + likePattern(code);
    // Unlike the other pages, one date alone limits nothing here.
    if (!IsDateEmpty(dtReceiveDateFrom1) && !IsDateEmpty(dtReceiveDateTo1))
        sql += QStringLiteral(" AND ")
               + BuildDateCondition(QStringLiteral("A.LAST_UPDATE"), dtReceiveDateFrom1,
                                    dtReceiveDateTo1);
    const QString state = cbState->value();
    // "-1" is the "all" entry that buildReturnPage puts in front of the real states and adds no
    // condition; choosing "0" adds AND A.CONFIRM_FLAG='0'.
    if (state != QLatin1String("-1"))
        sql += QStringLiteral(" AND A.CONFIRM_FLAG=") + QuotedStr(state);
    return sql + QStringLiteral(" ORDER BY D.ORD_CODE ");
}

QString TFrmTraRollBack::ReceiveSql() const
{
    // Receipts have no table of their own here: a receipt is a TRA_SEND row with both SEND_FLAG
    // and RECEIVE_FLAG at '1'. Mind the aliases when copying conditions between pages: here D is
    // the seller and E the buyer, whereas in BuyerOrderSql D is the buyer.
    QString sql = QStringLiteral(
        " SELECT     A.*,    C.PRODUCT_NAME,    C.TRADE_NAME,    C.DOSE_NAME,    C.FULL_SPEC,"
        "    C.FACTORY_NAME,    D.ORG_NAME AS SALE_NAME,    E.ORG_NAME AS BUY_NAME  FROM "
        "TRA_SEND A,       BAS_PRODUCT C,       BAS_ORG E,       BAS_ORG D  WHERE A.SEND_FLAG "
        "= '1'    AND A.RECEIVE_FLAG = '1'    AND A.PRODUCT_ID=C.PRODUCT_ID    AND "
        "A.SALE_ORGID=D.ORG_ID    AND A.BUY_ORGID=E.ORG_ID    AND A.LAST_OPERATE <>'D' ");
    sql += FuzzyFilter(QStringLiteral("C.PRODUCT_NAME,C.PRODUCT_NAME_PY, C.PRODUCT_NAME_WB, "
                                      "C.TRADE_NAME,  C.TRADE_NAME_PY"),
                       edProductName2->text());
    sql += FuzzyFilter(QStringLiteral("A.ORD_CODE"), edCode2->text());
    // As on the order page, a single date already limits the result; the AND is added only when
    // there is a condition to follow it.
    if (!IsDateEmpty(dtReceiveDateFrom) || !IsDateEmpty(dtReceiveDateTo))
        sql += QStringLiteral(" AND ")
               + BuildDateCondition(QStringLiteral("A.CREATE_DATE"), dtReceiveDateFrom,
                                    dtReceiveDateTo);
    sql += FuzzyFilter(
        QStringLiteral("D.ORG_NAME,D.ORG_ABBR,D.ORG_NAME_PY,E.ORG_NAME,E.ORG_ABBR,E.ORG_NAME_PY"),
        edOrg2->text());
    return sql;
}

// ---- layout -------------------------------------------------------------------------------

void TFrmTraRollBack::buildActions()
{
    using F = TFrmTraRollBack;
    using P = ActionPlace;
    // The data set pointers are copied into the rows at this point, so buildUi has to create the
    // sets beforehand. The condition for the return action is a lambda instead, evaluated against
    // whichever row is current when it is called. Both order actions name PopupMenu1 and so share
    // a menu, and the close action is placed on three bars under three button names.
    Actions = new ActionTable(
        this,
        QList<ActionRow<F>>{{"ActionBuyerOrderRollBack",
                             QStringLiteral("整单回退"),
                             &F::ActionBuyerOrderRollBackExecute,
                             {P::bar(kOrderBar).named("btnImport1"), P::menu("PopupMenu1")},
                             cdsBuyerOrder,
                             {},
                             {},
                             true},
                            {"ActionBuyerOrderRollBackItem",
                             QStringLiteral("明细回退"),
                             &F::ActionBuyerOrderRollBackItemExecute,
                             {P::bar(kOrderBar).named("btnPrint1"), P::menu("PopupMenu1")},
                             cdsBuyerOrder,
                             {},
                             {},
                             true},
                            // A confirmed return stays.
                            {"ActionBuyerReturn",
                             QStringLiteral("退货记录回退"),
                             &F::ActionBuyerReturnExecute,
                             {P::bar(kReturnBar).named("cxButton3"), P::menu("PopupMenu2")},
                             cdsReturn,
                             [this] { return !ReturnConfirmed(); },
                             {},
                             true},
                            {"ActionBuyerReceiveRollBark",
                             QStringLiteral("验收回退"),
                             &F::ActionBuyerReceiveRollBarkExecute,
                             {P::bar(kReceiveBar).named("btnReceiveExport"), P::menu("PopupMenu3")},
                             cdsReceive,
                             {},
                             {},
                             true},
                            {"ActionClose",
                             QStringLiteral("返回(&C)"),
                             &F::close,
                             {P::bar(kOrderBar).named("cxButton2").right(),
                              P::bar(kReturnBar).named("cxButton1").right(),
                              P::bar(kReceiveBar).named("btnReceiveClose").right()}}});
}

void TFrmTraRollBack::buildUi()
{
    resize(960, 560);
    // The order of these steps is fixed: the action table takes the data set pointers, and the
    // page builders below take both the sets and the action table. Moved further down, the sets
    // would enter the table as null.
    cdsBuyerOrder = NamedDataSet("cdsBuyerOrder", this);
    cdsReturn = NamedDataSet("cdsReturn", this);
    cdsReceive = NamedDataSet("cdsReceive", this);
    buildActions();

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->addTab(buildOrderPage(), QStringLiteral("买方订单回退"));
    cxPageControl1->addTab(buildReturnPage(), QStringLiteral("买方退货回退"));
    cxPageControl1->addTab(buildReceivePage(), QStringLiteral("买方验收回退"));
    contentLayout()->addWidget(cxPageControl1, 1);
    // First refresh once all pages are in place, so the actions begin in a state that matches the
    // still unqueried data sets.
    Actions->refresh();
}

QWidget* TFrmTraRollBack::buildOrderPage()
{
    // The statement is passed as a lambda, not as text, so each query reads the filter editors as
    // they stand then. The page is created without a parent; addTab in buildUi gives it one.
    SearchBuyerOrder = new SearchPage(
        {cdsBuyerOrder, orderColumns(), [this] { return BuyerOrderSql(); }, "GridBuyerOrderView",
         "PageGuide1", "ActionBuyerOrderQuery", QStringLiteral("查询"), "BtnQuery"},
        nullptr);
    SearchBuyerOrder->setObjectName(QStringLiteral("tsBuyerOrder"));
    edCode = SearchBuyerOrder->addTextFilter(QStringLiteral("订 单 号"), "edCode", 0, 1);
    std::tie(edBuyerOrderStart, edBuyerOrderEnd) = addDateRange(
        SearchBuyerOrder, QStringLiteral("订单日期"), "edBuyerOrderStart", "edBuyerOrderEnd", this);
    edMed = SearchBuyerOrder->addTextFilter(QStringLiteral("药品信息"), "edMed", 0, 1);
    edOrg = SearchBuyerOrder->addTextFilter(QStringLiteral("机构名称"), "edOrg", 0, 1);
    GridBuyerOrderView = finishPage(SearchBuyerOrder, Actions, "PopupMenu1", kOrderBar);
    // New rows bring a new current row, or none, and the rollback actions depend on it.
    SearchBuyerOrder->setAfterQuery([this] { RefreshActions(); });
    return SearchBuyerOrder;
}

QWidget* TFrmTraRollBack::buildReturnPage()
{
    const SearchPage::Declaration decl{
        cdsReturn,    returnScrollingBand(),    [this] { return ReturnSql(); }, "GridReturnView",
        "PageGuide2", "ActionBuyerReturnQuery", QStringLiteral("查询"),         "btnReturnQuery"};
    SearchReturn = new SearchPage(decl, nullptr);
    SearchReturn->setObjectName(QStringLiteral("tsBuyerReturn"));
    edPurCode1 = SearchReturn->addTextFilter(QStringLiteral("订 单 号"), "edPurCode1", 0, 1);
    std::tie(dtReceiveDateFrom1, dtReceiveDateTo1) = addDateRange(
        SearchReturn, QStringLiteral("退货日期"), "dtReceiveDateFrom1", "dtReceiveDateTo1", this);
    edProductName1 =
        SearchReturn->addTextFilter(QStringLiteral("药品信息"), "edProductName1", 0, 1);
    edOrgInfo2 = SearchReturn->addTextFilter(QStringLiteral("机构名称"), "edOrgInfo2", 0, 1);
    // "-1" stands first in the list, ahead of the three stored states, and is the value ReturnSql
    // treats as no restriction.
    cbState = SearchReturn->addComboFilter(
        QStringLiteral("状态"), "cbState",
        QList<ImageComboItem>{{QStringLiteral("-1"), QStringLiteral("全部"), {}}} + kConfirmStates);
    cbState->installEventFilter(this);
    GridReturnView = finishPage(SearchReturn, Actions, "PopupMenu2", kReturnBar, returnFixedBand(),
                                "GridReturnBand1");
    // Puts the cursor back into the product box after a query, ready for the next search text.
    SearchReturn->setFocusAfterQuery(edProductName1);
    SearchReturn->setAfterQuery([this] { RefreshActions(); });
    return SearchReturn;
}

QWidget* TFrmTraRollBack::buildReceivePage()
{
    // This page leaves the focus where it was: the page's own move is undone after the query.
    const auto statement = [this] {
        // The statement is requested as a query starts, before the page moves the focus, which
        // makes this the moment to remember the focused widget.
        m_receiveFocus = QApplication::focusWidget();
        return ReceiveSql();
    };
    SearchReceive = new SearchPage(
        {cdsReceive, receiveScrollingBand(), statement, "cxGridDBBandedTableView1", "PageGuide3",
         "ActionBuyerReceiveQuery", QStringLiteral("查询"), "btnReceiveQuery"},
        nullptr);
    SearchReceive->setObjectName(QStringLiteral("tsBuyerReceive"));
    edCode2 = SearchReceive->addTextFilter(QStringLiteral("订 单 号"), "edCode2", 0, 1);
    std::tie(dtReceiveDateFrom, dtReceiveDateTo) = addDateRange(
        SearchReceive, QStringLiteral("验收日期"), "dtReceiveDateFrom", "dtReceiveDateTo", this);
    edProductName2 =
        SearchReceive->addTextFilter(QStringLiteral("药品信息"), "edProductName2", 0, 1);
    edOrg2 = SearchReceive->addTextFilter(QStringLiteral("机构名称"), "edOrg2", 0, 1);
    cxGridDBBandedTableView1 = finishPage(SearchReceive, Actions, "PopupMenu3", kReceiveBar,
                                          receiveFixedBand(), "GridReceiveBand1");
    // Replaces the plain refresh the other pages use. The remembered widget is null when nothing
    // had the focus at the start of the query, and then there is nothing to give it back to.
    SearchReceive->setAfterQuery([this] {
        if (m_receiveFocus)
            m_receiveFocus->setFocus();
        RefreshActions();
    });
    return SearchReceive;
}

// ---- start-up, keys and enabling ----------------------------------------------------------

void TFrmTraRollBack::FormShow()
{
    // Only prepares filters and buttons; no query is started here, so the operator can adjust the
    // dates before loading anything.
    InitFilterDates();
    RefreshActions();
}

void TFrmTraRollBack::InitFilterDates()
{
    // The day is read once, so all six editors agree even around midnight. Shown on the 15th, the
    // ranges run from the 8th to the 15th.
    const QDate today = QDate::currentDate();
    for (DateEdit* from : {edBuyerOrderStart, dtReceiveDateFrom1, dtReceiveDateFrom})
        from->setDateValue(today.addDays(-7));
    for (DateEdit* to : {edBuyerOrderEnd, dtReceiveDateTo1, dtReceiveDateTo})
        to->setDateValue(today);
}

void TFrmTraRollBack::RefreshActions() { Actions->refresh(); }

// An empty data set has no current row to read, so HasRows comes first and the answer is then
// false. Used to switch the return action on or off and again when that action runs.
bool TFrmTraRollBack::ReturnConfirmed() const
{
    return HasRows(cdsReturn) && cdsReturn->asString(QStringLiteral("CONFIRM_FLAG")) == "1";
}

QAction* TFrmTraRollBack::ActivePageQuery() const
{
    // The numbers are tab positions and follow the addTab calls in buildUi; reordering or
    // inserting tabs there requires the same change here. Anything other than 0 or 1 falls to the
    // receipt page.
    switch (cxPageControl1->currentIndex()) {
    case 0:
        return SearchBuyerOrder->queryAction();
    case 1:
        return SearchReturn->queryAction();
    default:
        return SearchReceive->queryAction();
    }
}

// CustomKeyPress for the date and state editors; the text filters run their page's query
// on Enter themselves.
bool TFrmTraRollBack::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is swallowed even when the query action is disabled, so the editor does not handle the
    // key as well. Which query runs depends on the tab in front, not on the watched editor.
    if (IsEnterKey(event)) {
        ActivePageQuery()->trigger(); // off, and so ignored, while its page loads
        return true;
    }
    return TFrmBaseForm::eventFilter(watched, event);
}

// ---- rollbacks ----------------------------------------------------------------------------

void TFrmTraRollBack::ActionBuyerOrderRollBackExecute() { RollBackOrder(true); }

void TFrmTraRollBack::ActionBuyerOrderRollBackItemExecute() { RollBackOrder(false); }

// Serves both order actions. They differ in the wording and in one flag of the post; the answers
// are handled alike.
void TFrmTraRollBack::RollBackOrder(bool wholeOrder)
{
    // Taken before the question, since both the prompt and the failure text quote it.
    const QString code = cdsBuyerOrder->asString(QStringLiteral("ORD_CODE"));
    const QString question =
        wholeOrder ? QStringLiteral("确定将订单“") + code + QStringLiteral("”整单回退吗？")
                   : QStringLiteral("确定将当前订单明细记录回退吗？");
    if (!AskYesNo(question, false, kAsk))
        return;
    // Set up only after a yes, so declining changes nothing. From here on the actions are
    // refreshed on whichever way the method is left, after the grid has been dealt with.
    const auto restore = qScopeGuard([this] { RefreshActions(); });

    BusinessPost post(kRollBackClass, QStringLiteral("DataRollBack"), kLastUserTail);
    // The item's key is sent even for a whole order; ALL_FLAG tells the two apart, "1" for the
    // whole order and "0" for the single item. Since the grid has a row per item, a whole-order
    // rollback can start from any row of that order.
    post.addRow(
        {{QStringLiteral("ORD_ITEM_ID"), cdsBuyerOrder->asString(QStringLiteral("ORD_ITEM_ID"))},
         {QStringLiteral("ALL_FLAG"), wholeOrder ? QStringLiteral("1") : QStringLiteral("0")}});
    const QString result = post.send().code();
    // Built anew on each call because the failure text contains the order code; the tables of the
    // other two rollbacks have fixed texts and are static. Success, "1", has no entry.
    const PostAnswers answers{
        {QStringLiteral("-1"), MessageKind::Info, QStringLiteral("订单已做配送，不能回退！"), kAsk},
        {QStringLiteral("0"), MessageKind::Error,
         wholeOrder ? QStringLiteral("回退订单“") + code + QStringLiteral("”失败！")
                    : QStringLiteral("回退当前订单明细记录失败！"),
         QStringLiteral("错误")}};
    // A whole order can cover several rows of the grid, so the page is queried again instead of
    // removing just the current row.
    if (result == QLatin1String("1"))
        SearchBuyerOrder->queryAction()->trigger();
    ShowPostAnswer(answers, result);
    // Focus goes to the grid after success and after the refusal "-1", where the operator would
    // carry on with another row. With "0" or an unlisted code it is not moved.
    if (result == QLatin1String("1") || result == QLatin1String("-1")) {
        FocusIfShown(GridBuyerOrderView);
    }
}

void TFrmTraRollBack::ActionBuyerReturnExecute()
{
    // A confirmed return stays; the flag is read again in case the row changed meanwhile.
    if (ReturnConfirmed())
        return;
    // "-2" can arrive although the check above has passed: that check sees the flag as last
    // loaded, while the seller may have confirmed on the server since.
    static const PostAnswers answers{
        {QStringLiteral("-1"), MessageKind::Warning, QStringLiteral("卖方已开票不能回退！"),
         QStringLiteral("警告")},
        {QStringLiteral("-2"), MessageKind::Warning, QStringLiteral("卖方已确认退货不能回退！"),
         QStringLiteral("警告")},
        {QStringLiteral("0"), MessageKind::Error, QStringLiteral("回退当前退货记录失败！"),
         QStringLiteral("错误")}};
    // RETURN_ID reaches the data set through A.* in ReturnSql. Removing the row after success is
    // left to RollBackRow.
    RollBackRow(SearchReturn, QStringLiteral("确定将当前退货记录回退吗？"),
                QStringLiteral("ReturnRollBack"), QStringLiteral("RETURN_ID"), answers);
}

void TFrmTraRollBack::ActionBuyerReceiveRollBarkExecute()
{
    // These texts do not depend on the row, so the table is built on first use and kept.
    static const PostAnswers answers{
        {QStringLiteral("-1"), MessageKind::Warning, QStringLiteral("发票已经验收不能回退！"),
         QStringLiteral("警告")},
        {QStringLiteral("0"), MessageKind::Error, QStringLiteral("回退当前验收记录失败！"),
         QStringLiteral("错误")}};
    // The key is SEND_ID because a receipt row on this page is a TRA_SEND record.
    RollBackRow(SearchReceive, QStringLiteral("确定将当前验收记录回退吗？"),
                QStringLiteral("ReceiveRollBack"), QStringLiteral("SEND_ID"), answers);
}

// Asks, posts the current row's key and, once the server has rolled it back, takes the row
// off its page.
void TFrmTraRollBack::RollBackRow(SearchPage* page, const QString& question, const QString& method,
                                  const QString& keyField, const PostAnswers& answers)
{
    if (!AskYesNo(question, false, kAsk))
        return;
    // Declared ahead of the post so that a refused or failed rollback also ends in a refresh.
    // After a success it runs last, when the next row has become current.
    const auto restore = qScopeGuard([this] { RefreshActions(); });

    ClientDataSet* rows = page->dataSet();
    BusinessPost post(kRollBackClass, method, kLastUserTail);
    // One name serves as the column to read and the field to post, so the page's statement must
    // deliver the key under exactly the name the server method expects.
    post.addRow({{keyField, rows->asString(keyField)}});
    const QString result = post.send().code();
    // The row goes only if ShowPostAnswer returns false and the code is "1". An unlisted code such
    // as "5" is stopped by the second test, so an unexpected reply leaves the grid as it was.
    if (ShowPostAnswer(answers, result) || result != QLatin1String("1"))
        return;
    // Deletes locally what the server has already removed, without another query. This relies on
    // the current row still being the one posted, so nothing that moves it may be put in between.
    // The page is then told that it holds one row fewer.
    rows->deleteCurrent();
    page->rowsRemoved(1);
    FocusIfShown(page->grid());
}
