// The stock-open window: settings grouped by owner, the search, deletion and the add dialog's
// return.

#include "tests/admin/stock/StockFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetGroupModel.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SqlText.h"
#include "admin/common/views/GroupedGridView.h"
#include "admin/common/views/PageGuide.h"
#include "admin/stock/FrmStockOrgSet.h"
#include "admin/stock/FrmStockOrgSetAdd.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Finds the window's parts by object name, so renaming a widget or action in the window breaks
// these tests at run time and not when they are built.
class StockOrgSet : public StockFixture {
protected:
    static GroupedGridView* view(const TFrmStockOrgSet& window)
    {
        return child<GroupedGridView>(&window, "GridOrgSetView");
    }
    // Always overwrites the search box, so a call without text lists every live setting whatever
    // was searched before.
    static void query(const TFrmStockOrgSet& window, const QString& info = {})
    {
        child<QLineEdit>(&window, "edInfo")->setText(info);
        action(&window, "ActQuery")->trigger();
    }
    // The operator clicks the setting of that viewer under that owner.
    static void pick(const TFrmStockOrgSet& window, const QString& owner, const QString& viewer)
    {
        auto* data = child<ClientDataSet>(&window, "cdsStkOrgSet");
        for (int row = 0; row < data->recordCount(); ++row) {
            if (data->valueAt(row, data->fieldIndex("OWNER_ORGID")).toString() == owner
                && data->valueAt(row, data->fieldIndex("ORG_ID")).toString() == viewer) {
                GroupedGridView* grid = view(window);
                // The dataset row cannot be used as a grid row, because group rows are mixed in
                // between. The group model translates it: in the full list, dataset row 2 stands
                // below two group rows.
                grid->setCurrentIndex(grid->groupModel()->indexForRow(row, 1));
                return;
            }
        }
        ADD_FAILURE() << "no setting " << owner.toStdString() << ">" << viewer.toStdString();
    }
};

// Settings are sorted by owner name, then viewer name. The numbering runs on across owners and
// does not start again at each group row.
TEST_F(StockOrgSet, ListsLiveSettingsUnderOneGroupRowPerOwnerNumberedInLoadOrder)
{
    TFrmStockOrgSet window;
    EXPECT_EQ(window.windowTitle(), "库存机构开放维护");
    EXPECT_FALSE(child<ClientDataSet>(&window, "cdsStkOrgSet")->active()); // nothing until asked
    // Delete follows the list: it is off until a query brings rows and goes off again when none
    // are left, while add is available from the start.
    EXPECT_FALSE(action(&window, "ActDel")->isEnabled());
    EXPECT_TRUE(action(&window, "ActAdd")->isEnabled());
    auto* pager = child<TPageGuide>(&window, "PageGuide1");
    EXPECT_EQ(pager->PageSize(), 50);
    EXPECT_EQ(pager->PageSizeSet(), "50,100,200");
    EXPECT_EQ(pager->ShowAllLimit(), 1000);
    EXPECT_FALSE(pager->ShowSelectAll());

    query(window);
    // O1's deleted setting for O4 and O6's for O2 are not listed.
    EXPECT_EQ(shownSettings(view(window)),
              QStringList({"本机构 : 华东医药股份有限公司", "1|杭州市第一人民医院|数值",
                           "2|绍兴市人民医院|有或无", "本机构 : 浙江省人民医院",
                           "3|华东医药股份有限公司|数值", "4|杭州市第一人民医院|有或无",
                           "本机构 : 温州医科大学附属医院", "5|浙江省人民医院|数值"}));
    // Eight lines are shown, three group rows and five settings, but the pager counts only the
    // settings.
    EXPECT_EQ(pager->RecordCount(), 5);
    EXPECT_TRUE(action(&window, "ActDel")->isEnabled());
    EXPECT_TRUE(action(&window, "ActQuery")->isEnabled());
}

// One text is matched against name, pinyin and code of both sides. For example 华东 is part of O1's
// name, so it finds the settings O1 owns and also O2>O1, where O1 is the viewer.
TEST_F(StockOrgSet, SearchTextMatchesTheOwnerAsWellAsTheViewer)
{
    const struct {
        const char* text;
        QStringList settings; // owner>viewer
    } cases[] = {
        {"华东", {"O1>O3", "O1>O7", "O2>O1"}}, // O1 owns two, views one
        {"ZJSRMYY", {"O2>O1", "O2>O3", "O5>O2"}}, // pinyin of O2
        {"H006", {"O1>O7"}}, // code of the viewer only
        {"  温州 ", {"O5>O2"}}, // trimmed
        {"无此机构", {}},
    };
    TFrmStockOrgSet window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        query(window, QString::fromUtf8(c.text));
        auto* data = child<ClientDataSet>(&window, "cdsStkOrgSet");
        QStringList found;
        for (int row = 0; row < data->recordCount(); ++row)
            found << data->valueAt(row, data->fieldIndex("OWNER_ORGID")).toString() + ">"
                         + data->valueAt(row, data->fieldIndex("ORG_ID")).toString();
        // The pairs are read in load order, so this checks the sorting as well as the match. The
        // same window serves every case, which shows that no rows stay behind from the search
        // before.
        EXPECT_EQ(found, c.settings);
        EXPECT_EQ(action(&window, "ActDel")->isEnabled(), !c.settings.isEmpty());
    }
}

TEST_F(StockOrgSet, SettingsStatementQuotesTheSearchText)
{
    // The quote is doubled and the text upper-cased, so O'Neil is searched as O''NEIL.
    const QString sql = TFrmStockOrgSet::SettingsSql(QStringLiteral("O'Neil"));
    EXPECT_TRUE(sql.startsWith(" select a.org_name as Owner_OrgName, b.org_name, c.*  from "
                               "bas_org a,      bas_org b,    stk_org_set c where a.org_id = "
                               "c.owner_orgid  and b.org_id = c.org_id  and c.last_operate <> "
                               "'D'  and "));
    EXPECT_TRUE(sql.contains("O''NEIL"));
    EXPECT_TRUE(sql.endsWith(" order by a.org_name, b.org_name "));
    EXPECT_TRUE(storedRows(sql).isEmpty()); // runs on the server, matches nothing
}

TEST_F(StockOrgSet, DeletingAsksThenPostsTheRowWithTheOrganisationAsLastUser)
{
    TFrmStockOrgSet window;
    query(window);
    pick(window, "O2", "O1");
    {
        // Each answer has its own block, so this recorder is gone before the next one takes over.
        // The second delete follows without another pick, which shows that answering no leaves the
        // current row alone.
        MessageBoxRecorder answers({false});
        action(&window, "ActDel")->trigger();
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.last().text, "确定要删除该条记录吗？");
        EXPECT_EQ(answers.last().title, "提示");
    }
    EXPECT_EQ(liveSettings().size(), 5); // No: nothing posted
    {
        MessageBoxRecorder answers({true});
        action(&window, "ActDel")->trigger();
        EXPECT_EQ(answers.count(), 1);
    }
    // Deleting marks the row with D and keeps it in the table, its display flag included. The last
    // user is the signed-in organisation's name, not that of the person.
    EXPECT_EQ(scalar("SELECT LAST_OPERATE || '/' || LAST_USER || '/' || SHOW_QTY FROM STK_ORG_SET "
                     "WHERE OWNER_ORGID = 'O2' AND ORG_ID = 'O1'"),
              "D/营运管理中心/1");
    // The row leaves the list without a new query and the rows after it move up: the old 4 and 5
    // are now 3 and 4.
    EXPECT_EQ(shownSettings(view(window)),
              QStringList({"本机构 : 华东医药股份有限公司", "1|杭州市第一人民医院|数值",
                           "2|绍兴市人民医院|有或无", "本机构 : 浙江省人民医院",
                           "3|杭州市第一人民医院|有或无", "本机构 : 温州医科大学附属医院",
                           "4|浙江省人民医院|数值"}));
    // The total waits for the next query.
    EXPECT_EQ(child<TPageGuide>(&window, "PageGuide1")->RecordCount(), 5);
    query(window);
    EXPECT_EQ(child<TPageGuide>(&window, "PageGuide1")->RecordCount(), 4);
}

// An operator of an organisation with a long full name finds a setting by the search box,
// deletes it and asks again: the deletion names the whole organisation name and the same
// search then finds nothing.
TEST_F(StockOrgSet, ASearchedSettingDeletedByAnOrganisationWithALongNameIsGoneOnTheNextSearch)
{
    // 60 characters plus the four of the suffix make 64, or 192 bytes in UTF-8. The name has to
    // arrive in LAST_USER uncut.
    RunParam.OrgName = QString(60, QChar(0x4E2D)) + QStringLiteral("有限公司");
    // Signing in comes after the new name is set, so that the session is opened with it, and
    // before the window is used.
    signInAsRunParam();
    TFrmStockOrgSet window;
    query(window, QStringLiteral("温州"));
    // The search leaves O5>O2 as the single row, but the test still picks it as an operator would.
    pick(window, "O5", "O2");
    {
        MessageBoxRecorder answers({true});
        action(&window, "ActDel")->trigger();
        EXPECT_EQ(answers.count(), 1);
    }
    EXPECT_EQ(scalar("SELECT LAST_OPERATE || '/' || LAST_USER FROM STK_ORG_SET "
                     "WHERE OWNER_ORGID = 'O5' AND ORG_ID = 'O2'")
                  .toString(),
              "D/" + RunParam.OrgName);
    query(window, QStringLiteral("温州"));
    EXPECT_EQ(child<ClientDataSet>(&window, "cdsStkOrgSet")->recordCount(), 0);
    EXPECT_FALSE(action(&window, "ActDel")->isEnabled());
}

TEST_F(StockOrgSet, ARefusedDeletionSaysSoAndKeepsTheRow)
{
    TFrmStockOrgSet window;
    // H006 is the code of O7, which views only O1's stock. The list thus has one row, and delete
    // acts on it without a pick.
    query(window, "H006");
    // Marks the setting deleted behind the window's back. The window still shows it, and the
    // server then refuses to delete it a second time.
    exec("UPDATE STK_ORG_SET SET LAST_OPERATE = 'D' WHERE OWNER_ORGID = 'O1' AND ORG_ID = 'O7'");
    MessageBoxRecorder answers({true});
    action(&window, "ActDel")->trigger();
    // Two boxes are expected: the question, answered yes, and then the message that the deletion
    // failed. The row stays because it is removed only after the server agrees.
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.last().text, "删除失败！");
    EXPECT_EQ(answers.last().title, "提示");
    EXPECT_EQ(answers.last().kind, MessageKind::Info);
    EXPECT_EQ(child<ClientDataSet>(&window, "cdsStkOrgSet")->recordCount(), 1);
    EXPECT_TRUE(action(&window, "ActDel")->isEnabled());
}

TEST_F(StockOrgSet, DeletingTheLastRowDisablesDelete)
{
    TFrmStockOrgSet window;
    window.show();
    query(window, "H006");
    // The button is used here in place of the action, to show that it follows the action's enabled
    // state in both directions.
    auto* del = child<QPushButton>(&window, "BtnActDel");
    EXPECT_EQ(del->text(), "删除(&D)");
    ASSERT_TRUE(del->isEnabled());
    MessageBoxRecorder answers({true});
    del->click();
    EXPECT_EQ(child<ClientDataSet>(&window, "cdsStkOrgSet")->recordCount(), 0);
    // The owner's group row must go together with its last setting, so nothing at all is shown.
    EXPECT_TRUE(shownSettings(view(window)).isEmpty());
    EXPECT_FALSE(action(&window, "ActDel")->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    EXPECT_EQ(scalar("SELECT LAST_OPERATE FROM STK_ORG_SET WHERE OWNER_ORGID = 'O1' AND "
                     "ORG_ID = 'O7'"),
              "D");
}

TEST_F(StockOrgSet, AServerDownAtDeletionReachesTheErrorDisplayAndKeepsTheRow)
{
    TFrmStockOrgSet window;
    query(window, "H006");
    // The query needs a working server, so the switch comes after it and only the deletion meets
    // the dead one.
    useServer(QStringLiteral("http://127.0.0.1:9"));
    MessageBoxRecorder answers({true});
    action(&window, "ActDel")->trigger();
    // The question comes first and the error second. Unlike a refusal, which gives an information
    // box, a lost connection is shown as an error.
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.last().kind, MessageKind::Error);
    EXPECT_EQ(child<ClientDataSet>(&window, "cdsStkOrgSet")->recordCount(), 1);
    EXPECT_TRUE(action(&window, "ActDel")->isEnabled());
    EXPECT_TRUE(action(&window, "ActQuery")->isEnabled());
}

TEST_F(StockOrgSet, CancellingTheAddDialogLeavesTheListAndOkQueriesAgainFromPageOne)
{
    TFrmStockOrgSet window;
    query(window, "华东");
    // Kept to compare with the list after the dialog is cancelled. The row inserted next also
    // matches the search, so any new query would change the list and be noticed.
    const QStringList before = shownSettings(view(window));
    // A setting made elsewhere shows only when the window queries again.
    exec("INSERT INTO STK_ORG_SET (OWNER_ORGID, ORG_ID, SHOW_QTY, LAST_OPERATE) VALUES "
         "('O1', 'O5', '0', '1')");
    ASSERT_TRUE(DriveModal<TFrmStockOrgSetAdd>([&] { action(&window, "ActAdd")->trigger(); },
                                               [](TFrmStockOrgSetAdd* dialog) {
                                                   EXPECT_EQ(dialog->windowTitle(),
                                                             "新增库存开放机构");
                                                   button(dialog, "关闭(&C)")->click();
                                               }));
    EXPECT_EQ(shownSettings(view(window)), before);

    ASSERT_TRUE(DriveModal<TFrmStockOrgSetAdd>(
        [&] { action(&window, "ActAdd")->trigger(); },
        [this](TFrmStockOrgSetAdd* dialog) {
            chooseOwner(*dialog, "O1", "华东医药股份有限公司");
            child<QLineEdit>(dialog, "edKey")->setText("宁波");
            child<QPushButton>(dialog, "BtnQuery")->click();
            tick(*dialog, "O4");
            // Answering no closes the dialog with OK, and that result is what makes the window
            // query again.
            MessageBoxRecorder answers({false}); // saved, not going on
            button(dialog, "保存(&S)")->click();
            EXPECT_EQ(answers.last().text, "保存成功，是否继续维护库存设置？");
        }));
    // Queried again with the search text: O4 (saved) and O5 (made elsewhere) are there.
    EXPECT_EQ(shownSettings(view(window)),
              QStringList({"本机构 : 华东医药股份有限公司", "1|宁波市中医院|有或无",
                           "2|杭州市第一人民医院|数值", "3|温州医科大学附属医院|有或无",
                           "4|绍兴市人民医院|有或无", "本机构 : 浙江省人民医院",
                           "5|华东医药股份有限公司|数值"}));
    // A fresh query puts the pager at the first page. The window also keeps its own search text,
    // so only settings that match 华东 are listed.
    EXPECT_EQ(child<TPageGuide>(&window, "PageGuide1")->PageNum(), 1);
}

// Once the operator chooses to go on, closing the dialog counts as cancel even though something
// was saved. The new setting is in the database, but the window shows it only after its next
// query.
TEST_F(StockOrgSet, SavingThenGoingOnThenClosingReturnsCancelAndTheWindowDoesNotQueryAgain)
{
    TFrmStockOrgSet window;
    query(window, "华东");
    const QStringList before = shownSettings(view(window));
    ASSERT_TRUE(
        DriveModal<TFrmStockOrgSetAdd>([&] { action(&window, "ActAdd")->trigger(); },
                                       [this](TFrmStockOrgSetAdd* dialog) {
                                           chooseOwner(*dialog, "O1", "华东医药股份有限公司");
                                           child<QLineEdit>(dialog, "edKey")->setText("浙江");
                                           child<QPushButton>(dialog, "BtnQuery")->click();
                                           tick(*dialog, "O2");
                                           MessageBoxRecorder answers({true}); // go on
                                           button(dialog, "保存(&S)")->click();
                                           // Going on empties the candidate list while the dialog
                                           // stays open, so the next round has to start with a
                                           // query.
                                           EXPECT_TRUE(candidates(*dialog).isEmpty());
                                           EXPECT_TRUE(dialog->isVisible());
                                           button(dialog, "关闭(&C)")->click();
                                       }));
    EXPECT_TRUE(liveSettings().contains("O1>O2:0"));
    EXPECT_EQ(shownSettings(view(window)), before);
}

TEST_F(StockOrgSet, ThePickedOwnersSettingDeletedHereIsACandidateAgain)
{
    TFrmStockOrgSet window;
    query(window, "H002"); // O1>O3 and O2>O3
    // O3 is viewer in two settings here, so the right one has to be picked; deleting O2>O3 would
    // not bring O3 back for O1.
    pick(window, "O1", "O3");
    {
        MessageBoxRecorder answers({true});
        action(&window, "ActDel")->trigger();
    }
    ASSERT_TRUE(DriveModal<TFrmStockOrgSetAdd>(
        [&] { action(&window, "ActAdd")->trigger(); },
        [this](TFrmStockOrgSetAdd* dialog) {
            chooseOwner(*dialog, "O1", "华东医药股份有限公司");
            child<QLineEdit>(dialog, "edKey")->setText("H00");
            child<QPushButton>(dialog, "BtnQuery")->click();
            // H00 fits the codes of the hospitals, while the pharmacies have codes that start with
            // Y. O7 has code H006 too, but its setting under O1 is still live, so it is left out.
            EXPECT_EQ(candidates(*dialog), QStringList({"O4", "O3", "O2", "O5"}));
            button(dialog, "关闭(&C)")->click();
        }));
}

} // namespace
