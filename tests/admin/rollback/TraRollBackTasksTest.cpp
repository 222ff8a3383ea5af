// The business rollback window in the operator's hands, on the demo platform, through input
// events.
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/PageGuide.h"
#include "admin/rollback/FrmTraRollBack.h"
#include "tests/admin/common/LongWorkCancel.h"
#include "tests/support/OperatorFixture.h"
#include "tests/support/ScriptedServer.h"

#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <ostream>

namespace {

using namespace OperatorInput;

// Both the clicks on order rows and the context menu use this column; any cell of a row would make
// it current, so one fixed column keeps the tests alike.
constexpr int kOrderCodeColumn = 0;

// A live order nothing of which has been delivered, which the server lets go; narrowed by one
// of the two conditions after it.
const char* const kOpenOrder =
    "SELECT O.ORD_CODE FROM TRA_ORDER O WHERE O.LAST_OPERATE <> 'D' AND O.ORD_STATE = '0'"
    " AND NOT EXISTS (SELECT 1 FROM TRA_ORDER_ITEM I WHERE I.ORD_ID = O.ORD_ID"
    " AND I.LAST_OPERATE <> 'D' AND (COALESCE(I.SEND_QTY, 0) > 0"
    " OR COALESCE(I.ITEM_STATE, '0') <> '0'))";
// Starts with AND because it is appended to kOpenOrder, whose WHERE is already complete. On 20 May
// the bound is 12 May, so an order of 11 May matches, a day clear of the edge of a seven-day
// default range.
const QString kOlderThanAWeek = QStringLiteral(" AND O.ORD_DATE < date('now', '-8 day')");
// Six days back stays inside the page's default week, so findOrder needs no change of dates. Two
// live items are the least the item test can use: it rolls back row 1 and checks that row 0 is
// left alone.
const QString kTwoItemsThisWeek = QStringLiteral(
    " AND O.ORD_DATE >= date('now', '-6 day') AND (SELECT COUNT(*) FROM TRA_ORDER_ITEM I"
    " WHERE I.ORD_ID = O.ORD_ID AND I.LAST_OPERATE <> 'D') >= 2");

// One page of the window as the operator meets it (the order page with its item rollback).
struct Page {
    // The tab's visible caption in UTF-8, which goTo decodes. The grid, button, pager and data set
    // below are object names instead, looked up under the form.
    const char* tab;
    const char* grid;
    const char* queryButton;
    const char* pager;
    const char* dataSet;
    // Field of dataSet that identifies a row. currentKey reads it and stored puts its value into
    // stateSql, so the field and the SQL condition must name the same key.
    const char* key;
    QString rollBack; // the button's caption
    // The bare text of the confirmation; the tests add the kind in front and the title behind, as
    // in "question|...|提示".
    QString question;
    // What the database holds for a row of this page, by key: "D" once rolled back.
    QString stateSql;
};

// A row here is an order item, not an order, so the key and stateSql address TRA_ORDER_ITEM. The
// whole-order button has no entry in Page; tests that press it name its caption themselves.
const Page kOrders{
    "买方订单回退",
    "GridBuyerOrderView",
    "BtnQuery",
    "PageGuide1",
    "cdsBuyerOrder",
    "ORD_ITEM_ID",
    QStringLiteral("明细回退"),
    QStringLiteral("确定将当前订单明细记录回退吗？"),
    QStringLiteral("SELECT LAST_OPERATE FROM TRA_ORDER_ITEM WHERE ORD_ITEM_ID = '%1'")};
const Page kReturns{"买方退货回退",
                    "GridReturnView",
                    "btnReturnQuery",
                    "PageGuide2",
                    "cdsReturn",
                    "RETURN_ID",
                    QStringLiteral("退货记录回退"),
                    QStringLiteral("确定将当前退货记录回退吗？"),
                    QStringLiteral("SELECT LAST_OPERATE FROM TRA_RETURN WHERE RETURN_ID = '%1'")};
// A rolled-back receipt stays, no longer accepted.
const Page kReceipts{
    "买方验收回退",
    "cxGridDBBandedTableView1",
    "btnReceiveQuery",
    "PageGuide3",
    "cdsReceive",
    "SEND_ID",
    QStringLiteral("验收回退"),
    QStringLiteral("确定将当前验收记录回退吗？"),
    QStringLiteral("SELECT CASE RECEIVE_FLAG WHEN '0' THEN 'D' ELSE RECEIVE_FLAG END"
                   " FROM TRA_SEND WHERE SEND_ID = '%1'")};

// Builds a server reply holding one result with one name and value pair: "7" gives
// {"results":[[["RESULT_CODE","7"]]]}. The explicit json::array calls matter, because nlohmann
// would read a bare braced list of pairs that start with a string as an object.
nlohmann::json answering(const char* code)
{
    using nlohmann::json;
    return {{"results", json::array({json::array({json::array({"RESULT_CODE", code})})})}};
}

// Drives the window by clicks and keys, then compares what it shows with what SQL finds in the
// database. Expected rows and counts are looked up at run time, so the tests depend on the demo
// data holding a row of each needed kind, not on particular codes.
class RollBackTasks : public OperatorFixture {
protected:
    // Hands the window over to show and keeps only a plain pointer to it. The looping tests call
    // this once per round, so grids and buttons fetched from the earlier window must be fetched
    // again.
    TFrmTraRollBack* openWindow()
    {
        form = show(std::make_unique<TFrmTraRollBack>());
        return form;
    }
    // Opens the page's tab and returns its grid.
    DataGridView* goTo(const Page& page)
    {
        // goTo must come before work on a page, since clicks need its widgets visible. The caption
        // is Chinese, hence fromUtf8 and not a Latin-1 conversion.
        clickTab(child<QTabWidget>(form, "cxPageControl1"), QString::fromUtf8(page.tab));
        return child<DataGridView>(form, page.grid);
    }
    void query(const Page& page) { clickButton(child<QPushButton>(form, page.queryButton)); }
    TPageGuide* pager(const Page& page) const { return child<TPageGuide>(form, page.pager); }
    // Reads the data set's current record, not the grid's, so a row has to be clicked first for
    // the key to be the one the test means.
    QString currentKey(const Page& page) const
    {
        return child<ClientDataSet>(form, page.dataSet)->asString(QLatin1String(page.key));
    }
    // Asks the database and not the window, so a row that merely vanished from the list is not
    // taken for one rolled back.
    QString stored(const Page& page, const QString& key) const
    {
        return text(page.stateSql.arg(key));
    }
    // Empties a date box as the operator does: select its whole text, Delete, Tab away.
    void clearDate(const char* name)
    {
        auto* edit = child<DateEdit>(form, name);
        focusByClick(edit);
        pressKey(edit, Qt::Key_A, Qt::ControlModifier);
        pressKey(edit, Qt::Key_Delete);
        pressKey(edit, Qt::Key_Tab);
        // Checked here because a date left in the box would go on filtering the list, and the test
        // would then fail later with a misleading row count.
        EXPECT_TRUE(edit->isEmpty()) << name;
    }
    // Types an order code into the order page's box and presses Enter.
    void findOrder(const QString& code)
    {
        auto* edCode = child<QLineEdit>(form, "edCode");
        typeText(edCode, code);
        // Enter runs the query with the page's other filters as they stand, so an order outside
        // the dates shown is found only after clearDate has emptied them.
        pressKey(edCode, Qt::Key_Return);
    }
    // The texts a row shows, joined: what the operator tells rows apart by.
    static QString rowText(const DataGridView* grid, int row)
    {
        // Cells are joined in model order, for example "a|b|c", hidden columns included. Two rows
        // with the same texts cannot be told apart this way, so identity is checked by key where
        // it matters.
        QStringList cells;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            cells << grid->model()->index(row, column).data().toString();
        return cells.join(QLatin1Char('|'));
    }
    // Clicks the rows of the page from the top until one whose key sql (taking the key as %1)
    // finds in the database; that row, or -1 when none.
    int clickFirstRowWhere(const Page& page, DataGridView* grid, const QString& sql)
    {
        // Each row is clicked because currentKey follows the current record. On success the found
        // row stays current, ready for the rollback button; after -1 the last row clicked is
        // current, so callers assert the result before going on.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            clickCell(grid, cellAt(grid, row, 0));
            if (!text(sql.arg(currentKey(page))).isEmpty())
                return row;
        }
        return -1;
    }
    // Counts items not deleted, but only under an order that is itself not deleted: once the whole
    // order is marked 'D' the result is 0 whatever its items hold.
    int liveItems(const QString& code) const
    {
        return text(QStringLiteral("SELECT COUNT(*) FROM TRA_ORDER_ITEM I JOIN TRA_ORDER O"
                                   " ON O.ORD_ID = I.ORD_ID WHERE O.ORD_CODE = '%1'"
                                   " AND I.LAST_OPERATE <> 'D' AND O.LAST_OPERATE <> 'D'")
                        .arg(code))
            .toInt();
    }

    // Null until openWindow runs, and not owned here; after form->close() it must not be used
    // until openWindow has set it again.
    TFrmTraRollBack* form = nullptr;
};

// Tab walks the order page's bar as it reads: the code, the two dates (section by section),
// the product, the organisation, 查询, then the list; Shift+Tab walks back. (Tab in the list
// steps through its cells.)
TEST_F(RollBackTasks, TabWalksTheFiltersThenTheQueryAndTheList)
{
    openWindow();
    DataGridView* grid = goTo(kOrders);
    query(kOrders);
    ASSERT_GT(grid->model()->rowCount(), 0);
    focusByClick(child<QLineEdit>(form, "edCode"));
    EXPECT_EQ(tabWalk(form, 5),
              QStringList({"edBuyerOrderStart", "edBuyerOrderEnd", "edMed", "edOrg", "BtnQuery"}));
    EXPECT_EQ(tabWalk(form, 5, true),
              QStringList({"edOrg", "edMed", "edBuyerOrderEnd", "edBuyerOrderStart", "edCode"}));
    // The walk back ended in edCode, so the sixth step forward is the list. value(5) yields an
    // empty string if the walk is shorter, which fails the comparison without reading out of
    // range.
    EXPECT_EQ(tabWalk(form, 6).value(5), QStringLiteral("GridBuyerOrderView"));
}

// Covers the path from an order the default dates hide to the deletion of the order and its items,
// with the list queried again afterwards.
TEST_F(RollBackTasks, RollsBackAWholeOrderOlderThanTheDefaultWeek)
{
    // ORDER BY with LIMIT 1 picks the same order each time for the same data. An empty result
    // means the demo has no such order, and the assertion below stops before an empty code is
    // searched for.
    const QString code = text(QLatin1String(kOpenOrder) + kOlderThanAWeek
                              + QStringLiteral(" ORDER BY O.ORD_CODE LIMIT 1"));
    ASSERT_FALSE(code.isEmpty());
    // Taken before the rollback, as liveItems gives 0 afterwards. It also serves as the expected
    // row count, since the list shows one row per item.
    const int items = liveItems(code);
    openWindow();
    DataGridView* grid = goTo(kOrders);
    clearDate("edBuyerOrderStart");
    clearDate("edBuyerOrderEnd");
    findOrder(code);
    ASSERT_EQ(grid->model()->rowCount(), items);

    // The last item's row is made current, row 2 of three, to show that the whole order goes and
    // not just the item under the cursor.
    clickCell(grid, cellAt(grid, items - 1, kOrderCodeColumn));
    // The answer has to be queued before the click, because the question comes up and is answered
    // while the click is still being handled.
    boxes->answerNext(true);
    clickButton(button(form, QStringLiteral("整单回退")));
    EXPECT_EQ(OnlyBox(*boxes),
              QStringLiteral("question|确定将订单“") + code + QStringLiteral("”整单回退吗？|提示"));
    EXPECT_EQ(
        text(QStringLiteral("SELECT LAST_OPERATE FROM TRA_ORDER WHERE ORD_CODE = '%1'").arg(code)),
        QStringLiteral("D"));
    // liveItems would not do here: it skips deleted orders and so would give 0 even if the items
    // had been left. This count ignores the order's own mark.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM TRA_ORDER_ITEM I JOIN TRA_ORDER O ON"
                                  " O.ORD_ID = I.ORD_ID WHERE O.ORD_CODE = '%1'"
                                  " AND I.LAST_OPERATE <> 'D'")
                       .arg(code)),
              QStringLiteral("0"));
    // Queried again with the same filters: the order is gone from the list.
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(pager(kOrders)->RecordCount(), 0);
    // With the list empty there is no current order, so the button must not stay enabled from the
    // row that was just removed.
    EXPECT_FALSE(button(form, QStringLiteral("整单回退"))->isEnabled());
}

// Runs the same steps on the three pages, each with its own from-date box. The SQL repeats the
// joins a listed row needs, so a record without its product or organisation is not expected in the
// total.
TEST_F(RollBackTasks, ADateTypedIntoAFromBoxAndEnterQueryFromThatDay)
{
    const struct {
        const Page& page;
        const char* fromBox;
        QString rowsSince; // the page's rows from the day %1 to today
    } cases[] = {
        {kOrders, "edBuyerOrderStart",
         QStringLiteral("SELECT COUNT(*) FROM TRA_ORDER A JOIN TRA_ORDER_ITEM B ON B.ORD_ID ="
                        " A.ORD_ID JOIN BAS_ORG D ON D.ORG_ID = A.BUY_ORGID JOIN BAS_ORG E ON"
                        " E.ORG_ID = A.SEND_ORGID JOIN BAS_PRODUCT F ON F.PRODUCT_ID ="
                        " B.PRODUCT_ID WHERE A.LAST_OPERATE <> 'D' AND B.LAST_OPERATE <> 'D'"
                        " AND A.ORD_DATE BETWEEN '%1' AND date('now') || ' 23:59:59'")},
        {kReturns, "dtReceiveDateFrom1",
         QStringLiteral("SELECT COUNT(*) FROM TRA_RETURN A JOIN TRA_SEND D ON D.SEND_ID ="
                        " A.SEND_ID JOIN BAS_PRODUCT B ON B.PRODUCT_ID = D.PRODUCT_ID"
                        " JOIN BAS_ORG C ON C.ORG_ID = D.SALE_ORGID JOIN BAS_ORG E ON"
                        " E.ORG_ID = D.BUY_ORGID WHERE A.LAST_OPERATE <> 'D'"
                        " AND D.LAST_OPERATE <> 'D'"
                        " AND A.LAST_UPDATE BETWEEN '%1' AND date('now') || ' 23:59:59'")},
        {kReceipts, "dtReceiveDateFrom",
         QStringLiteral("SELECT COUNT(*) FROM TRA_SEND A JOIN BAS_PRODUCT C ON C.PRODUCT_ID ="
                        " A.PRODUCT_ID JOIN BAS_ORG D ON D.ORG_ID = A.SALE_ORGID JOIN BAS_ORG E"
                        " ON E.ORG_ID = A.BUY_ORGID WHERE A.SEND_FLAG = '1'"
                        " AND A.RECEIVE_FLAG = '1' AND A.LAST_OPERATE <> 'D'"
                        " AND A.CREATE_DATE BETWEEN '%1' AND date('now') || ' 23:59:59'")}};
    // Fifty days reaches well past the default week. The ISO form works both as typed text and in
    // the SQL, where dates are compared as strings.
    const QString from = QDate::currentDate().addDays(-50).toString(Qt::ISODate);
    for (const auto& [page, fromBox, rowsSince] : cases) {
        SCOPED_TRACE(page.tab);
        openWindow();
        goTo(page);
        auto* box = child<DateEdit>(form, fromBox);
        focusByClick(box);
        // Selecting the whole text first makes the typed date replace the old one instead of being
        // merged into one of its sections.
        pressKey(box, Qt::Key_A, Qt::ControlModifier);
        typeText(box, from);
        pressKey(box, Qt::Key_Return);
        EXPECT_EQ(box->Date().toString(Qt::ISODate), from);
        const int expected = text(rowsSince.arg(from)).toInt();
        // Guards the test's own meaning: if the older days held no rows, the total would match
        // even when the typed date was ignored.
        EXPECT_GT(
            expected,
            text(rowsSince.arg(QDate::currentDate().addDays(-7).toString(Qt::ISODate))).toInt());
        // The pager's total is compared, not the grid's row count, because the grid may hold just
        // one page of the result.
        EXPECT_EQ(pager(page)->RecordCount(), expected);
        EXPECT_EQ(OnlyBox(*boxes), QString());
        form->close();
    }
}

// Rolls back the second item of an order through the context menu and checks that the order and
// its first item stay.
TEST_F(RollBackTasks, RollsBackOneItemThroughThePopupMenu)
{
    const QString code = text(QLatin1String(kOpenOrder) + kTwoItemsThisWeek
                              + QStringLiteral(" ORDER BY O.ORD_CODE LIMIT 1"));
    ASSERT_FALSE(code.isEmpty());
    const int items = liveItems(code);
    openWindow();
    DataGridView* grid = goTo(kOrders);
    findOrder(code);
    ASSERT_EQ(grid->model()->rowCount(), items);

    clickCell(grid, cellAt(grid, 1, kOrderCodeColumn));
    const QString item = currentKey(kOrders);
    // Row 0 is remembered as text since it should keep its place: with items at rows 0 and 1 and
    // row 1 removed, row 0 must read the same.
    const QString other = rowText(grid, 0);
    boxes->answerNext(true);
    ASSERT_TRUE(
        chooseFromContextMenu(grid, cellAt(grid, 1, kOrderCodeColumn), QStringLiteral("明细回退")));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|确定将当前订单明细记录回退吗？|提示"));
    EXPECT_EQ(stored(kOrders, item), QStringLiteral("D"));
    EXPECT_EQ(liveItems(code), items - 1);
    // The order keeps its own item count, which has to follow the items: an order of three must
    // say 2 afterwards, or header and items disagree.
    EXPECT_EQ(
        text(QStringLiteral("SELECT ITEM_COUNT FROM TRA_ORDER WHERE ORD_CODE = '%1'").arg(code))
            .toInt(),
        items - 1);
    EXPECT_EQ(grid->model()->rowCount(), items - 1);
    EXPECT_EQ(rowText(grid, 0), other);
}

// Both rollback buttons are tried on one order, which is possible because a refusal must leave it
// unchanged for the second round.
TEST_F(RollBackTasks, ADeliveredOrderIsRefusedAndStays)
{
    const QString code = text(QStringLiteral(
        "SELECT ORD_CODE FROM TRA_ORDER WHERE LAST_OPERATE <> 'D' AND ORD_STATE = '2'"
        " AND ORD_DATE >= date('now', '-6 day') ORDER BY ORD_CODE LIMIT 1"));
    ASSERT_FALSE(code.isEmpty());
    const int items = liveItems(code);
    openWindow();
    DataGridView* grid = goTo(kOrders);
    findOrder(code);
    for (const QString& way : {QStringLiteral("整单回退"), QStringLiteral("明细回退")}) {
        SCOPED_TRACE(way.toStdString());
        clickCell(grid, cellAt(grid, 0, kOrderCodeColumn));
        boxes->answerNext(true);
        clickButton(button(form, way));
        // Two boxes are expected, the question answered with yes and then the refusal. This is an
        // assertion because last() is read next and would otherwise show the wrong box.
        ASSERT_EQ(boxes->count(), 2);
        EXPECT_EQ(boxes->last().text, QStringLiteral("订单已做配送，不能回退！"));
        EXPECT_EQ(boxes->last().title, QStringLiteral("提示"));
        EXPECT_EQ(grid->model()->rowCount(), items);
        EXPECT_EQ(liveItems(code), items);
        EXPECT_TRUE(button(form, way)->isEnabled());
        // Focus must return to the list after the boxes close, so that the operator can go on with
        // the keyboard from the same row.
        EXPECT_EQ(form->focusWidget(), grid);
        // Without this the next round would start with two boxes already counted and fail the
        // check for exactly two.
        boxes->clear();
    }
}

// Picks a row the server accepts on each page, rolls it back and checks the database, the list and
// the pager together.
TEST_F(RollBackTasks, RollsBackAReturnAndAReceipt)
{
    const struct {
        const Page& page;
        QString rollBackable; // the row of that key, when the server lets it go
    } cases[] = {{kReturns, QStringLiteral("SELECT 1 FROM TRA_RETURN WHERE RETURN_ID = '%1'"
                                           " AND CONFIRM_FLAG = '0' AND INVOICE_FLAG = '0'")},
                 {kReceipts, QStringLiteral("SELECT SEND_ID FROM TRA_SEND WHERE SEND_ID = '%1'"
                                            " AND INVOICE_RECEIVE_FLAG = '0'")}};
    for (const auto& [page, rollBackable] : cases) {
        SCOPED_TRACE(page.tab);
        openWindow();
        DataGridView* grid = goTo(page);
        query(page);
        const int rows = grid->model()->rowCount();
        const int total = pager(page)->RecordCount();
        const int row = clickFirstRowWhere(page, grid, rollBackable);
        ASSERT_GE(row, 0);
        const QString key = currentKey(page);
        // Text of the row below, or empty when the chosen row is the last and nothing can move up
        // into its place.
        const QString next = row + 1 < rows ? rowText(grid, row + 1) : QString();
        boxes->answerNext(true);
        clickButton(button(form, page.rollBack));
        EXPECT_EQ(OnlyBox(*boxes),
                  QStringLiteral("question|") + page.question + QStringLiteral("|提示"));
        // One expectation serves both pages: a return is marked 'D' itself, while the receipts'
        // stateSql turns a RECEIVE_FLAG of '0' into 'D'.
        EXPECT_EQ(stored(page, key), QStringLiteral("D"));
        EXPECT_EQ(grid->model()->rowCount(), rows - 1);
        EXPECT_EQ(pager(page)->RecordCount(), total - 1);
        if (!next.isEmpty()) {
            // The row below must have moved up: after rolling back row 2, the text formerly at row
            // 3 is expected at row 2.
            EXPECT_EQ(rowText(grid, row), next);
        }
        boxes->clear();
        form->close();
    }
}

// The window offers these rows for rollback and the refusal comes after the question, so the test
// checks that neither the stored state nor the list has changed.
TEST_F(RollBackTasks, InvoicedReturnsAndReceiptsAreRefusedAndStay)
{
    // For returns the condition also leaves out CONFIRM_FLAG '1', because the button is disabled
    // on a confirmed return and the click would never reach the refusal.
    const struct {
        const Page& page;
        QString refused; // the row of that key, when the server refuses it
        QString box;
    } cases[] = {
        {kReturns,
         QStringLiteral("SELECT 1 FROM TRA_RETURN WHERE RETURN_ID = '%1' AND CONFIRM_FLAG <> '1'"
                        " AND INVOICE_FLAG = '1'"),
         QStringLiteral("warning|卖方已开票不能回退！|警告")},
        {kReceipts,
         QStringLiteral(
             "SELECT 1 FROM TRA_SEND WHERE SEND_ID = '%1' AND INVOICE_RECEIVE_FLAG = '1'"),
         QStringLiteral("warning|发票已经验收不能回退！|警告")}};
    for (const auto& [page, refused, box] : cases) {
        SCOPED_TRACE(page.tab);
        openWindow();
        DataGridView* grid = goTo(page);
        query(page);
        const int rows = grid->model()->rowCount();
        const int total = pager(page)->RecordCount();
        const int row = clickFirstRowWhere(page, grid, refused);
        ASSERT_GE(row, 0);
        const QString key = currentKey(page);
        // The state is remembered and compared later rather than checked against a fixed value, as
        // the pages store different flags.
        const QString before = stored(page, key);
        boxes->answerNext(true);
        clickButton(button(form, page.rollBack));
        ASSERT_EQ(boxes->count(), 2);
        // A reference into the recorded boxes, so it may be used only before boxes->clear() below.
        const MessageRequest& shown = boxes->last();
        EXPECT_EQ(QString::fromLatin1(MessageKindName(shown.kind)) + '|' + shown.text + '|'
                      + shown.title,
                  box);
        EXPECT_EQ(stored(page, key), before);
        EXPECT_EQ(grid->model()->rowCount(), rows);
        EXPECT_EQ(currentKey(page), key);
        EXPECT_EQ(pager(page)->RecordCount(), total);
        EXPECT_TRUE(button(form, page.rollBack)->isEnabled());
        boxes->clear();
        form->close();
    }
}

// Here the rollback is withheld by the window itself: button and menu follow the state of the
// current return, and no question appears.
TEST_F(RollBackTasks, AReturnTheSellerConfirmedIsNotOfferedForRollback)
{
    constexpr int kStateColumn = 6; // of the fixed band on the right
    openWindow();
    goTo(kReturns);
    query(kReturns);
    // A second grid showing the returns' state. The key check after the click proves that choosing
    // a row here also moves the data set behind the main grid.
    auto* band = child<DataGridView>(form, "GridReturnBand1");
    QPushButton* rollBack = button(form, kReturns.rollBack);

    const QModelIndex confirmed = findCell(band, kStateColumn, QStringLiteral("已确认"));
    clickCell(band, confirmed);
    EXPECT_EQ(text(QStringLiteral("SELECT CONFIRM_FLAG FROM TRA_RETURN WHERE RETURN_ID = '%1'")
                       .arg(currentKey(kReturns))),
              QStringLiteral("1"));
    EXPECT_FALSE(rollBack->isEnabled());
    QMenu* menu = openContextMenu(band, confirmed);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuEntries(menu).value(0), QStringLiteral("[退货记录回退]"));
    // An open popup menu takes the mouse input, so it is closed before the next cell is clicked.
    menu->close();

    // Moving to an unanswered return must enable the same button again, which shows that its state
    // is worked out per row and not set once.
    clickCell(band, findCell(band, kStateColumn, QStringLiteral("未响应")));
    EXPECT_TRUE(rollBack->isEnabled());
    EXPECT_EQ(OnlyBox(*boxes), QString());
}

// Tries the first, second, last but one and last rows, the places where moving the current row
// after a removal is most likely to go wrong.
TEST_F(RollBackTasks, RollingBackEachPositionOfAPageKeepsTheWindowWhole)
{
    // Every return and receipt of the demo may be rolled back, so that any row of a page can.
    exec(QStringLiteral("UPDATE TRA_RETURN SET CONFIRM_FLAG = '0', INVOICE_FLAG = '0';"
                        " UPDATE TRA_SEND SET INVOICE_RECEIVE_FLAG = '0'"));
    for (const Page* page : {&kReturns, &kReceipts}) {
        // Negative positions count from the end: with 20 rows, -2 is row 18 and -1 is row 19. Each
        // round opens and queries a new window, so rows is read afresh after the previous removal.
        for (int position : {0, 1, -2, -1}) {
            SCOPED_TRACE(page->tab);
            SCOPED_TRACE(position);
            openWindow();
            DataGridView* grid = goTo(*page);
            query(*page);
            const int rows = grid->model()->rowCount();
            const int total = pager(*page)->RecordCount();
            // Five rows are the least accepted, which keeps the positions apart: 0, 1, 3 and 4.
            ASSERT_GT(rows, 4);
            const int row = position >= 0 ? position : rows + position;
            clickCell(grid, cellAt(grid, row, 0));
            const QString key = currentKey(*page);
            const QString next = row + 1 < rows ? rowText(grid, row + 1) : QString();
            boxes->answerNext(true);
            clickButton(button(form, page->rollBack));
            EXPECT_EQ(stored(*page, key), QStringLiteral("D"));
            EXPECT_EQ(grid->model()->rowCount(), rows - 1);
            EXPECT_EQ(pager(*page)->RecordCount(), total - 1);
            if (!next.isEmpty()) {
                EXPECT_EQ(rowText(grid, row), next);
            }
            // The key must be gone from the loaded data as well; a matching row count alone could
            // hide the removal of the wrong row.
            EXPECT_FALSE(
                child<ClientDataSet>(form, page->dataSet)->locate(QLatin1String(page->key), {key}));
            EXPECT_EQ(OnlyBox(*boxes),
                      QStringLiteral("question|") + page->question + QStringLiteral("|提示"));
            EXPECT_EQ(form->focusWidget(), grid);
            boxes->clear();
            form->close();
        }
    }
}

// An answer code the window has no message for must leave it as it was: no second box, no new
// query, the same row current.
TEST_F(RollBackTasks, AnOtherAnswerToAnOrderOrReturnRollbackChangesNothing)
{
    const struct {
        const Page& page;
        QString rollBack;
        const char* method;
    } cases[] = {{kOrders, QStringLiteral("整单回退"), "DataRollBack"},
                 {kOrders, QStringLiteral("明细回退"), "DataRollBack"},
                 {kReturns, QStringLiteral("退货记录回退"), "ReturnRollBack"}};
    for (const auto& [page, rollBack, method] : cases) {
        SCOPED_TRACE(rollBack.toStdString());
        openWindow();
        DataGridView* grid = goTo(page);
        query(page);
        const int rows = grid->model()->rowCount();
        const int total = pager(page)->RecordCount();
        ASSERT_GT(rows, 2);
        // A row the window offers to roll back (a return only until the seller confirms it).
        int row = 1;
        // Starts at the second row, so that a jump back to the first would be noticed. If no row
        // enables the button the loop ends with row equal to rows, which the assertion below
        // catches.
        for (; row < rows; ++row) {
            clickCell(grid, cellAt(grid, row, 0));
            if (button(form, rollBack)->isEnabled())
                break;
        }
        ASSERT_LT(row, rows);
        const QString key = currentKey(page);
        const QString shown = rowText(grid, row);
        const QString before = stored(page, key);

        // Set up only after the list has been loaded from the demo platform, so its request count
        // starts at 0 and covers just the rollback.
        ScriptedServer scripted;
        useServer(scripted.address());
        // A single reply is queued, for the post. A repeated query would show up as a second
        // request in the count below.
        scripted.enqueueJson("VelmoraServlet", answering("7"));
        boxes->answerNext(true);
        clickButton(button(form, rollBack));
        EXPECT_EQ(scripted.requestCount(), 1); // the post; no query after it
        EXPECT_EQ(scripted.lastRequest().json()["methodName"], method);
        EXPECT_EQ(boxes->count(), 1); // the question only
        EXPECT_EQ(grid->model()->rowCount(), rows);
        EXPECT_EQ(rowText(grid, row), shown);
        EXPECT_EQ(currentKey(page), key);
        EXPECT_EQ(pager(page)->RecordCount(), total);
        EXPECT_TRUE(button(form, rollBack)->isEnabled());
        EXPECT_EQ(stored(page, key), before);
        boxes->clear();
        form->close();
        // The scripted server ends with this round, so the session is signed in again before the
        // next round opens a window and queries real rows.
        signInAsRunParam();
    }
}

// The first query of a page stopped by the operator leaves the pager as the window opened
// with it: its page size among its choices, so that the next query pages as before.
TEST_F(RollBackTasks, StoppingTheFirstQueryKeepsThePagerAsOpened)
{
    openWindow();
    goTo(kOrders);
    TPageGuide* orders = pager(kOrders);
    // Size and choices are read before the query, as the state the stopped query must leave
    // behind.
    const int size = orders->PageSize();
    const QString choices = orders->PageSizeSet();
    // Makes sure the starting state is sound: the choices are a comma-separated list, and the size
    // must be one of its entries, not merely part of a longer number.
    ASSERT_TRUE(choices.split(QLatin1Char(',')).contains(QString::number(size)));

    // Makes a query on TRA_ORDER run long enough to be stopped. sql() has to run before the query
    // and undo() after it, or the table would stay altered for whatever reads it next.
    const EndlessTable table{QStringLiteral("TRA_ORDER")};
    exec(table.sql());
    CancelWhenAsked([&] { query(kOrders); });
    exec(table.undo());

    EXPECT_EQ(orders->PageSize(), size);
    EXPECT_EQ(orders->PageSizeSet(), choices);
    // Stopping is the operator's own choice, so no error or other message may follow it.
    EXPECT_EQ(OnlyBox(*boxes), QString());
    form->close();
}

} // namespace
