// The window's flows: start-up, enabling, Enter, and the four rollbacks with every answer.
#include "RollBackFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "admin/rollback/FrmTraRollBack.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScriptedServer.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

namespace {

using json = nlohmann::json;

// Drives the rollback window as a user would and checks the message boxes, the page's data set and
// record count, and the rows in the test database. SetUp opens the window; a test then usually
// runs a page's query, picks a row with moveTo and calls rollBack, which triggers the action with
// a prepared answer and hands back the box that followed the question. stored reads the database
// directly, so what the window shows and what was saved are checked separately. Some tests change
// rows with exec after the query, or switch to a scripted server, so that the reply no longer fits
// what the grid shows.
class RollBackWindowTest : public RollBackFixture {
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the fixture's own, so it has to be called here explicitly,
        // before the window is opened.
        RollBackFixture::SetUp();
        open();
    }
    QAction* act(const char* name) const { return action(window.get(), name); }
    // Moves the page's current row to the row with that key.
    static void moveTo(ClientDataSet* dataSet, const QString& field, const QString& key)
    {
        // ASSERT_TRUE returns only from this helper. A missing key marks the test as failed, but
        // the calling test still runs on to its next line.
        ASSERT_TRUE(dataSet->locate(field, {key})) << key.toStdString();
    }
    // Triggers a rollback answering its question with answer; returns the one box after it.
    QString rollBack(const char* actionName, bool answer, QString* question = nullptr)
    {
        // The recorder must exist before the trigger, because the question appears and is answered
        // inside trigger(). Only one answer is prepared, the one for the question.
        MessageBoxRecorder answers({answer});
        act(actionName)->trigger();
        // Returns a text no real box produces, so a rollback that never asked cannot pass for one
        // that ended quietly, which returns an empty string.
        if (answers.count() == 0)
            return "no question";
        if (question)
            *question = answers.boxes().front().text + "|" + answers.boxes().front().title;
        if (answers.count() == 1)
            return {};
        // With two or more boxes the last one is reported as kind, text and title joined by bars,
        // for example "info|订单已做配送，不能回退！|提示".
        const MessageRequest& box = answers.boxes().back();
        return QString::fromLatin1(MessageKindName(box.kind)) + '|' + box.text + '|' + box.title;
    }
    // Triggers the action expecting no box at all (disabled, or nothing to act on).
    bool staysSilent(const char* actionName)
    {
        // Triggering a disabled QAction does nothing, so a count of zero covers that case as well
        // as an enabled action that finds no row.
        MessageBoxRecorder none;
        act(actionName)->trigger();
        return none.count() == 0;
    }
    QString stored(const QString& sql) const { return scalar(sql).toString(); }
    void clearOrderDates()
    {
        child<DateEdit>(window.get(), "edBuyerOrderStart")->clearDate();
        child<DateEdit>(window.get(), "edBuyerOrderEnd")->clearDate();
    }
};

TEST_F(RollBackWindowTest, OpensEmptyOnTheOrderPageWithLastWeekAndRollbacksDisabled)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("业务数据回退"));
    EXPECT_EQ(pages->currentIndex(), 0);
    const QStringList tabs{pages->tabText(0), pages->tabText(1), pages->tabText(2)};
    EXPECT_EQ(tabs, (QStringList{"买方订单回退", "买方退货回退", "买方验收回退"}));
    const QDate today = QDate::currentDate();
    // Each start date is seven days before today and each end date is today: on the 15th the pages
    // open with the 8th to the 15th.
    for (const char* from : {"edBuyerOrderStart", "dtReceiveDateFrom1", "dtReceiveDateFrom"})
        EXPECT_EQ(child<DateEdit>(window.get(), from)->Date(), today.addDays(-7)) << from;
    for (const char* to : {"edBuyerOrderEnd", "dtReceiveDateTo1", "dtReceiveDateTo"})
        EXPECT_EQ(child<DateEdit>(window.get(), to)->Date(), today) << to;
    EXPECT_FALSE(cdsBuyerOrder->active() && !cdsBuyerOrder->isEmpty());
    for (const char* name : {"ActionBuyerOrderRollBack", "ActionBuyerOrderRollBackItem",
                             "ActionBuyerReturn", "ActionBuyerReceiveRollBark"})
        EXPECT_FALSE(act(name)->isEnabled()) << name;
    EXPECT_EQ(child<ImageComboBox>(window.get(), "cbState")->currentText(), "全部");
    for (const auto& [name, caption] :
         QList<std::pair<const char*, const char*>>{{"btnImport1", "整单回退"},
                                                    {"btnPrint1", "明细回退"},
                                                    {"cxButton2", "返回(&C)"},
                                                    {"cxButton3", "退货记录回退"},
                                                    {"btnReceiveExport", "验收回退"}})
        EXPECT_EQ(child<QPushButton>(window.get(), name)->text(), QString::fromUtf8(caption));
}

TEST_F(RollBackWindowTest, EnterInAnyFilterRunsTheActivePagesQuery)
{
    pages->setCurrentIndex(1);
    // Keyboard focus belongs to the active window, so the window is activated before setFocus and
    // before focusWidget is compared.
    QApplication::setActiveWindow(window.get());
    child<QLineEdit>(window.get(), "edOrgInfo2")->setFocus();
    QTest::keyClick(child<QLineEdit>(window.get(), "edOrgInfo2"), Qt::Key_Return);
    EXPECT_EQ(PageGuide2->RecordCount(), 3);
    EXPECT_EQ(QApplication::focusWidget(), child<DataGridView>(window.get(), "GridReturnView"));
    // The order data set is still closed, which shows that Enter on the return page did not also
    // run the first page's query.
    EXPECT_FALSE(cdsBuyerOrder->active());

    // The receipt page leaves the focus in the filter; the others move it to their grid.
    pages->setCurrentIndex(2);
    auto* receiptDate = child<DateEdit>(window.get(), "dtReceiveDateTo");
    receiptDate->setFocus();
    // Key_Enter is the keypad key and Key_Return the main one; the test uses both, since Qt
    // reports them as different keys.
    QTest::keyClick(receiptDate, Qt::Key_Enter);
    EXPECT_EQ(PageGuide3->RecordCount(), 2);
    EXPECT_EQ(QApplication::focusWidget(), receiptDate);

    pages->setCurrentIndex(1);
    // The same page gave three rows without this choice. With state "2" only R3 is left, so Enter
    // must have read the filter's new value.
    child<ImageComboBox>(window.get(), "cbState")->setValue("2");
    QTest::keyClick(child<ImageComboBox>(window.get(), "cbState"), Qt::Key_Return);
    EXPECT_EQ(column(cdsReturn, "RETURN_ID"), QStringList{"R3"});

    pages->setCurrentIndex(0);
    QTest::keyClick(child<DateEdit>(window.get(), "edBuyerOrderStart"), Qt::Key_Return);
    EXPECT_EQ(PageGuide1->RecordCount(), 6);
}

TEST_F(RollBackWindowTest, WholeOrderRollbackAsksPostsAndQueriesAgainFromTheFirstPage)
{
    query(0);
    ASSERT_EQ(PageGuide1->RecordCount(), 6);
    EXPECT_TRUE(act("ActionBuyerOrderRollBack")->isEnabled());
    // I12 is one of the two items of order O1. Starting from it shows that a whole-order rollback
    // reaches the order's other item too.
    moveTo(cdsBuyerOrder, "ORD_ITEM_ID", "I12");

    // Answering No leaves the question as the only box, hence the empty result. The order's mark,
    // the current row and the enabled action must all stay as they were.
    EXPECT_EQ(rollBack("ActionBuyerOrderRollBack", false), QString());
    EXPECT_EQ(stored("SELECT LAST_OPERATE FROM TRA_ORDER WHERE ORD_ID = 'O1'"), "1");
    EXPECT_EQ(cdsBuyerOrder->asString("ORD_ITEM_ID"), "I12");
    EXPECT_TRUE(act("ActionBuyerOrderRollBack")->isEnabled());

    QString question;
    EXPECT_EQ(rollBack("ActionBuyerOrderRollBack", true, &question), QString());
    EXPECT_EQ(question, QStringLiteral("确定将订单“DD001”整单回退吗？|提示"));
    EXPECT_EQ(stored("SELECT LAST_OPERATE FROM TRA_ORDER WHERE ORD_ID = 'O1'"), "D");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TRA_ORDER_ITEM WHERE ORD_ID = 'O1' AND "
                     "LAST_OPERATE = 'D'"),
              "2");
    EXPECT_EQ(stored("SELECT LAST_USER FROM TRA_ORDER WHERE ORD_ID = 'O1'"), RunParam.UserName);
    // Both items of O1 drop out of the list, so 6 rows become 4. The cursor is back on record 1
    // instead of staying near I12, as the query has run again.
    EXPECT_EQ(PageGuide1->RecordCount(), 4);
    EXPECT_FALSE(column(cdsBuyerOrder, "ORD_CODE").contains("DD001"));
    EXPECT_EQ(cdsBuyerOrder->recNo(), 1);
}

TEST_F(RollBackWindowTest, ItemRollbackTakesOnlyTheItemAndTheListLosesOneRow)
{
    query(0);
    moveTo(cdsBuyerOrder, "ORD_ITEM_ID", "I22");
    QString question;
    EXPECT_EQ(rollBack("ActionBuyerOrderRollBackItem", true, &question), QString());
    EXPECT_EQ(question, QStringLiteral("确定将当前订单明细记录回退吗？|提示"));
    EXPECT_EQ(stored("SELECT LAST_OPERATE FROM TRA_ORDER_ITEM WHERE ORD_ITEM_ID = 'I22'"), "D");
    // The sibling I21 keeps its mark "1" while the order's ITEM_COUNT is 1 afterwards, so the
    // order itself lives on with one item.
    EXPECT_EQ(stored("SELECT LAST_OPERATE FROM TRA_ORDER_ITEM WHERE ORD_ITEM_ID = 'I21'"), "1");
    EXPECT_EQ(stored("SELECT ITEM_COUNT FROM TRA_ORDER WHERE ORD_ID = 'O2'"), "1");
    EXPECT_EQ(PageGuide1->RecordCount(), 5);
    EXPECT_EQ(column(cdsBuyerOrder, "ORD_ITEM_ID").count("I22"), 0);
    EXPECT_TRUE(act("ActionBuyerOrderRollBackItem")->isEnabled());
}

TEST_F(RollBackWindowTest, OrderRefusalsShowTheirBoxAndLeaveTheGrid)
{
    query(0);
    const QString delivered = QStringLiteral("info|订单已做配送，不能回退！|提示");
    // Both actions run on the same delivered item, and a refusal does not use it up: the count is
    // still 6 and the action enabled, so the second pass starts from the same state.
    for (const char* name : {"ActionBuyerOrderRollBack", "ActionBuyerOrderRollBackItem"}) {
        moveTo(cdsBuyerOrder, "ORD_ITEM_ID", "I31");
        EXPECT_EQ(rollBack(name, true), delivered) << name;
        EXPECT_EQ(PageGuide1->RecordCount(), 6);
        EXPECT_TRUE(act(name)->isEnabled());
    }
    // Rolled back elsewhere since the query: the server fails the post.
    exec("UPDATE TRA_ORDER_ITEM SET LAST_OPERATE = 'D' WHERE ORD_ITEM_ID IN ('I11', 'I62')");
    moveTo(cdsBuyerOrder, "ORD_ITEM_ID", "I11");
    EXPECT_EQ(rollBack("ActionBuyerOrderRollBackItem", true),
              QStringLiteral("error|回退当前订单明细记录失败！|错误"));
    moveTo(cdsBuyerOrder, "ORD_ITEM_ID", "I62");
    EXPECT_EQ(rollBack("ActionBuyerOrderRollBack", true),
              QStringLiteral("error|回退订单“DD006”失败！|错误"));
    EXPECT_EQ(PageGuide1->RecordCount(), 6);
}

TEST_F(RollBackWindowTest, UnknownAnswerCodeShowsNothingAndChangesNothing)
{
    query(2);
    ASSERT_GT(cdsReceive->recordCount(), 0);
    // Swapped in only after the query, so the page holds real rows and just the rollback's post
    // gets the scripted reply.
    ScriptedServer scripted;
    useServer(scripted.address());
    // The nested json::array calls are needed because a braced pair that starts with a string
    // could be turned into an object. The body becomes {"results": [[["RESULT_CODE", "7"]]]}.
    scripted.enqueueJson(
        "VelmoraServlet",
        {{"results", json::array({json::array({json::array({"RESULT_CODE", "7"})})})}});
    const int rows = cdsReceive->recordCount();
    EXPECT_EQ(rollBack("ActionBuyerReceiveRollBark", true), QString());
    EXPECT_EQ(cdsReceive->recordCount(), rows);
    EXPECT_EQ(PageGuide3->RecordCount(), rows);
    EXPECT_TRUE(act("ActionBuyerReceiveRollBark")->isEnabled());
}

TEST_F(RollBackWindowTest, ConfirmedReturnDisablesItsRollbackAndMenuItemMovingOffEnables)
{
    query(1);
    ASSERT_EQ(column(cdsReturn, "RETURN_ID"), (QStringList{"R1", "R2", "R3"}));
    QMenu* menu = child<QMenu>(window.get(), "PopupMenu2");
    QAction* rollBackAction = act("ActionBuyerReturn");
    ASSERT_TRUE(menu->actions().contains(rollBackAction));
    // The path steps onto the confirmed R2 from above and from below and leaves it in both
    // directions, so the action has to be switched off and on again twice.
    const QList<std::pair<const char*, bool>> moves{
        {"R1", true}, {"R2", false}, {"R3", true}, {"R2", false}, {"R1", true}};
    for (const auto& [id, enabled] : moves) {
        moveTo(cdsReturn, "RETURN_ID", id);
        EXPECT_EQ(rollBackAction->isEnabled(), enabled) << id;
        EXPECT_EQ(child<QPushButton>(window.get(), "cxButton3")->isEnabled(), enabled) << id;
    }
    // Selecting the row in the fixed band moves the data set too.
    DataGridView* band = child<DataGridView>(window.get(), "GridReturnBand1");
    // The loop ended on R1, so finding R2 current afterwards can only come from this selection.
    // Model rows count from 0, which makes row 1 the second return.
    band->setCurrentIndex(band->model()->index(1, 0));
    EXPECT_EQ(cdsReturn->asString("RETURN_ID"), "R2");
    EXPECT_FALSE(rollBackAction->isEnabled());
    EXPECT_TRUE(staysSilent("ActionBuyerReturn"));
}

TEST_F(RollBackWindowTest, ReturnRollbackRemovesTheRowAndLowersTheTotalRefusalsKeepIt)
{
    query(1);
    moveTo(cdsReturn, "RETURN_ID", "R3");
    // The action is enabled on R3, so this refusal comes only after the question has been answered
    // Yes.
    EXPECT_EQ(rollBack("ActionBuyerReturn", true),
              QStringLiteral("warning|卖方已开票不能回退！|警告"));
    EXPECT_EQ(PageGuide2->RecordCount(), 3);

    // Confirmed by the seller after the query: the server refuses.
    exec("UPDATE TRA_RETURN SET CONFIRM_FLAG = '1' WHERE RETURN_ID = 'R1'");
    moveTo(cdsReturn, "RETURN_ID", "R1");
    EXPECT_EQ(rollBack("ActionBuyerReturn", true),
              QStringLiteral("warning|卖方已确认退货不能回退！|警告"));
    // Clearing the flag while marking the row "D" leads to the third outcome, a failure shown as
    // an error rather than a warning. R1 is still current, so no new moveTo is needed.
    exec("UPDATE TRA_RETURN SET CONFIRM_FLAG = '0', LAST_OPERATE = 'D' WHERE RETURN_ID = 'R1'");
    EXPECT_EQ(rollBack("ActionBuyerReturn", true),
              QStringLiteral("error|回退当前退货记录失败！|错误"));
    EXPECT_EQ(cdsReturn->recordCount(), 3);

    // Makes R1 live again so that the row refused twice can now be rolled back. The earlier
    // refusals must have left it in the grid for this to work.
    exec("UPDATE TRA_RETURN SET LAST_OPERATE = '1' WHERE RETURN_ID = 'R1'");
    QString question;
    EXPECT_EQ(rollBack("ActionBuyerReturn", true, &question), QString());
    EXPECT_EQ(question, QStringLiteral("确定将当前退货记录回退吗？|提示"));
    EXPECT_EQ(stored("SELECT LAST_OPERATE FROM TRA_RETURN WHERE RETURN_ID = 'R1'"), "D");
    EXPECT_EQ(column(cdsReturn, "RETURN_ID"), (QStringList{"R2", "R3"}));
    EXPECT_EQ(PageGuide2->RecordCount(), 2);
    // The row after it is current now: R2, confirmed.
    EXPECT_EQ(cdsReturn->asString("RETURN_ID"), "R2");
    // Enabling has to follow the row that moves up, not the one just removed: R2 is confirmed, so
    // the action goes off without any click.
    EXPECT_FALSE(act("ActionBuyerReturn")->isEnabled());
}

TEST_F(RollBackWindowTest, ReceiptRollbackRemovesTheRowAndLowersTheTotalRefusalsKeepIt)
{
    query(2);
    ASSERT_EQ(PageGuide3->RecordCount(), 2);
    moveTo(cdsReceive, "SEND_ID", "SD2");
    EXPECT_EQ(rollBack("ActionBuyerReceiveRollBark", false), QString());
    // The same row is tried with No and then with Yes. Only the second try gets past the question
    // and brings up the refusal, and the total stays at 2.
    EXPECT_EQ(rollBack("ActionBuyerReceiveRollBark", true),
              QStringLiteral("warning|发票已经验收不能回退！|警告"));
    EXPECT_EQ(PageGuide3->RecordCount(), 2);

    moveTo(cdsReceive, "SEND_ID", "SD1");
    QString question;
    EXPECT_EQ(rollBack("ActionBuyerReceiveRollBark", true, &question), QString());
    EXPECT_EQ(question, QStringLiteral("确定将当前验收记录回退吗？|提示"));
    EXPECT_EQ(stored("SELECT RECEIVE_FLAG FROM TRA_SEND WHERE SEND_ID = 'SD1'"), "0");
    EXPECT_EQ(column(cdsReceive, "SEND_ID"), QStringList{"SD2"});
    EXPECT_EQ(PageGuide3->RecordCount(), 1);

    // Already undone elsewhere: the server fails it and the row stays.
    exec("UPDATE TRA_SEND SET RECEIVE_FLAG = '0' WHERE SEND_ID = 'SD2'");
    EXPECT_EQ(rollBack("ActionBuyerReceiveRollBark", true),
              QStringLiteral("error|回退当前验收记录失败！|错误"));
    EXPECT_EQ(PageGuide3->RecordCount(), 1);
    EXPECT_TRUE(act("ActionBuyerReceiveRollBark")->isEnabled());
}

TEST_F(RollBackWindowTest, EmptyPageDisablesTheOrderRollbacksAndTheirMenuItems)
{
    child<QLineEdit>(window.get(), "edCode")->setText("无此订单");
    query(0);
    EXPECT_EQ(PageGuide1->RecordCount(), 0);
    QMenu* menu = child<QMenu>(window.get(), "PopupMenu1");
    // Checked before the loop, because a loop over an empty menu would pass without testing
    // anything.
    ASSERT_EQ(menu->actions().size(), 2);
    for (QAction* item : menu->actions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    EXPECT_TRUE(staysSilent("ActionBuyerOrderRollBack"));
}

TEST_F(RollBackWindowTest, ServerDownDuringARollbackReachesTheErrorDisplayAndReenables)
{
    query(2);
    ScriptedServer scripted;
    // The rows were loaded before this switch. The scripted server answers the rollback's post
    // with status 500 and an error text, which must reach the user.
    useServer(scripted.address());
    scripted.enqueueJson("VelmoraServlet", {{"error", "数据库连接已断开"}}, 500);
    moveTo(cdsReceive, "SEND_ID", "SD1");
    MessageBoxRecorder answers({true});
    act("ActionBuyerReceiveRollBark")->trigger();
    // The first box is the question, so at least one more has to follow. ASSERT stops the test
    // here, before the last box is read as the error display.
    ASSERT_GE(answers.count(), 2);
    EXPECT_TRUE(answers.boxes().back().text.contains("数据库连接已断开"))
        << answers.boxes().back().text.toStdString();
    EXPECT_EQ(cdsReceive->recordCount(), 2);
    EXPECT_TRUE(act("ActionBuyerReceiveRollBark")->isEnabled());
}

} // namespace
