// The announcement window in the operator's hands, on the demo platform, through input events.
#include "admin/affiche/FrmSysAffiche.h"
#include "admin/affiche/FrmSysAfficheEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/UpdateLog.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "tests/support/OperatorFixture.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <ostream>

namespace {

using namespace OperatorInput;

// Grid columns of the list.
constexpr int kStateColumn = 0;
constexpr int kTitleColumn = 3;
constexpr int kCheckUserColumn = 9;
constexpr int kCheckDateColumn = 10;

// Drives the window through its buttons and grid and checks the outcome twice: in the database by
// SQL, and in what the list and pager show. The three pointers are null until openWindow() runs,
// and each further call moves them to the new window, so shown() and firstPublishedRow() speak of
// the window opened last.
class AfficheTasks : public OperatorFixture {
protected:
    TFrmSysAffiche* openWindow()
    {
        // The fixture takes the window over from the unique_ptr; form, like the parts looked up
        // below, is a borrowed pointer.
        auto* form = show(std::make_unique<TFrmSysAffiche>());
        grid = child<DataGridView>(form, "gridMasterView");
        cdsMaster = child<ClientDataSet>(form, "cdsMaster");
        pager = child<TPageGuide>(form, "PageGuide1");
        return form;
    }
    void query(TFrmSysAffiche* form) { clickButton(button(form, QStringLiteral("查询"))); }
    // The cell's display text, so states come back in words such as 已发布 and not as the stored
    // flag. A cell without a value reads as an empty string.
    QString shown(int row, int column) const
    {
        return grid->model()->index(row, column).data().toString();
    }
    // The first row the list shows as published; -1 when none.
    int firstPublishedRow() const
    {
        // Looks only at the rows the grid holds now, so a published announcement on a later page
        // is not found.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (shown(row, kStateColumn) == QStringLiteral("已发布"))
                return row;
        }
        return -1;
    }
    // A group of the administrator's: the first by id.
    QString groupName(int n) const
    {
        // n is an offset from 0: groupName(0) is the first group by id, groupName(1) the second.
        // Memberships marked 'D' are left out, and the ordering makes repeated calls agree.
        return text(QStringLiteral("SELECT U.UNION_NAME FROM UNI_USER_UNION A, UNI_UNION U"
                                   " WHERE A.UNION_ID = U.UNION_ID AND A.USER_ID = '%1'"
                                   " AND A.LAST_OPERATE <> 'D' ORDER BY U.UNION_ID LIMIT 1"
                                   " OFFSET %2")
                        .arg(RunParam.UserId)
                        .arg(n));
    }
    // What the database holds for the announcement of that title, fields joined by "/".
    QString stored(const QString& title, const QString& fields) const
    {
        // fields goes into the statement as SQL, so a caller can pass a concatenation or COUNT(*)
        // as well as a column name. Both arguments are filled in by one arg() call, so a percent
        // sign inside them is not taken for a place marker.
        return text(QStringLiteral("SELECT %1 FROM SYS_AFFICHE WHERE AFFICHE_TITLE = '%2'")
                        .arg(fields, title));
    }
    // The same by key, for announcements from the demo data, whose titles the test neither chooses
    // nor knows to be unique.
    QString storedById(const QString& id, const QString& fields) const
    {
        return text(QStringLiteral("SELECT %1 FROM SYS_AFFICHE WHERE ID = '%2'").arg(fields, id));
    }

    DataGridView* grid = nullptr;
    ClientDataSet* cdsMaster = nullptr;
    TPageGuide* pager = nullptr;
};

// The dialog's part of that name and type; a test failure when there is none.
template <class T> T* part(const QWidget* dialog, const char* name)
{
    T* found = dialog->findChild<T*>(QLatin1String(name));
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A null is still
    // returned after the failure is recorded, so the log names the missing part before the caller
    // uses the pointer.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Empties a date editor as the operator does (select all, Delete) and types the date.
void enterDate(DateEdit* edit, const QDate& date)
{
    focusByClick(edit);
    pressKey(edit, Qt::Key_A, Qt::ControlModifier);
    pressKey(edit, Qt::Key_Delete);
    // Month and day are padded to two digits, so the first of May is typed as the year followed by
    // -05-01.
    typeText(edit, date.toString(QStringLiteral("yyyy-MM-dd")));
    pressKey(edit, Qt::Key_Tab);
}

// Replaces the text of a box by typing over its selected whole.
void retype(QWidget* box, const QString& replacement)
{
    focusByClick(box);
    pressKey(box, Qt::Key_A, Qt::ControlModifier);
    typeText(box, replacement);
}

// Writes one announcement in an open new-announcement dialog and saves it.
void writeAnnouncement(TFrmSysAfficheEdit* dialog, const QString& title, const QString& group,
                       const QDate& start, const QDate& end = {})
{
    // Expects a dialog with empty fields: the texts below are typed in without clearing the boxes
    // first.
    enterDate(part<DateEdit>(dialog, "edStart"), start);
    // The default end is an invalid QDate; the end editor is then left untouched and the
    // announcement has no end date.
    if (end.isValid())
        enterDate(part<DateEdit>(dialog, "edEnd"), end);
    typeText(part<QLineEdit>(dialog, "edTitle"), title);
    typeText(part<QPlainTextEdit>(dialog, "edAff"), QStringLiteral("请各成员单位按时执行。"));
    // A click toggles, so these two end up checked only if the dialog opens with them unchecked.
    // The seller box is left alone, which is why the tests expect public 1, buyer 1, seller 0.
    clickButton(part<QCheckBox>(dialog, "edPublic"));
    clickButton(part<QCheckBox>(dialog, "edBuyer"));
    chooseComboItem(part<ImageComboBox>(dialog, "edUnion"), group);
    // Does not look at the outcome; the callers check the message boxes and the stored row
    // afterwards.
    clickButton(dialog->findChild<QPushButton*>(QStringLiteral("BtnSave")));
}

// Takes one announcement through its whole life, each step building on the row the step before
// left selected. In each DriveModal call the first function opens the dialog and the second works
// it while it is open.
TEST_F(AfficheTasks, WritePublishEditAndPublishAgain)
{
    const QString title = QStringLiteral("关于五一假期配送安排的通知");
    const QString edited = QStringLiteral("关于五一假期配送调整的通知");
    TFrmSysAffiche* form = openWindow();
    query(form);
    // The baseline for the counts below: one more after the writing, and this number again after
    // the deletion.
    const int total = pager->RecordCount();

    // Write: the dialog stays open for the next one until 返回.
    ASSERT_TRUE(DriveModal<TFrmSysAfficheEdit>(
        [&] { clickButton(button(form, QStringLiteral("新增"))); },
        [&](TFrmSysAfficheEdit* dialog) {
            // With no end date given, only the start is entered, and today is accepted as a start.
            writeAnnouncement(dialog, title, groupName(0), QDate::currentDate());
            EXPECT_TRUE(dialog->isVisible());
            // An empty string from OnlyBox means that no message box came up, so the save was
            // accepted without a complaint.
            EXPECT_EQ(OnlyBox(*boxes), QString());
            clickButton(button(dialog, QStringLiteral("返回")));
        }));
    // Reads as unpublished, public, for buyers, not for sellers, then the start date; substr drops
    // a time of day if one is stored.
    EXPECT_EQ(stored(title, QStringLiteral("ENABLE_FLAG || '/' || PUBLIC_FLAG || '/' ||"
                                           " BUYER_FLAG || '/' || SALER_FLAG || '/' ||"
                                           " substr(START_DATE, 1, 10)")),
              QStringLiteral("0/1/1/0/") + QDate::currentDate().toString(Qt::ISODate));
    // No query was clicked since the save, so the window has to bring its list and count up to
    // date by itself.
    EXPECT_EQ(pager->RecordCount(), total + 1);

    // Publish.
    clickCell(grid, findCell(grid, kTitleColumn, title));
    // The answer is queued before the click, because the question comes up while the click is
    // still being handled.
    boxes->answerNext(true);
    clickButton(button(form, QStringLiteral("发布")));
    EXPECT_EQ(stored(title, QStringLiteral("ENABLE_FLAG || '/' || CHECK_USER")),
              QStringLiteral("1/") + RunParam.UserName);
    // Kept for the checks after the edit, when the old title can no longer be searched for; the
    // row must therefore stay in its place through the save.
    const int row = findCell(grid, kTitleColumn, title).row();
    EXPECT_EQ(shown(row, kStateColumn), QStringLiteral("已发布"));
    // A published announcement cannot be published again: the button goes dead for the current row
    // until an edit takes the publication back.
    EXPECT_FALSE(button(form, QStringLiteral("发布"))->isEnabled());
    // A recorded box reads as kind, text and title joined by bars. The record is cleared after the
    // check, so that the next OnlyBox sees the boxes of the next step alone.
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要发布此公告？|提示"));
    boxes->clear();

    // Edit through a double click: the save leaves it unpublished, and the list says so.
    ASSERT_TRUE(DriveModal<TFrmSysAfficheEdit>(
        [&] { doubleClickCell(grid, findCell(grid, kTitleColumn, title)); },
        [&](TFrmSysAfficheEdit* dialog) {
            retype(part<QLineEdit>(dialog, "edTitle"), edited);
            clickButton(button(dialog, QStringLiteral("保存")));
            // Saving an edit closes the dialog, unlike saving a new announcement, which leaves it
            // open for another.
            EXPECT_FALSE(dialog->isVisible());
        }));
    // COALESCE is needed because joining a NULL with || makes the whole result NULL. "0/-" says
    // unpublished and without a publisher's name.
    EXPECT_EQ(stored(edited, QStringLiteral("ENABLE_FLAG || '/' || COALESCE(CHECK_USER, '-')")),
              QStringLiteral("0/-"));
    EXPECT_EQ(shown(row, kTitleColumn), edited);
    EXPECT_EQ(shown(row, kStateColumn), QStringLiteral("未发布"));

    // Publish again.
    boxes->answerNext(true);
    // The row is not clicked again, so this also checks that it is still the current one after the
    // edit and that the button came back to life.
    clickButton(button(form, QStringLiteral("发布")));
    EXPECT_EQ(stored(edited, QStringLiteral("ENABLE_FLAG")), QStringLiteral("1"));
    EXPECT_EQ(shown(row, kStateColumn), QStringLiteral("已发布"));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要发布此公告？|提示"));
    boxes->clear();

    // And delete it.
    boxes->answerNext(true);
    clickButton(button(form, QStringLiteral("删除")));
    // Counts rows whatever their LAST_OPERATE, so 0 means that the row itself is gone and not
    // merely marked 'D'.
    EXPECT_EQ(stored(edited, QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_EQ(pager->RecordCount(), total);
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要删除此公告？|提示"));
}

// An edit can be opened in three ways, and a save must take back the publication after each of
// them, in the database and in the list.
TEST_F(AfficheTasks, SavingAnEditOfAPublishedAnnouncementShowsItUnpublished)
{
    using Open = std::function<void(TFrmSysAffiche*, const QModelIndex&)>;
    // The functions capture this and not the grid, so each call reads the member as it stands then
    // and acts on the window of the current round.
    const QList<QPair<const char*, Open>> ways{
        {"修改",
         [this](TFrmSysAffiche* form, const QModelIndex& cell) {
             clickCell(grid, cell);
             clickButton(button(form, QStringLiteral("修改")));
         }},
        {"double click",
         [this](TFrmSysAffiche*, const QModelIndex& cell) { doubleClickCell(grid, cell); }},
        {"Enter", [this](TFrmSysAffiche*, const QModelIndex& cell) {
             clickCell(grid, cell);
             // Enter carries no position of its own; it acts on the row the click above made
             // current.
             pressKey(grid, Qt::Key_Return);
         }}};
    for (const auto& [way, open] : ways) {
        SCOPED_TRACE(way);
        TFrmSysAffiche* form = openWindow();
        query(form);
        // Each round leaves its announcement unpublished, so the next one finds a different row.
        // The demo data must therefore show at least three published announcements on the first
        // page.
        const int row = firstPublishedRow();
        ASSERT_GE(row, 0);
        clickCell(grid, cellAt(grid, row, kTitleColumn));
        // Read after the click, which puts the data set on the clicked row; the checks below
        // follow this announcement by its id.
        const QString id = cdsMaster->asString(QStringLiteral("ID"));
        ASSERT_TRUE(DriveModal<TFrmSysAfficheEdit>(
            [&] { open(form, cellAt(grid, row, kTitleColumn)); },
            [&](TFrmSysAfficheEdit* dialog) {
                // Typed without selecting first, so the old content stays and the addition lands
                // at the cursor. The LIKE below has a wildcard on both sides and does not depend
                // on where that is.
                typeText(part<QPlainTextEdit>(dialog, "edAff"), QStringLiteral("（已更正）"));
                clickButton(button(dialog, QStringLiteral("保存")));
            }));
        EXPECT_EQ(storedById(id, QStringLiteral("ENABLE_FLAG || COALESCE(CHECK_USER, '-')")),
                  QStringLiteral("0-"));
        // A comparison in SQLite yields 1 or 0, so "1" means that the addition was stored.
        EXPECT_EQ(storedById(id, QStringLiteral("AFFICHE_CONTENT LIKE '%（已更正）%'")),
                  QStringLiteral("1"));
        EXPECT_EQ(shown(row, kStateColumn), QStringLiteral("未发布"));
        // The list must drop the publisher and the publishing date along with the state, again
        // without a new query.
        EXPECT_EQ(shown(row, kCheckUserColumn), QString());
        EXPECT_EQ(shown(row, kCheckDateColumn), QString());
        EXPECT_TRUE(button(form, QStringLiteral("发布"))->isEnabled());
        EXPECT_EQ(OnlyBox(*boxes), QString());
        form->close();
    }
}

// Deletes the first, second, last but one and last row of a page, each in a fresh window, and
// checks that the rows close up and the count follows.
TEST_F(AfficheTasks, DeletingEachPositionOfAPageKeepsTheWindowWhole)
{
    // Makes the announcements recent, so that the window's date filter does not leave the older
    // ones out and the page has enough rows.
    exec(QStringLiteral("UPDATE SYS_AFFICHE SET CREATE_DATE = datetime('now', '-1 day')"));
    const QString live = QStringLiteral("SELECT COUNT(*) FROM SYS_AFFICHE");
    const int before = text(live).toInt();
    for (int position : {0, 1, -2, -1}) {
        SCOPED_TRACE(position);
        TFrmSysAffiche* form = openWindow();
        query(form);
        const int rows = grid->model()->rowCount();
        const int total = pager->RecordCount();
        // With five rows or more the four positions are four different rows.
        ASSERT_GT(rows, 4);
        // A negative position counts from the end: with 20 rows, -2 gives row 18 and -1 gives row
        // 19, the last.
        const int row = position >= 0 ? position : rows + position;
        clickCell(grid, cellAt(grid, row, kTitleColumn));
        // Record numbers start at 1 and grid rows at 0.
        ASSERT_EQ(cdsMaster->recNo(), row + 1);
        const QString id = cdsMaster->asString(QStringLiteral("ID"));
        // Has to be read before the deletion. It stays empty for the last row, which has no
        // successor, and the check on it is then skipped.
        const QString next = row + 1 < rows ? shown(row + 1, kTitleColumn) : QString();
        boxes->answerNext(true);
        clickButton(button(form, QStringLiteral("删除")));
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM SYS_AFFICHE WHERE ID = '%1'").arg(id)),
                  QStringLiteral("0"));
        // The page becomes one row shorter; it is not filled up from the next one.
        EXPECT_EQ(grid->model()->rowCount(), rows - 1);
        EXPECT_EQ(pager->RecordCount(), total - 1);
        if (!next.isEmpty()) {
            // The row after the deleted one moves up into its place.
            EXPECT_EQ(shown(row, kTitleColumn), next);
        }
        EXPECT_FALSE(cdsMaster->locate(QStringLiteral("ID"), {id}));
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要删除此公告？|提示"));
        boxes->clear();
        form->close();
    }
    // One deletion for each of the four positions; a deletion that took further rows with it would
    // show here.
    EXPECT_EQ(text(live).toInt(), before - 4);
}

// When the server answers a delete with one of these codes, the row, the count and the button must
// stay as they were.
TEST_F(AfficheTasks, AnOtherAnswerToADeleteChangesNothing)
{
    for (const char* code : {"7", "-1"}) {
        SCOPED_TRACE(code);
        TFrmSysAffiche* form = openWindow();
        query(form);
        const int rows = grid->model()->rowCount();
        const int total = pager->RecordCount();
        ASSERT_GT(rows, 1);
        clickCell(grid, cellAt(grid, 1, kTitleColumn));
        const QString title = shown(1, kTitleColumn);

        // Put in place only after the list is loaded, because this server answers with nothing but
        // what is queued below.
        ScriptedServer scripted;
        useServer(scripted.address());
        // The reply is {"results": [[["RESULT_CODE", "7"]]]} in the first round. The arrays are
        // spelled out because nlohmann::json would turn a braced list of name and value pairs into
        // an object.
        scripted.enqueueJson("VelmoraServlet",
                             {{"results", nlohmann::json::array({nlohmann::json::array(
                                              {nlohmann::json::array({"RESULT_CODE", code})})})}});
        boxes->answerNext(true);
        clickButton(button(form, QStringLiteral("删除")));
        // Proves that the request went out; without this check, a click that did nothing would
        // pass the checks below as well.
        EXPECT_EQ(scripted.lastRequest().json()["methodName"], "deleteNotic");
        EXPECT_EQ(grid->model()->rowCount(), rows);
        EXPECT_EQ(shown(1, kTitleColumn), title);
        EXPECT_EQ(pager->RecordCount(), total);
        EXPECT_TRUE(button(form, QStringLiteral("删除"))->isEnabled());
        // The question is the only box: the window shows no further message about the refused
        // deletion.
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要删除此公告？|提示"));
        boxes->clear();
        form->close();
        // The scripted server ends with this round, and the next one needs the demo platform again
        // to fill its list.
        signInAsRunParam();
    }
}

// Tab walks the bar as it reads: the title, the two dates (section by section), the audience,
// 查询, then the list; Shift+Tab walks back. (Tab in the list steps through its cells.)
TEST_F(AfficheTasks, TabWalksTheFiltersThenTheQueryAndTheList)
{
    TFrmSysAffiche* form = openWindow();
    query(form);
    ASSERT_GT(grid->model()->rowCount(), 0);
    focusByClick(child<QLineEdit>(form, "edTitle"));
    // A walk starts at the widget that has the focus and leaves it at the last one named, so the
    // order of these three calls matters: forward to the query button, back to the title, then
    // forward once more.
    EXPECT_EQ(tabWalk(form, 4), QStringList({"edStart", "edEnd", "edFlag", "BtnActionQuery"}));
    EXPECT_EQ(tabWalk(form, 4, true), QStringList({"edFlag", "edEnd", "edStart", "edTitle"}));
    // value(4) is the fifth stop; on a shorter walk it gives an empty string, and the check fails
    // instead of reading past the end.
    EXPECT_EQ(tabWalk(form, 5).value(4), QStringLiteral("gridMasterView"));
    form->close();
}

TEST_F(AfficheTasks, StartAfterEndIsRefusedOnEveryPageChange)
{
    // Three pages' worth of recent announcements in the administrator's groups.
    exec(QStringLiteral("UPDATE SYS_AFFICHE SET CREATE_DATE = datetime('now', '-1 day')"));
    // Each copy puts a letter before the id, so 7 becomes B7, and GLOB picks only ids that begin
    // with a digit. Copies are thus not copied again: n such announcements become 5n, not 16n.
    for (const char* copy : {"B", "C", "D", "E"})
        exec(QStringLiteral("INSERT INTO SYS_AFFICHE SELECT '%1' || ID, AFFICHE_TYPE,"
                            " AFFICHE_TITLE, AFFICHE_CONTENT, UNION_ID, START_DATE, END_DATE,"
                            " PUBLIC_FLAG, SALER_FLAG, BUYER_FLAG, ENABLE_FLAG, CREATE_USER,"
                            " CREATE_DATE, CHECK_USER, CHECK_DATE, LAST_USER, LAST_USER_ID,"
                            " LAST_UPDATE, LAST_OPERATE FROM SYS_AFFICHE WHERE ID GLOB"
                            " '[0-9]*'")
                 .arg(QLatin1String(copy)));
    // Functions and not buttons, because each round has its own pager, and its links are there
    // only once the query has run.
    const QList<QPair<const char*, std::function<QPushButton*()>>> links{
        {"next page", [this] { return pager->nextButton(); }},
        {"page 2", [this] { return pager->pageButton(2); }},
        {"page size 100", [this] { return pager->sizeButton(100); }}};
    for (const auto& [link, target] : links) {
        SCOPED_TRACE(link);
        TFrmSysAffiche* form = openWindow();
        query(form);
        // More than 100 rows make sure that there is a second page to go to.
        ASSERT_GT(pager->RecordCount(), 100);
        const QString first = shown(0, kTitleColumn);
        const QString id = cdsMaster->asString(QStringLiteral("ID"));
        auto* edStart = child<DateEdit>(form, "edStart");
        // Tomorrow lies after the end date the window opens with, which is left as it is.
        enterDate(edStart, QDate::currentDate().addDays(1));
        // Entering the date brings no complaint by itself; the refusal comes with the page change.
        ASSERT_EQ(OnlyBox(*boxes), QString());

        QApplication::processEvents(); // the pager's new links show once events run
        clickButton(target());
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|开始时间不能大于结束时间|提示"));
        // The id is compared besides the title because the copies share their titles with the
        // originals, so an equal title alone would not prove that the page stayed.
        EXPECT_EQ(cdsMaster->asString(QStringLiteral("ID")), id);
        EXPECT_EQ(shown(0, kTitleColumn), first);
        // The refusal puts the cursor back into the date that has to be corrected.
        EXPECT_TRUE(edStart->hasFocus());
        boxes->clear();
        form->close();
    }
}

// A query from a day to the same day must cover it from its first second to its last. Five
// announcements are placed inside and just outside that day, and three of them must come back.
TEST_F(AfficheTasks, AQueryOfOneDayFindsThatDaysAnnouncements)
{
    const QDate day = QDate::currentDate().addDays(-5);
    const QString at = day.toString(Qt::ISODate) + QLatin1Char(' ');
    // Moves the announcements well away from the day asked for, so that only those placed below
    // can match.
    exec(QStringLiteral("UPDATE SYS_AFFICHE SET CREATE_DATE = datetime('now', '-20 day')"));
    // Both ends of the day belong to it; the moments around it do not.
    const QStringList moments{at + QStringLiteral("00:00:00"), at + QStringLiteral("12:30:00"),
                              at + QStringLiteral("23:59:59"),
                              day.addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 23:59:59"),
                              day.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00")};
    // Only %1 is filled in here; %2 stays open for the loop, which picks the announcements one by
    // one.
    const QString mine =
        QStringLiteral("SELECT B.ID FROM SYS_AFFICHE B, UNI_USER_UNION A WHERE A.UNION_ID ="
                       " B.UNION_ID AND A.USER_ID = '%1' AND A.LAST_OPERATE <> 'D'"
                       " ORDER BY B.ID LIMIT 1 OFFSET %2")
            .arg(RunParam.UserId);
    // Needs five announcements in the operator's groups. They are picked in the order of their
    // ids, so changing a creation date does not shift which one comes next.
    for (int n = 0; n < moments.size(); ++n)
        exec(QStringLiteral("UPDATE SYS_AFFICHE SET CREATE_DATE = '%1' WHERE ID = (%2)")
                 .arg(moments[n], mine.arg(n)));

    TFrmSysAffiche* form = openWindow();
    enterDate(child<DateEdit>(form, "edStart"), day);
    enterDate(child<DateEdit>(form, "edEnd"), day);
    query(form);
    EXPECT_EQ(OnlyBox(*boxes), QString());
    QStringList created;
    // The date and time may arrive joined by a T; it is replaced by a space so that the texts
    // compare with the moments above.
    for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next())
        created << cdsMaster->asString(QStringLiteral("CREATE_DATE"))
                       .replace(QLatin1Char('T'), QLatin1Char(' '));
    // Newest first: 23:59:59, 12:30:00, 00:00:00. The last second of the day before and the first
    // of the day after are missing.
    EXPECT_EQ(created, (QStringList{moments[2], moments[1], moments[0]}));
}

// The end may equal the start; only an end before the start would be out of order.
TEST_F(AfficheTasks, AnAnnouncementMayEndOnTheDayItStarts)
{
    const QString title = QStringLiteral("仅限当日的配送通知");
    const QDate day = QDate::currentDate().addDays(3);
    TFrmSysAffiche* form = openWindow();
    query(form);
    ASSERT_TRUE(
        DriveModal<TFrmSysAfficheEdit>([&] { clickButton(button(form, QStringLiteral("新增"))); },
                                       [&](TFrmSysAfficheEdit* dialog) {
                                           writeAnnouncement(dialog, title, groupName(0), day, day);
                                           EXPECT_EQ(OnlyBox(*boxes), QString());
                                           clickButton(button(dialog, QStringLiteral("返回")));
                                       }));
    EXPECT_EQ(stored(title, QStringLiteral("substr(START_DATE, 1, 10) || '/' ||"
                                           " substr(END_DATE, 1, 10)")),
              day.toString(Qt::ISODate) + QLatin1Char('/') + day.toString(Qt::ISODate));
    // The announcement starts three days from now and is listed all the same, as the list goes by
    // the date of creation.
    EXPECT_TRUE(findCell(grid, kTitleColumn, title).isValid());
}

// What the change log's field pane shows for the focused change, one "caption|old|new" a row.
QStringList changedFields(const TFrmUpdateLog* log)
{
    // Reads the pane as it stands, so the caller must have opened it and clicked a change first. A
    // field without an old value gives two bars in a row, as in 公告类型||1.
    const QAbstractItemModel* model = part<DataGridView>(log, "GridFieldView")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 3; ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Makes two changes, the writing and a move to another group, and reads both back from the log,
// which must show captions and words in place of column names, flags and group ids.
TEST_F(AfficheTasks, TheChangeLogNamesFieldsAndTheGroupInTheWindowsWords)
{
    const QString title = QStringLiteral("关于规范发票随货同行的通知");
    const QString first = groupName(0);
    const QString second = groupName(1);
    // The move needs a second group; without one the test stops here and not in the middle of the
    // dialog.
    ASSERT_FALSE(second.isEmpty());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    TFrmSysAffiche* form = openWindow();
    query(form);
    ASSERT_TRUE(DriveModal<TFrmSysAfficheEdit>(
        [&] { clickButton(button(form, QStringLiteral("新增"))); },
        [&](TFrmSysAfficheEdit* dialog) {
            writeAnnouncement(dialog, title, first, QDate::currentDate());
            clickButton(button(dialog, QStringLiteral("返回")));
        }));
    // The group goes to another of the administrator's groups.
    ASSERT_TRUE(DriveModal<TFrmSysAfficheEdit>(
        [&] { doubleClickCell(grid, findCell(grid, kTitleColumn, title)); },
        [&](TFrmSysAfficheEdit* dialog) {
            chooseComboItem(part<ImageComboBox>(dialog, "edUnion"), second);
            clickButton(button(dialog, QStringLiteral("保存")));
        }));
    ASSERT_EQ(OnlyBox(*boxes), QString());
    // The id is given by the system on saving, so it is fetched for the comparison with the logged
    // 公告编号.
    const QString id = stored(title, QStringLiteral("ID"));

    ASSERT_TRUE(DriveModal<TFrmUpdateLog>(
        [&] { clickButton(button(form, QStringLiteral("查看日志"))); },
        [&](TFrmUpdateLog* log) {
            clickButton(part<QToolButton>(log, "BtnFields"));
            auto* changes = part<DataGridView>(log, "GridLogView");
            // Newest first: the edit, then the writing.
            clickCell(changes, cellAt(changes, 0, 0));
            // An edit lists only what it changed: one row, with the names of the old and the new
            // group.
            EXPECT_EQ(changedFields(log), (QStringList{QStringLiteral("接收公告集团|") + first
                                                       + QLatin1Char('|') + second}));
            clickCell(changes, cellAt(changes, 1, 0));
            // A new announcement lists its filled fields with an empty old value. Flags appear as
            // words, 1 as 是 and 0 as 否, while the type stays a bare 1; the end date was not
            // entered and has no row.
            EXPECT_EQ(
                changedFields(log),
                (QStringList{QStringLiteral("公告编号||") + id, QStringLiteral("公告类型||1"),
                             QStringLiteral("公告标题||") + title,
                             QStringLiteral("公告内容||请各成员单位按时执行。"),
                             QStringLiteral("接收公告集团||") + first,
                             QStringLiteral("开始时间||") + today, QStringLiteral("是否公开||是"),
                             QStringLiteral("卖方接收||否"), QStringLiteral("买方接收||是"),
                             QStringLiteral("状态||未发布"), QStringLiteral("记录状态||有效")}));
            clickButton(button(log, QStringLiteral("返回")));
        }));
}

} // namespace
