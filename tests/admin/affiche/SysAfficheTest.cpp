/*
 * Drives the announcement window through its own editors and actions, then compares what the data
 * set, the pager, the message boxes and the database tables say. A test calls open() first, fills
 * the list with query() or queryAll(), and moves to a row with locate(), because the record
 * actions follow the current row. The expected ids rest on the fixture's five rows, of which U001
 * can see A1, A2 and A3. Tests that will be asked a question put a MessageBoxRecorder with
 * scripted answers in place before they trigger the action.
 */
#include "AfficheFixture.h"

#include "admin/affiche/FrmSysAffiche.h"
#include "admin/affiche/FrmSysAfficheEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/UpdateLog.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using json = nlohmann::json;

// The widget pointers are null until open() has looked them up, and they belong to the window, so
// no helper may be used before open() or after the window is gone.
class SysAfficheTest : public AfficheFixture {
protected:
    void TearDown() override
    {
        // The window is destroyed while everything the base fixture set up still exists; the base
        // teardown follows.
        window.reset();
        AfficheFixture::TearDown();
    }

    // Only shows the window and looks up its widgets. No query runs, so cdsMaster stays inactive
    // until a test asks for one.
    void open()
    {
        window = std::make_unique<TFrmSysAffiche>();
        // The unique_ptr owns the window. With delete-on-close left on, closing it would free it
        // once and reset() would free it again.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        cdsMaster = child<ClientDataSet>(window.get(), "cdsMaster");
        edTitle = child<QLineEdit>(window.get(), "edTitle");
        edStart = child<DateEdit>(window.get(), "edStart");
        edEnd = child<DateEdit>(window.get(), "edEnd");
        edFlag = child<ImageComboBox>(window.get(), "edFlag");
        grid = child<DataGridView>(window.get(), "gridMasterView");
        pager = child<TPageGuide>(window.get(), "PageGuide1");
    }
    // Leaves the filter editors as they are, so straight after open() it covers the default range
    // of fifteen days.
    void query() { action(window.get(), "ActionQuery")->trigger(); }
    // A query over every creation date.
    void queryAll()
    {
        // The editors stay empty afterwards, so a later plain query() in the same test also runs
        // without date limits unless the test sets them again.
        edStart->clearDate();
        edEnd->clearDate();
        query();
    }
    // The ids come in data set order, so comparing them checks the sorting as well as the
    // selection.
    QStringList ids() const { return column(cdsMaster, QStringLiteral("ID")); }
    bool enabled(const char* name) const { return action(window.get(), name)->isEnabled(); }
    // Edit, delete, publish and log, in that order.
    QList<bool> recordActions() const
    {
        return {enabled("ActionModify"), enabled("ActionDelete"), enabled("ActionCheck"),
                enabled("ActionLog")};
    }
    // Moves the current row as a side effect. Tests assert the result, since a failed search would
    // leave the next action working on some other row.
    bool locate(const char* id) const
    {
        return cdsMaster->locate(QStringLiteral("ID"), {QString::fromLatin1(id)});
    }

    std::unique_ptr<TFrmSysAffiche> window;
    ClientDataSet* cdsMaster = nullptr;
    QLineEdit* edTitle = nullptr;
    DateEdit* edStart = nullptr;
    DateEdit* edEnd = nullptr;
    ImageComboBox* edFlag = nullptr;
    DataGridView* grid = nullptr;
    TPageGuide* pager = nullptr;
};

TEST_F(SysAfficheTest, OpensEmptyOnTheLastFifteenDaysAndClearingBothDatesDropsTheCondition)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("公告管理"));
    // An inactive data set means that nothing has been loaded, which differs from a query that
    // found nothing.
    EXPECT_FALSE(cdsMaster->active());
    EXPECT_EQ(edStart->Date(), QDate::currentDate().addDays(-15));
    EXPECT_EQ(edEnd->Date(), QDate::currentDate());
    EXPECT_EQ(edFlag->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(recordActions(), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(enabled("ActionNew"));

    // Newest first; A3 is older than fifteen days, A4 and A5 are not in the user's groups.
    query();
    EXPECT_EQ(ids(), (QStringList{"A1", "A2"}));
    EXPECT_EQ(pager->RecordCount(), 2);
    EXPECT_EQ(column(cdsMaster, QStringLiteral("UNION_NAME")),
              (QStringList{"华东医药集团", "华东医药集团"}));

    queryAll();
    EXPECT_EQ(ids(), (QStringList{"A1", "A2", "A3"}));
    const QString sql = TFrmSysAffiche::AfficheSql(QStringLiteral("U001"), {}, {}, {},
                                                   QStringLiteral("全部"), QStringLiteral("-1"));
    // Looking at the statement itself shows that empty dates leave the condition out, which a
    // matching row list alone could not prove.
    EXPECT_FALSE(sql.contains(QStringLiteral("CREATE_DATE >"), Qt::CaseInsensitive))
        << sql.toStdString();
    EXPECT_FALSE(sql.contains(QStringLiteral("to_date"), Qt::CaseInsensitive));

    // Only one date bounds the list on that side.
    edStart->setDateValue(QDate::currentDate().addDays(-3));
    query();
    EXPECT_EQ(ids(), (QStringList{"A1"}));
}

TEST_F(SysAfficheTest, AudienceAndTitleFilters)
{
    struct Case {
        const char* audience;
        const char* title;
        QStringList expected;
    };
    // The padded title still finds A3, so blanks around the search text must not count. The title
    // with an apostrophe must reach the database as plain text and simply match nothing.
    const QList<Case> cases{{"全部", "", {"A1", "A2", "A3"}},
                            {"公开", "", {"A1"}},
                            {"买方", "", {"A2"}},
                            {"卖方", "", {"A3"}},
                            {"全部", " 通知 ", {"A3"}},
                            {"全部", "o'clock", {}}};
    open();
    for (const Case& c : cases) {
        // Both filters are set on every pass, so no case inherits a value from the one before it.
        edFlag->setCurrentText(QString::fromUtf8(c.audience));
        edTitle->setText(QString::fromUtf8(c.title));
        queryAll();
        EXPECT_EQ(ids(), c.expected) << c.audience << " " << c.title;
    }
    // "全部" writes no audience condition at all.
    const QString sql = TFrmSysAffiche::AfficheSql(QStringLiteral("U001"), {}, {}, {},
                                                   QStringLiteral(" 全部 "), QStringLiteral("0"));
    // The audience was passed with blanks around it and must still be recognised as the choice
    // that filters nothing.
    EXPECT_FALSE(sql.contains(QStringLiteral("_FLAG")));
    // Covers all the cases above. The empty list expected for the apostrophe could also come from
    // a failed statement, and the missing message box rules that out.
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(SysAfficheTest, StartAfterEndIsRefusedBeforeAnyQuery)
{
    open();
    // Today against yesterday is the smallest reversed range, one day apart.
    edStart->setDateValue(QDate::currentDate());
    edEnd->setDateValue(QDate::currentDate().addDays(-1));
    query();
    // OnlyBox gives the single recorded box as kind, text and title joined by bars.
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|开始时间不能大于结束时间|提示"));
    // Still inactive, so the check stopped the query before any data was loaded.
    EXPECT_FALSE(cdsMaster->active());
    EXPECT_TRUE(action(window.get(), "ActionQuery")->isEnabled());

    // Enter in a date editor queries like the button.
    boxes->clear();
    edStart->setDateValue(QDate::currentDate().addDays(-15));
    edEnd->setDateValue(QDate::currentDate());
    edEnd->setFocus();
    // The range is valid again, so the key press must load the same two rows as the default query
    // does.
    QTest::keyClick(edEnd, Qt::Key_Return);
    EXPECT_EQ(ids(), (QStringList{"A1", "A2"}));
}

TEST_F(SysAfficheTest, OperatorInNoGroupSeesAnEmptyListAndEnterOpensTheNewDialog)
{
    // U009 belongs to no group, so even a query without date limits has nothing to show.
    RunParam.UserId = QStringLiteral("U009");
    open();
    queryAll();
    // Active but without rows: the query did run, and its empty result is not treated as an error.
    EXPECT_TRUE(cdsMaster->active());
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(pager->RecordCount(), 0);
    EXPECT_EQ(recordActions(), (QList<bool>{false, false, false, false}));

    // The first function opens the modal dialog and the second works on it while it is open, so
    // the second has to end by closing it. With no row to edit, Enter on the grid must open the
    // dialog in insert mode.
    EXPECT_TRUE(DriveModal<TFrmSysAfficheEdit>(
        [&] {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        },
        [](TFrmSysAfficheEdit* dialog) {
            EXPECT_EQ(dialog->Mode, RecordMode::Insert);
            dialog->reject();
        }));
}

TEST_F(SysAfficheTest, DeletingTheLastRowDisablesTheRecordActionsAndLowersTheTotal)
{
    open();
    // The title narrows the list to A1 alone, so deleting it leaves no current row for the record
    // actions.
    edTitle->setText(QStringLiteral("春节"));
    query();
    ASSERT_EQ(ids(), (QStringList{"A1"}));
    // All four are on because A1 is not published yet; for a published row the third would be off.
    EXPECT_EQ(recordActions(), (QList<bool>{true, true, true, true}));

    MessageBoxRecorder answers({true});
    action(window.get(), "ActionDelete")->trigger();
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.last().text, QStringLiteral("是否真的要删除此公告？"));
    EXPECT_EQ(answers.last().title, QStringLiteral("提示"));
    // The question opens with yes as its default button.
    EXPECT_FALSE(answers.last().defaultNo);
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(pager->RecordCount(), 0);
    EXPECT_EQ(recordActions(), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(enabled("ActionNew"));
    // The list could drop the row by itself, so the table is read to make sure that the server
    // deleted it too.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SYS_AFFICHE WHERE ID = 'A1'")).toInt(),
              0);
    // The deletion also leaves an entry in the change log under the operator's name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT USER_NAME FROM SYS_UPDATE_LOG WHERE KEY_ID1 = 'A1'"
                                    " AND OPTION_TYPE = '6'"))
                  .toString(),
              QStringLiteral("张三"));
}

TEST_F(SysAfficheTest, DeleteAnsweredNoOrRefusedKeepsTheRow)
{
    open();
    queryAll();
    ASSERT_TRUE(locate("A2"));
    {
        // The inner block ends this recorder before the next one takes over with a different
        // answer.
        MessageBoxRecorder answers({false});
        action(window.get(), "ActionDelete")->trigger();
    }
    EXPECT_EQ(ids(), (QStringList{"A1", "A2", "A3"}));

    // Someone else removed it meanwhile: the server answers "0".
    exec(QStringLiteral("DELETE FROM SYS_AFFICHE WHERE ID = 'A2'"));
    // The yes answers the question; the box checked below is the warning that follows it.
    MessageBoxRecorder answers({true});
    action(window.get(), "ActionDelete")->trigger();
    EXPECT_EQ(answers.last().text, QStringLiteral("数据删除失败！"));
    EXPECT_EQ(MessageKindName(answers.last().kind), std::string("warning"));
    EXPECT_EQ(answers.last().title, QStringLiteral("警告"));
    // A refused delete neither removes the row nor reloads the list. A2 stays visible although the
    // table no longer has it, and the total stays at 3.
    EXPECT_EQ(ids(), (QStringList{"A1", "A2", "A3"}));
    EXPECT_EQ(pager->RecordCount(), 3);
    EXPECT_TRUE(enabled("ActionDelete"));
}

TEST_F(SysAfficheTest, PublishingIsOfferedOnlyForUnpublishedRows)
{
    open();
    queryAll();
    ASSERT_TRUE(locate("A2"));
    // A2 is already published, so the action must switch off as soon as the row becomes current.
    EXPECT_FALSE(enabled("ActionCheck"));
    ASSERT_TRUE(locate("A1"));
    EXPECT_TRUE(enabled("ActionCheck"));

    MessageBoxRecorder answers({true});
    action(window.get(), "ActionCheck")->trigger();
    EXPECT_EQ(answers.last().text, QStringLiteral("是否真的要发布此公告？"));
    // No query runs after publishing, so these values must have been written into the current row
    // by the action itself.
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("ENABLE_FLAG")), QStringLiteral("1"));
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("CHECK_USER")), QStringLiteral("张三"));
    // Only the day is compared, because the time of publishing is not known to the test.
    EXPECT_EQ(cdsMaster->value(QStringLiteral("CHECK_DATE")).toDateTime().date(),
              QDate::currentDate());
    // The action switches itself off once the row is published, while editing remains possible.
    EXPECT_FALSE(enabled("ActionCheck"));
    EXPECT_TRUE(enabled("ActionModify"));
    EXPECT_EQ(storedRows(QStringLiteral(
                  "SELECT ENABLE_FLAG, CHECK_USER FROM SYS_AFFICHE WHERE ID = 'A1'")),
              (QStringList{"1/张三"}));
}

TEST_F(SysAfficheTest, FailedPublishShowsItsMessageAndOtherCodesChangeNothing)
{
    open();
    queryAll();
    ASSERT_TRUE(locate("A1"));
    // The rows were loaded from the fixture's server. From here on requests go to a scripted one,
    // which answers the two publish calls in the order queued: first "0", then "-1".
    ScriptedServer scripted;
    useServer(scripted.address());
    // The reply has to be [[["RESULT_CODE","0"]]]. Without the explicit array calls, the JSON
    // library would turn a list of string pairs into an object.
    scripted.enqueueJson(
        "VelmoraServlet",
        {{"results", json::array({json::array({json::array({"RESULT_CODE", "0"})})})}});
    scripted.enqueueJson(
        "VelmoraServlet",
        {{"results", json::array({json::array({json::array({"RESULT_CODE", "-1"})})})}});
    // Two answers for two questions. The first attempt shows its question and the failure message,
    // making 2 boxes; the second adds only its question, making 3.
    MessageBoxRecorder answers({true, true});
    action(window.get(), "ActionCheck")->trigger();
    EXPECT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.last().text, QStringLiteral("发布公告失败！"));
    EXPECT_EQ(MessageKindName(answers.last().kind), std::string("info"));
    action(window.get(), "ActionCheck")->trigger();
    EXPECT_EQ(answers.count(), 3); // only the question
    // Neither code counts as success, so the row keeps its flag and can be published again.
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("ENABLE_FLAG")), QStringLiteral("0"));
    EXPECT_TRUE(enabled("ActionCheck"));

    const json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["className"], "com.notic.NoticManager");
    EXPECT_EQ(sent["methodName"], "confirmNotic");
    // This is the second attempt's request. Arrays compare element by element, so an extra,
    // missing or reordered pair fails the test.
    EXPECT_EQ(sent["params"][0],
              json::parse(R"([["ID","A1"],["ENABLE_FLAG","1"],["CHECK_USER","张三"],)"
                          R"(["LAST_USER","张三"],["LAST_USER_ID","U001"]])"));
}

TEST_F(SysAfficheTest, ThreeSavesInOneDialogRaiseTheTotalByThreeWithoutAReload)
{
    open();
    query();
    ASSERT_EQ(pager->RecordCount(), 2);
    EXPECT_TRUE(DriveModal<TFrmSysAfficheEdit>(
        [&] { action(window.get(), "ActionNew")->trigger(); },
        [&](TFrmSysAfficheEdit* dialog) {
            ImageComboBox* groups = dialog->Record->comboBox(QStringLiteral("edUnion"));
            // Each pass fills in every field again, so it does not depend on what a save leaves in
            // the form. The third uses another group to show that the new row takes its own
            // group's name.
            for (int n = 1; n <= 3; ++n) {
                RecordForm& r = *dialog->Record;
                r.setText(QStringLiteral("edStart"), QDate::currentDate().toString(Qt::ISODate));
                r.setText(QStringLiteral("edTitle"), QStringLiteral("第%1号通知").arg(n));
                r.setText(QStringLiteral("edAff"), QStringLiteral("内容"));
                // The group list is read late, so the popup is opened and closed before a group is
                // chosen.
                groups->showPopup();
                groups->hidePopup();
                r.setText(QStringLiteral("edUnion"),
                          n == 3 ? QStringLiteral("G2") : QStringLiteral("G1"));
                child<QPushButton>(dialog, "BtnSave")->click();
                EXPECT_EQ(dialog->InsertCount, n);
                // A new announcement keeps the dialog open for the next one, unlike an edit, which
                // closes it on saving.
                EXPECT_TRUE(dialog->isVisible());
            }
            // Cancelling does not undo the saves: the opener still has to add all three to its
            // list.
            dialog->reject();
        }));
    EXPECT_EQ(boxes->count(), 0);
    // 2 rows from the first query plus 3 saved ones.
    EXPECT_EQ(pager->RecordCount(), 5);
    ASSERT_EQ(cdsMaster->recordCount(), 5);
    // The table counts all groups: 5 seeded rows plus 3 new ones make 8.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SYS_AFFICHE")).toInt(), 8);

    // The last one is current and can be published at once.
    const QString newId = cdsMaster->asString(QStringLiteral("ID"));
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("AFFICHE_TITLE")), QStringLiteral("第3号通知"));
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("UNION_NAME")), QStringLiteral("华北医药集团"));
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("CREATE_USER")), QStringLiteral("张三"));
    EXPECT_TRUE(enabled("ActionCheck"));
    MessageBoxRecorder answers({true});
    action(window.get(), "ActionCheck")->trigger();
    // Publishing through the appended row changes the stored one, so the list must have received
    // the same id that the server stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ENABLE_FLAG FROM SYS_AFFICHE WHERE ID = '") + newId
                     + QStringLiteral("'"))
                  .toString(),
              QStringLiteral("1"));
}

TEST_F(SysAfficheTest, EditFillsTheDialogAndUpdatesTheRowItCameFrom)
{
    open();
    queryAll();
    ASSERT_TRUE(locate("A1"));
    EXPECT_TRUE(DriveModal<TFrmSysAfficheEdit>(
        [&] { action(window.get(), "ActionModify")->trigger(); },
        [&](TFrmSysAfficheEdit* dialog) {
            RecordForm& r = *dialog->Record;
            EXPECT_EQ(dialog->AfficheId, QStringLiteral("A1"));
            EXPECT_EQ(r.text(QStringLiteral("edTitle")), QStringLiteral("春节期间配送安排"));
            EXPECT_EQ(r.text(QStringLiteral("edStart")),
                      QDate::currentDate().addDays(-2).toString(Qt::ISODate));
            EXPECT_EQ(r.text(QStringLiteral("edPublic")), QStringLiteral("1"));
            EXPECT_EQ(r.text(QStringLiteral("edBuyer")), QStringLiteral("0"));
            // The opener's group is shown before the list is read.
            EXPECT_EQ(dialog->UnionName(), QStringLiteral("华东医药集团"));
            // The blanks around the title must be gone both in the list and in the table.
            r.setText(QStringLiteral("edTitle"), QStringLiteral("  春节期间配送调整  "));
            r.clear(QStringLiteral("edEnd"));
            r.setText(QStringLiteral("edBuyer"), QStringLiteral("1"));
            child<QPushButton>(dialog, "BtnSave")->click();
            // A successful edit closes the dialog itself, so this function needs no reject().
            EXPECT_FALSE(dialog->isVisible());
        }));
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(cdsMaster->recordCount(), 3);
    // The edited row stays current and is changed in place; the count of 3 shows that nothing was
    // appended.
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("ID")), QStringLiteral("A1"));
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("AFFICHE_TITLE")),
              QStringLiteral("春节期间配送调整"));
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("BUYER_FLAG")), QStringLiteral("1"));
    EXPECT_EQ(cdsMaster->asString(QStringLiteral("UNION_NAME")), QStringLiteral("华东医药集团"));
    // The emptied end date stays on the row until the next load; the server has none.
    EXPECT_FALSE(cdsMaster->isNull(QStringLiteral("END_DATE")));
    // NVL turns the missing end date into a dash so that it can be seen in the joined text. The
    // group is still G1 although its list was never opened.
    EXPECT_EQ(storedRows(QStringLiteral("SELECT AFFICHE_TITLE, NVL(END_DATE, '-'), BUYER_FLAG, "
                                        "UNION_ID FROM SYS_AFFICHE WHERE ID = 'A1'")),
              (QStringList{"春节期间配送调整/-/1/G1"}));
}

TEST_F(SysAfficheTest, ChangeLogOfTheCurrentAnnouncement)
{
    // Entry 93 belongs to A1 and must not turn up in the log of A2.
    exec(QStringLiteral(
        "INSERT INTO SYS_UPDATE_LOG (LOG_ID, TABLE_NAME, KEY_ID1, USER_NAME, OPTION_TYPE,"
        " OPTION_DATE) VALUES (91, 'SYS_AFFICHE', 'A2', '张三', '1', '2026-01-01 08:00:00'),"
        " (92, 'SYS_AFFICHE', 'A2', '张三', '2', '2026-01-02 08:00:00'),"
        " (93, 'SYS_AFFICHE', 'A1', '张三', '1', '2026-01-01 09:00:00');"
        // The group it moved to is no longer on the platform.
        " INSERT INTO SYS_UPDATE_LOG_FIELD (LOG_ID, FIELD_NO, FIELD_NAME, OLD_VALUE, NEW_VALUE)"
        " VALUES (92, 1, 'UNION_ID', 'G1', 'G9'), (92, 2, 'AFFICHE_CONTENT', '旧', '新'),"
        " (92, 3, 'ENABLE_FLAG', '1', '0')"));
    open();
    queryAll();
    ASSERT_TRUE(locate("A2"));
    EXPECT_TRUE(DriveModal<TFrmUpdateLog>(
        [&] { action(window.get(), "ActionLog")->trigger(); },
        [&](TFrmUpdateLog* log) {
            EXPECT_EQ(log->TableName, QStringLiteral("SYS_AFFICHE"));
            EXPECT_EQ(log->KeyId1, QStringLiteral("A2"));
            auto* rows = child<ClientDataSet>(log, "Cds_log");
            // Newest first: entry 92 of type 2 comes before entry 91 of type 1.
            EXPECT_EQ(column(rows, QStringLiteral("OPTION_TYPE")), (QStringList{"2", "1"}));
            child<QToolButton>(log, "BtnFields")->click();
            // Reads the grid's model rather than the data set, because the test is about the text
            // the operator sees.
            const QAbstractItemModel* fields = child<DataGridView>(log, "GridFieldView")->model();
            QStringList shown;
            for (int row = 0; row < fields->rowCount(); ++row)
                shown << QStringList{fields->index(row, 0).data().toString(),
                                     fields->index(row, 1).data().toString(),
                                     fields->index(row, 2).data().toString()}
                             .join(QLatin1Char('|'));
            // Field names and flags appear as words. G1 becomes its group's name, while G9, which
            // has none to look up, is shown as the bare code.
            EXPECT_EQ(shown, (QStringList{"接收公告集团|华东医药集团|G9", "公告内容|旧|新",
                                          "状态|已发布|未发布"}));
            log->reject();
        }));
}

TEST_F(SysAfficheTest, DeletingTheOnlyRowOfTheLastPageGoesBackAPage)
{
    open();
    // Set before the query so that the three rows split into two pages, with A3 alone on the
    // second.
    pager->SetPageSize(2);
    queryAll();
    ASSERT_EQ(ids(), (QStringList{"A1", "A2"}));
    pager->nextButton()->click();
    ASSERT_EQ(ids(), (QStringList{"A3"}));

    MessageBoxRecorder answers({true});
    action(window.get(), "ActionDelete")->trigger();
    EXPECT_EQ(pager->RecordCount(), 2);
    // Two rows fill just one page, so page 2 no longer exists and the window must load page 1
    // again.
    EXPECT_EQ(pager->PageNum(), 1);
    EXPECT_EQ(ids(), (QStringList{"A1", "A2"}));
    // A1 is current after the reload and unpublished, so every record action is available.
    EXPECT_EQ(recordActions(), (QList<bool>{true, true, true, true}));
}

TEST_F(SysAfficheTest, ServerDownDuringAQueryReachesTheErrorDisplayAndQueryingStaysPossible)
{
    open();
    queryAll();
    ASSERT_EQ(ids().size(), 3);
    // Takes the server away while the window is still open, so the next request has nothing to
    // answer it.
    server.reset();
    query();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(MessageKindName(boxes->last().kind), std::string("error"));
    // A failed query must not leave the action disabled, or the operator could not try again.
    EXPECT_TRUE(action(window.get(), "ActionQuery")->isEnabled());
    EXPECT_TRUE(enabled("ActionNew"));
}

} // namespace
