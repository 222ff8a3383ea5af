// The stock-open window and its add dialog in the operator's hands, on the demo platform,
// through input events.
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetGroupModel.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/ButtonEdit.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/GroupedGridView.h"
#include "admin/stock/FrmStockOrgSet.h"
#include "admin/stock/FrmStockOrgSetAdd.h"
#include "tests/support/OperatorFixture.h"
#include "tests/support/ScriptedServer.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace OperatorInput;
using nlohmann::json;

const QString kQuery = QStringLiteral("查询(&Q)");
const QString kDelete = QStringLiteral("删除(&D)");

// The helpers split into two kinds. settingCell, groupCell, settingAt and rowOf read the window
// opened last, through grid and settings, while stored, liveSettings and orgName run their own
// statement through text. A test can therefore compare what the window shows with what was really
// stored.
class StockTasks : public OperatorFixture {
protected:
    // Must run before any helper that touches the grid or the loaded page, because it sets the two
    // pointers they use. A second call points them at the new window. The page is filled only once
    // the test clicks the query button.
    TFrmStockOrgSet* openWindow()
    {
        auto* form = show(std::make_unique<TFrmStockOrgSet>());
        grid = child<GroupedGridView>(form, "GridOrgSetView");
        settings = child<ClientDataSet>(form, "cdsStkOrgSet");
        return form;
    }
    // The row is a record position in the loaded page, counted from 0 and ignoring the owners'
    // group rows; indexForRow finds where that record sits under its group.
    QModelIndex settingCell(int row) const { return grid->groupModel()->indexForRow(row, 1); }
    QModelIndex groupCell(int group) const { return grid->groupModel()->index(group, 0); }
    // "owner>viewer" of a row of the loaded page.
    QString settingAt(int row) const
    {
        // Owner 1000 opened to viewer 1005 gives "1000>1005". rowOf and stored take the same form,
        // so a setting can be remembered across a deletion or a new query, when its row number no
        // longer fits.
        return settings->valueAt(row, settings->fieldIndex(QStringLiteral("OWNER_ORGID")))
                   .toString()
               + QLatin1Char('>')
               + settings->valueAt(row, settings->fieldIndex(QStringLiteral("ORG_ID"))).toString();
    }
    // The row of the loaded page holding the setting; -1 when it is not listed.
    int rowOf(const QString& setting) const
    {
        for (int row = 0; row < settings->recordCount(); ++row)
            if (settingAt(row) == setting)
                return row;
        return -1;
    }
    // The stored setting's LAST_OPERATE ("" when there is none).
    QString stored(const QString& setting) const
    {
        // The text needs both ids, as settingAt builds them: "1000>1005" gives ids[0] "1000" and
        // ids[1] "1005". Without the '>' there would be no ids[1] to read.
        const QStringList ids = setting.split(QLatin1Char('>'));
        return text(QStringLiteral("SELECT LAST_OPERATE FROM STK_ORG_SET WHERE OWNER_ORGID = '%1'"
                                   " AND ORG_ID = '%2'")
                        .arg(ids[0], ids[1]));
    }
    int liveSettings() const
    {
        // Counts over every owner, not just the loaded page. A deletion keeps its row and sets
        // LAST_OPERATE to 'D', so a plain count of the table would not change.
        return text(QStringLiteral("SELECT COUNT(*) FROM STK_ORG_SET WHERE LAST_OPERATE <> 'D'"))
            .toInt();
    }
    QString orgName(const QString& id) const
    {
        return text(QStringLiteral("SELECT ORG_NAME FROM BAS_ORG WHERE ORG_ID = '%1'").arg(id));
    }
    // In the open picker: searches the name with its own box and takes the one row found.
    void pickInPicker(TFrmOrgSelect* picker, const QString& name)
    {
        // Ctrl+A selects whatever the box already holds, so the typed name replaces it instead of
        // being added to it. Return must come before findCell, since the row is looked up among
        // the results of that search.
        auto* edOrg = child<QLineEdit>(picker, "edOrg");
        edOrg->setFocus();
        pressKey(edOrg, Qt::Key_A, Qt::ControlModifier);
        typeText(edOrg, name);
        pressKey(edOrg, Qt::Key_Return);
        auto* found = child<DataGridView>(picker, "GridQueryView");
        clickCell(found, findCell(found, 1, name));
        clickButton(button(picker, QStringLiteral("选择")));
    }

    // Both pointers are borrowed from the window and are null until openWindow has run.
    GroupedGridView* grid = nullptr;
    ClientDataSet* settings = nullptr;
};

TEST_F(StockTasks, DeletingEachPositionOfAPageDeletesTheClickedSetting)
{
    // Taken once before the loop, so the check after it covers all four deletions together.
    const int live = liveSettings();
    for (int position : {0, 1, -2, -1}) {
        SCOPED_TRACE(position);
        TFrmStockOrgSet* form = openWindow();
        clickButton(button(form, kQuery));
        // At least five rows keep the four positions apart: with exactly five they are rows 0, 1,
        // 3 and 4.
        ASSERT_GT(settings->recordCount(), 4);
        const int count = settings->recordCount();
        // A negative position counts back from the end: with 20 records, -2 is row 18 and -1 is
        // row 19.
        const int row = position >= 0 ? position : count + position;
        // Read before the deletion, because afterwards the same row number belongs to another
        // setting or to none.
        const QString setting = settingAt(row);
        clickCell(grid, settingCell(row));
        // recNo counts from 1 and row from 0, so clicking row 0 must put the cursor on record 1.
        ASSERT_EQ(settings->recNo(), row + 1);
        // The answer is queued ahead of the click because the confirmation comes up while the
        // click is still being handled.
        boxes->answerNext(true);
        clickButton(button(form, kDelete));
        EXPECT_EQ(stored(setting), QStringLiteral("D"));
        EXPECT_EQ(settings->recordCount(), count - 1);
        // The highlight and the dataset cursor must land on the same record again, whichever one
        // that is. If they drifted apart, the next deletion could hit a setting other than the
        // highlighted one.
        EXPECT_EQ(grid->groupModel()->rowForIndex(grid->currentIndex()), settings->recNo() - 1);
        form->close();
    }
    EXPECT_EQ(liveSettings(), live - 4);
}

TEST_F(StockTasks, AHighlightedOwnerRowDeletesNothingAndTheNextSettingIsDeleted)
{
    TFrmStockOrgSet* form = openWindow();
    clickButton(button(form, kQuery));
    // A second group is needed for groupCell(1) to exist.
    ASSERT_GT(grid->groupModel()->groupCount(), 1);
    const int live = liveSettings();
    const QString before = settingAt(1); // under the first owner
    clickCell(grid, settingCell(1));
    QPushButton* del = button(form, kDelete);
    EXPECT_TRUE(del->isEnabled());

    // The second owner's group row: highlighted, the cursor stays, nothing to delete.
    clickCell(grid, groupCell(1));
    // The cursor is still on record 2, the setting clicked before, so the cursor alone cannot tell
    // whether there is something to delete. The button has to follow the highlighted row.
    EXPECT_EQ(grid->currentIndex(), groupCell(1));
    EXPECT_EQ(settings->recNo(), 2);
    EXPECT_FALSE(del->isEnabled());
    QTest::mouseClick(del, Qt::LeftButton); // clicked all the same
    EXPECT_EQ(OnlyBox(*boxes), QString());
    EXPECT_EQ(liveSettings(), live);

    // Down from the group row highlights its first setting, which is the one deleted.
    pressKey(form, Qt::Key_Down);
    const int row = grid->groupModel()->rowForIndex(grid->currentIndex());
    // Stops here unless a setting row is highlighted, since settingAt needs a valid record
    // position.
    ASSERT_GE(row, 0);
    const QString highlighted = settingAt(row);
    EXPECT_TRUE(del->isEnabled());
    boxes->answerNext(true);
    clickButton(del);
    EXPECT_EQ(stored(highlighted), QStringLiteral("D"));
    // This is the setting the cursor was left on while the group row was highlighted; it must not
    // be the one deleted.
    EXPECT_EQ(stored(before), QStringLiteral("1"));
    EXPECT_EQ(liveSettings(), live - 1);
}

TEST_F(StockTasks, ADeletionAnsweredWithAnyOtherCodeChangesNothing)
{
    TFrmStockOrgSet* form = openWindow();
    clickButton(button(form, kQuery));
    const int count = settings->recordCount();
    const QString setting = settingAt(2);
    clickCell(grid, settingCell(2));
    // The server is switched only after the page has been loaded, so the scripted replies serve
    // the deletions alone.
    ScriptedServer scripted;
    useServer(scripted.address());
    for (const char* code : {"0", "-1", "-2", "7", ""}) {
        SCOPED_TRACE(code);
        // The reply is built as {"results": [[["RESULT_CODE", "7"]]]}, one name and value pair
        // inside two lists. One reply is queued for each round's single post.
        scripted.enqueueJson(
            "VelmoraServlet",
            {{"results", json::array({json::array({json::array({"RESULT_CODE", code})})})}});
        // Clearing the boxes makes the count belong to this round: the question and then the
        // failure message give two.
        boxes->clear();
        boxes->answerNext(true);
        clickButton(button(form, kDelete));
        ASSERT_EQ(boxes->count(), 2);
        EXPECT_EQ(boxes->last().text, QStringLiteral("删除失败！"));
        EXPECT_EQ(settings->recordCount(), count);
        // The cursor must stay on the same setting, so that the next round tries to delete that
        // one again without a new click.
        EXPECT_EQ(settingAt(settings->recNo() - 1), setting);
        EXPECT_TRUE(button(form, kDelete)->isEnabled());
    }
    EXPECT_EQ(scripted.requestCount(), 5); // one post each, no query
    EXPECT_EQ(stored(setting), QStringLiteral("1"));
}

TEST_F(StockTasks, OpeningAnOwnersStockToTwoCandidatesStoresThemAsQuantities)
{
    const QString owner = QStringLiteral("1000");
    const QString name = orgName(owner);
    TFrmStockOrgSet* form = openWindow();
    const int live = liveSettings();
    QStringList chosen;
    // The first callable opens the dialog and the second works in it while it is up. The picker is
    // driven the same way from inside, so the two modal dialogs are nested.
    ASSERT_TRUE(DriveModal<TFrmStockOrgSetAdd>(
        [&] { clickButton(button(form, QStringLiteral("新增(&A)"))); },
        [&](TFrmStockOrgSetAdd* dialog) {
            // The name typed into the owner box, Enter: the picker comes up searching it.
            QLineEdit* ownerText = child<ButtonEdit>(dialog, "edOwnerOrg")->lineEdit();
            typeText(ownerText, name);
            EXPECT_TRUE(DriveModal<TFrmOrgSelect>(
                [&] { pressKey(ownerText, Qt::Key_Return); },
                [&](TFrmOrgSelect* picker) {
                    auto* found = child<DataGridView>(picker, "GridQueryView");
                    clickCell(found, findCell(found, 1, name));
                    clickButton(button(picker, QStringLiteral("选择")));
                }));
            clickButton(child<QRadioButton>(dialog, "cbType2"));
            clickButton(button(dialog, kQuery));
            auto* candidates = child<DataGridView>(dialog, "GridOrgView");
            auto* rows = child<ClientDataSet>(dialog, "cdsStkOrg");
            // ASSERT inside this callable leaves only the callable, not the test. The size check
            // on chosen after the dialog is what ends the test in that case.
            ASSERT_GT(rows->recordCount(), 3);
            const int id = rows->fieldIndex(QStringLiteral("ORG_ID"));
            // Row 1 is left unticked between two ticked rows, so a save that took a whole range
            // would show up as three new settings instead of two.
            for (int row : {0, 2}) {
                clickCheckBox(candidates, cellAt(candidates, row, 0));
                chosen << rows->valueAt(row, id).toString();
            }
            boxes->answerNext(false); // not going on: the dialog ends with OK
            clickButton(button(dialog, QStringLiteral("保存(&S)")));
        }));
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(boxes->last().text, QStringLiteral("保存成功，是否继续维护库存设置？"));
    for (const QString& viewer : chosen) {
        SCOPED_TRACE(viewer.toStdString());
        // The three columns are joined into one text, so "1/1/" followed by the organisation name
        // checks SHOW_QTY, LAST_OPERATE and LAST_USER at once.
        EXPECT_EQ(
            text(QStringLiteral("SELECT SHOW_QTY || '/' || LAST_OPERATE || '/' || LAST_USER"
                                " FROM STK_ORG_SET WHERE OWNER_ORGID = '%1' AND ORG_ID = '%2'")
                     .arg(owner, viewer)),
            QStringLiteral("1/1/") + RunParam.OrgName); // the operator's organisation
        EXPECT_GE(rowOf(owner + QLatin1Char('>') + viewer), 0); // queried again
    }
    EXPECT_EQ(liveSettings(), live + 2);
}

TEST_F(StockTasks, ANewOwnerEmptiesTheListSoTheFirstOwnersCandidatesAreNotSavedForIt)
{
    const QString first = QStringLiteral("1000");
    const QString second = QStringLiteral("1005");
    const QString secondName = orgName(second);
    const QString secondsSettings =
        QStringLiteral("SELECT COUNT(*) FROM STK_ORG_SET WHERE OWNER_ORGID = '%1'").arg(second);
    // Kept as text and compared as text at the end; the count covers the second owner's rows
    // whatever their LAST_OPERATE.
    const QString before = text(secondsSettings);
    TFrmStockOrgSet* form = openWindow();
    ASSERT_TRUE(DriveModal<TFrmStockOrgSetAdd>(
        [&] { clickButton(button(form, QStringLiteral("新增(&A)"))); },
        [&](TFrmStockOrgSetAdd* dialog) {
            auto* ownerBox = child<ButtonEdit>(dialog, "edOwnerOrg");
            EXPECT_TRUE(DriveModal<TFrmOrgSelect>(
                [&] { clickButton(ownerBox->button(0)); },
                [&](TFrmOrgSelect* picker) { pickInPicker(picker, orgName(first)); }));
            clickButton(button(dialog, kQuery));
            auto* candidates = child<DataGridView>(dialog, "GridOrgView");
            // The first owner must have candidates, or the empty list after the change of owner
            // would prove nothing.
            ASSERT_GT(candidates->model()->rowCount(), 0);

            EXPECT_TRUE(DriveModal<TFrmOrgSelect>(
                [&] { clickButton(ownerBox->button(0)); },
                [&](TFrmOrgSelect* picker) { pickInPicker(picker, secondName); }));
            EXPECT_EQ(ownerBox->text(), secondName);
            EXPECT_EQ(candidates->model()->rowCount(), 0);
            // What the operator would do with a list still on screen: tick and save it.
            if (candidates->model()->rowCount() > 0) {
                clickCheckBox(candidates, cellAt(candidates, 0, 0));
                boxes->answerNext(false);
            }
            boxes->clear();
            clickButton(button(dialog, QStringLiteral("保存(&S)")));
            // The save may or may not have ended the dialog. If it is still up it is closed here,
            // so that the modal call can return.
            if (dialog->isVisible())
                clickButton(button(dialog, QStringLiteral("关闭(&C)")));
        }));
    EXPECT_EQ(text(secondsSettings), before);
}

} // namespace
