// The drug-store users dialog: the two lists, local moves, the submit of the whole list (or
// the delete call for none) and the opener's user rows brought into line.

#include "CatalogFixture.h"

#include "admin/catalog/FrmTraBuyCatalog.h"
#include "admin/catalog/FrmTraBuyCatalogUser.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DataGridView.h"
#include "tests/support/ScriptedServer.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace {

// Each test calls open(), which shows the dialog and points master at its assigned users and slave
// at its unassigned ones; the move helpers work through these pointers and so need open() first.
// Moves change only the two lists until ActionUpdate submits them. The tests then compare the
// lists, the stored assignments and opener, which plays the main window's user rows.
class TraBuyCatalogUser : public CatalogFixture {
protected:
    // Rows of both stores are loaded so that a submit for one store can be shown to leave the
    // other's rows alone.
    void SetUp() override
    {
        CatalogFixture::SetUp();
        // The opener's user rows, as the window loads them for O1's two stores.
        SoapCtrl->SQLQuery(TFrmTraBuyCatalog::UserSql("'C1','C2'"), 0, 0, &opener, 2);
    }
    // Everything the dialog needs is set before show(), and its data sets are looked up
    // afterwards. A second call points master and slave at the newer dialog. Without a userDataSet
    // the dialog has no opener rows to update.
    void open(TFrmTraBuyCatalogUser& dialog, const QString& catalogId = "C1",
              ClientDataSet* userDataSet = nullptr)
    {
        dialog.UserDataSet = userDataSet;
        dialog.CatalogId = catalogId;
        dialog.CatalogName = catalogId == "C1" ? "门诊药房" : "住院药房";
        dialog.BuyOrgId = "O1";
        dialog.show();
        master = child<ClientDataSet>(&dialog, "cdsMaster");
        slave = child<ClientDataSet>(&dialog, "cdsSlave");
    }
    // Each row as USER_ID/RELATION_FLAG (assigned) or USER_ID (unassigned), in list order.
    static QStringList rows(ClientDataSet* ds, bool withFlag)
    {
        QStringList out;
        const int id = ds->fieldIndex("USER_ID");
        const int flag = ds->fieldIndex("RELATION_FLAG");
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->valueAt(r, id).toString()
                       + (withFlag ? "/" + ds->valueAt(r, flag).toString() : QString());
        return out;
    }
    // Walks opener with its cursor and leaves it at the end, so a test has to locate a row again
    // before reading one. The result is sorted because rows added by a submit may stand anywhere.
    QStringList openerRows(const QString& catalogId)
    {
        QStringList out;
        for (opener.first(); !opener.eof(); opener.next())
            if (opener.asString("CATALOG_ID") == catalogId)
                out << opener.asString("USER_ID") + "/" + opener.asString("RELATION_FLAG") + "/"
                           + opener.asString("USER_NAME") + "/" + opener.asString("BUY_ORGID");
        out.sort();
        return out;
    }
    // NVL turns a NULL flag into "-", which keeps it apart from a stored "0". Ended assignments
    // are left out, such as U3's on C1.
    static QStringList liveAssignments(const QString& catalogId)
    {
        return storedRows("SELECT USER_ID, NVL(RELATION_FLAG, '-') FROM TRA_USER_BUY_CATALOG"
                          " WHERE CATALOG_ID = '"
                          + catalogId + "' AND LAST_OPERATE <> 'D' ORDER BY USER_ID");
    }
    // The action moves the current row, hence the locate. A failed ASSERT_TRUE leaves only this
    // helper, not the test that called it.
    void moveIn(TFrmTraBuyCatalogUser& dialog, const QString& userId)
    {
        ASSERT_TRUE(slave->locate("USER_ID", {userId}));
        action(&dialog, "ActionMove")->trigger();
    }
    // Unlike moving in, moving out asks first, so the test must have an answer ready in a
    // MessageBoxRecorder.
    void moveOut(TFrmTraBuyCatalogUser& dialog, const QString& userId)
    {
        ASSERT_TRUE(master->locate("USER_ID", {userId}));
        action(&dialog, "ActionDelete")->trigger();
    }

    ClientDataSet opener;
    // Both belong to the dialog opened last and are valid only as long as it lives.
    ClientDataSet* master = nullptr;
    ClientDataSet* slave = nullptr;
};

TEST_F(TraBuyCatalogUser, ListsTheOrganisationsEnabledUsersByAssignment)
{
    TFrmTraBuyCatalogUser dialog;
    open(dialog);
    EXPECT_EQ(child<QLabel>(&dialog, "lbRoleName")->text(), "当前药库：门诊药房");
    EXPECT_EQ(child<QTabWidget>(&dialog, "PageControl")->currentIndex(), 0);
    // U3 is disabled, U4 of another organisation; an empty flag reads "0".
    EXPECT_EQ(rows(master, true), QStringList({"U1/1", "U2/0"}));
    // U7 is assigned to C2 but still offered for C1: a user may belong to several stores.
    EXPECT_EQ(rows(slave, false), QStringList({"U7"}));
    EXPECT_EQ(master->asString("ORG_NAME"), "华山医院");
    EXPECT_TRUE(action(&dialog, "ActionMove")->isEnabled());
    EXPECT_TRUE(action(&dialog, "ActionDelete")->isEnabled());

    TFrmTraBuyCatalogUser other;
    open(other, "C2");
    // U7's stored "X" is shown as an empty flag, while the NULL of U2 above became "0".
    EXPECT_EQ(rows(master, true), QStringList({"U7/"})) << "a stored flag other than 1 or empty";
    EXPECT_EQ(rows(slave, false), QStringList({"U1", "U2"}));
}

TEST_F(TraBuyCatalogUser, MovesAreLocalAndAUserMovedBackStartsWithoutTheAssociation)
{
    TFrmTraBuyCatalogUser dialog;
    open(dialog);
    // Answers are used in order: Yes for moving U1 out, No for U2.
    MessageBoxRecorder answers({true, false});
    moveOut(dialog, "U1");
    EXPECT_EQ(answers.last().text, "是否真的要移出该用户？");
    EXPECT_EQ(rows(master, true), QStringList({"U2/0"}));
    EXPECT_EQ(rows(slave, false), QStringList({"U7", "U1"}));
    moveOut(dialog, "U2"); // answered No
    EXPECT_EQ(rows(master, true), QStringList({"U2/0"}));

    moveIn(dialog, "U1");
    // U1 had flag "1" before the move. Coming back it is appended with "0", so the association has
    // to be ticked again.
    EXPECT_EQ(rows(master, true), QStringList({"U2/0", "U1/0"}));
    moveIn(dialog, "U7");
    EXPECT_EQ(rows(slave, false), QStringList());
    // With the unassigned list empty there is no row to move, and the action is disabled until a
    // row is added below.
    EXPECT_FALSE(action(&dialog, "ActionMove")->isEnabled());
    EXPECT_EQ(liveAssignments("C1"), QStringList({"U1/1", "U2/-"})) << "nothing sent yet";

    // A user who is somehow in both lists is not added twice.
    slave->append();
    slave->setValue("USER_ID", "U2");
    slave->post();
    EXPECT_TRUE(action(&dialog, "ActionMove")->isEnabled());
    action(&dialog, "ActionMove")->trigger();
    EXPECT_EQ(answers.last().text, "已经添加了该用户！");
    EXPECT_EQ(rows(master, true), QStringList({"U2/0", "U1/0", "U7/0"}));
}

TEST_F(TraBuyCatalogUser, SubmitSendsTheWholeListWithAnUnpostedCheckAndUpdatesTheOpener)
{
    TFrmTraBuyCatalogUser dialog;
    open(dialog, "C1", &opener);
    // One answer is for moving U1 out and one for the submit question; moving U7 in asks nothing.
    MessageBoxRecorder answers({true, true});
    moveOut(dialog, "U1");
    moveIn(dialog, "U7");
    // The check box is still being edited when "提交" is pressed.
    ASSERT_TRUE(master->locate("USER_ID", {"U2"}));
    // The edit is left without a post(), so the submit itself has to post it. Otherwise U2 would
    // go out with its old "0" instead of "1".
    master->edit();
    master->setValue("RELATION_FLAG", "1");
    action(&dialog, "ActionUpdate")->trigger();
    EXPECT_EQ(answers.last().text, "是否真的要提交该数据？");
    EXPECT_EQ(answers.count(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(liveAssignments("C1"), QStringList({"U2/1", "U7/0"}));
    // All three changes reach the opener: U1's row is gone, U2's flag is now "1", and U7 has a new
    // row complete with name and organisation.
    EXPECT_EQ(openerRows("C1"), QStringList({"U2/1/李药师/O1", "U7/0/周药师/O1"}));
    EXPECT_EQ(openerRows("C2"), QStringList({"U7/X/周药师/O1"})) << "other stores untouched";
    // U7 also has a row for C2, so the user id alone would not single out the new one.
    ASSERT_TRUE(opener.locate("USER_ID;CATALOG_ID", {"U7", "C1"}));
    // The row was added on the client, which gives it a KEY_ID from 0 to 8999.
    EXPECT_GE(opener.value("KEY_ID").toInt(), 0);
    EXPECT_LT(opener.value("KEY_ID").toInt(), 9000);
}

TEST_F(TraBuyCatalogUser, AnUnchangedOddFlagIsSentBackEmpty)
{
    TFrmTraBuyCatalogUser dialog;
    open(dialog, "C2", &opener);
    MessageBoxRecorder answers({true});
    // Nothing was edited, yet the whole list is sent: the "X" read as empty goes back empty, is
    // stored as NULL and also replaces the "X" in the opener's row.
    action(&dialog, "ActionUpdate")->trigger();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(liveAssignments("C2"), QStringList({"U7/-"}));
    EXPECT_EQ(openerRows("C2"), QStringList({"U7//周药师/O1"}));
}

TEST_F(TraBuyCatalogUser, AnEmptyListEndsEveryAssignmentWithTheDeleteCall)
{
    TFrmTraBuyCatalogUser dialog;
    open(dialog, "C1", &opener);
    // Two answers for the moves and one for the submit.
    MessageBoxRecorder answers({true, true, true});
    moveOut(dialog, "U1");
    moveOut(dialog, "U2");
    action(&dialog, "ActionUpdate")->trigger();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(liveAssignments("C1"), QStringList());
    EXPECT_EQ(openerRows("C1"), QStringList());
    EXPECT_EQ(openerRows("C2").size(), 1);
    // The server logs a row for each assignment it ends. U3's was already marked 'D' and gets
    // none.
    EXPECT_EQ(storedRows("SELECT TABLE_NAME, KEY_ID1, KEY_ID2 FROM SYS_UPDATE_LOG"
                         " WHERE OPTION_TYPE = '5' ORDER BY KEY_ID2"),
              QStringList({"TRA_USER_BUY_CATALOG/C1/U1", "TRA_USER_BUY_CATALOG/C1/U2"}));
}

TEST_F(TraBuyCatalogUser, EmptyListPostsOneRowWithoutAUserToTheDeleteMethod)
{
    TFrmTraBuyCatalogUser dialog;
    open(dialog, "C1", &opener);
    MessageBoxRecorder answers({true, true, true});
    moveOut(dialog, "U1");
    moveOut(dialog, "U2");
    ScriptedServer scripted;
    scripted.enqueueJson("VelmoraServlet",
                         {{"results", nlohmann::json::array({nlohmann::json::array(
                                          {nlohmann::json::array({"RESULT_CODE", "1"})})})}});
    // Switched only after the dialog has loaded its lists from the fixture's data, so the scripted
    // server sees nothing but the submit.
    useServer(scripted.address());
    action(&dialog, "ActionUpdate")->trigger();
    ASSERT_EQ(scripted.requestCount(), 1);
    const nlohmann::json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["methodName"], "deleteTraUserBuyCatalog");
    // The single row names the store but no user, so one call ends all of the store's assignments.
    EXPECT_EQ(sent["params"], nlohmann::json::array({nlohmann::json::array(
                                  {nlohmann::json::array({"CATALOG_ID", "C1"}),
                                   nlohmann::json::array({"BUY_ORGID", "O1"}),
                                   nlohmann::json::array({"LAST_USER", "张三"}),
                                   nlohmann::json::array({"LAST_USER_ID", "U001"})})}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(TraBuyCatalogUser, WithoutAnOpenUserListASubmitOnlyCloses)
{
    ClientDataSet closed;
    // The cast gives both entries one type, which the braced list needs. Neither case offers the
    // dialog rows it could update.
    for (ClientDataSet* given : {static_cast<ClientDataSet*>(nullptr), &closed}) {
        SCOPED_TRACE(given ? "closed" : "not passed");
        // The first pass ends U1's assignment in the database, so each pass starts by making both
        // live again with an empty flag.
        exec("UPDATE TRA_USER_BUY_CATALOG SET LAST_OPERATE = '1', RELATION_FLAG = NULL"
             " WHERE CATALOG_ID = 'C1' AND USER_ID IN ('U1', 'U2')");
        TFrmTraBuyCatalogUser dialog;
        open(dialog, "C1", given);
        MessageBoxRecorder answers({true, true});
        moveOut(dialog, "U1");
        action(&dialog, "ActionUpdate")->trigger();
        EXPECT_EQ(OnlyBox(*boxes), "");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The submit still reaches the server: U1's assignment ends and U2's empty flag, shown as
        // "0", is stored as "0".
        EXPECT_EQ(liveAssignments("C1"), QStringList({"U2/0"}));
        // The users dialog does not open a closed data set, whereas the name dialog gives an
        // inactive one its fields.
        EXPECT_FALSE(closed.active());
    }
}

TEST_F(TraBuyCatalogUser, FailedSubmitsKeepTheListsAndTheDialogOpen)
{
    // A store deleted meanwhile: the server refuses both kinds of submit.
    exec("UPDATE TRA_BUY_CATALOG SET LAST_OPERATE = 'D' WHERE CATALOG_ID = 'C1'");
    TFrmTraBuyCatalogUser dialog;
    open(dialog, "C1", &opener);
    // Two moves and two submits each ask a question. The failure messages come on top of these
    // four.
    MessageBoxRecorder answers({true, true, true, true});
    moveOut(dialog, "U1");
    // U2 is still listed, so this submit sends a list; the next one, after U2 is moved out, has
    // none left and takes the delete call.
    action(&dialog, "ActionUpdate")->trigger();
    EXPECT_EQ(answers.last().text, "提交数据失败！");
    EXPECT_EQ(answers.last().title, "提示");
    EXPECT_EQ(rows(master, true), QStringList({"U2/0"}));
    moveOut(dialog, "U2");
    action(&dialog, "ActionUpdate")->trigger();
    EXPECT_EQ(answers.last().text, "提交数据失败！");
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(rows(slave, false), QStringList({"U7", "U1", "U2"}));
    // The opener keeps its rows for U1 and U2, because they are changed only once a submit
    // succeeds.
    EXPECT_EQ(openerRows("C1").size(), 2);

    ScriptedServer scripted;
    scripted.enqueueJson("VelmoraServlet", {{"error", "连接已断开"}}, 500);
    useServer(scripted.address());
    MessageBoxRecorder again({true});
    action(&dialog, "ActionUpdate")->trigger();
    // The question and the error make two boxes. The server's own text takes the place of the
    // general failure message.
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(again.last().text, "连接已断开");
    EXPECT_EQ(again.last().title, "提示");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(TraBuyCatalogUser, DoubleClicksMoveAndEscapeDropsTheMoves)
{
    TFrmTraBuyCatalogUser dialog;
    open(dialog, "C1", &opener);
    auto* unassigned = child<DataGridView>(&dialog, "GridModuleView");
    unassigned->setCurrentIndex(unassigned->model()->index(0, 0));
    // Emitting the signal stands in for the mouse. The row is made current first because the move
    // works on the current row, here U7, the only one unassigned.
    emit unassigned->doubleClicked(unassigned->currentIndex());
    EXPECT_EQ(rows(master, true), QStringList({"U1/1", "U2/0", "U7/0"}));
    MessageBoxRecorder answers({true});
    auto* assigned = child<DataGridView>(&dialog, "GridRolePurviewView");
    // Row 0 is U1, and the one answer above confirms moving it out.
    assigned->setCurrentIndex(assigned->model()->index(0, 0));
    emit assigned->doubleClicked(assigned->currentIndex());
    EXPECT_EQ(rows(master, true), QStringList({"U2/0", "U7/0"}));

    QTest::keyClick(assigned, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // U1 and U7 had changed sides in the dialog, but neither the database nor the opener shows it
    // after Escape.
    EXPECT_EQ(liveAssignments("C1"), QStringList({"U1/1", "U2/-"}));
    EXPECT_EQ(openerRows("C1").size(), 2);
}

} // namespace
