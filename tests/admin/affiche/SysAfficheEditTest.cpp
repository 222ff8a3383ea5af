/*
 * Drives the announcement edit dialog through its record form and checks what the user sees, what
 * the server stores or receives, and what happens to the opener's list. Most tests open an insert
 * dialog, fill it, drop down the group list and click save. Ordinary saves go to the fixture's
 * server and its tables, while a scripted server takes over where a chosen result code or the
 * exact request matters. The group list is read when it is dropped down, so a test does that
 * before it picks a group by id.
 */
#include "AfficheFixture.h"

#include "admin/affiche/FrmSysAfficheEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DateEdit.h"
#include "admin/common/views/ImageComboBox.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace {

using json = nlohmann::json;

// ISO text, the form in which the tests fill the start box and in which it is sent as START_DATE.
const QString kToday = QDate::currentDate().toString(Qt::ISODate);

// Holds one dialog together with the list that its opener would own. The record and groups
// pointers lead into the dialog, so they are valid only after it is built and until it is reset.
class SysAfficheEditTest : public AfficheFixture {
protected:
    void TearDown() override
    {
        // The dialog goes first, while everything the base fixture set up still stands.
        dialog.reset();
        AfficheFixture::TearDown();
    }

    // An insert-mode dialog over an opener's list that was never loaded.
    void open()
    {
        // The list is attached before the dialog is shown, and it is still inactive. A successful
        // save therefore has to define its fields before it can append a row.
        dialog = std::make_unique<TFrmSysAfficheEdit>();
        dialog->DataSet = &list;
        dialog->show();
        record = dialog->Record;
        groups = record->comboBox(QStringLiteral("edUnion"));
    }
    void dropDownGroups()
    {
        // Opening the popup is what triggers the reading of the groups. It is closed again at once
        // because only the items are needed.
        groups->showPopup();
        groups->hidePopup();
    }
    // A complete announcement for G1.
    void fill(const QString& title = QStringLiteral("到货验收通知"))
    {
        record->setText(QStringLiteral("edStart"), kToday);
        record->setText(QStringLiteral("edTitle"), title);
        record->setText(QStringLiteral("edAff"), QStringLiteral("请及时验收。"));
        // The group is picked by id, so the list is read first and G1 is among its items.
        dropDownGroups();
        record->setText(QStringLiteral("edUnion"), QStringLiteral("G1"));
    }
    void save() { child<QPushButton>(dialog.get(), "BtnSave")->click(); }
    int stored() const
    {
        // Counts the whole table, including rows of groups the operator does not belong to.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM SYS_AFFICHE")).toInt();
    }
    QStringList groupItems() const
    {
        QStringList items;
        for (int i = 0; i < groups->count(); ++i)
            items << groups->itemText(i);
        return items;
    }
    static json answer(const char* code)
    {
        // The first result is a list of name and value pairs. The id N1 is present even with a
        // refusing code, so a test can tell that the dialog goes by the code and not by the id.
        return {{"results", json::array({json::array({json::array({"RESULT_CODE", code}),
                                                      json::array({"ID", "N1"})})})}};
    }

    // Declared before the dialog, so it is destroyed after it. The dialog keeps a plain pointer to
    // this list.
    ClientDataSet list;
    std::unique_ptr<TFrmSysAfficheEdit> dialog;
    RecordForm* record = nullptr;
    ImageComboBox* groups = nullptr;
};

// Each case spoils exactly one box and leaves the other three valid, so the message and the focus
// must both point to that box. Blanks count as empty: a title of three spaces is refused, and so
// is content made of spaces and a line break.
TEST_F(SysAfficheEditTest, ChecksInOrderAndBlanksOnlyAreRefused)
{
    struct Case {
        const char* start;
        const char* title;
        const char* content;
        const char* unionId;
        const char* message;
        const char* focused;
    };
    // The word "today" stands for the current date, which a table of fixed strings cannot hold.
    const QList<Case> cases{
        {"", "标题", "内容", "G1", "起始时间不能为空！", "edStart"},
        {"today", "   ", "内容", "G1", "请输入公告标题！", "edTitle"},
        {"today", "标题", " \n  ", "G1", "请输入公告内容！", "edAff"},
        {"today", "标题", "内容", "", "请选择接收公告的集团！", "edUnion"},
    };
    open();
    // Qt gives the keyboard focus only inside the active window, and the focus is checked after
    // each refusal.
    QApplication::setActiveWindow(dialog.get());
    dropDownGroups();
    for (const Case& c : cases) {
        // Each case must see only its own message.
        boxes->clear();
        record->setText(QStringLiteral("edStart"),
                        QLatin1String(c.start) == QLatin1String("today") ? kToday : QString());
        record->setText(QStringLiteral("edTitle"), QString::fromUtf8(c.title));
        record->setText(QStringLiteral("edAff"), QString::fromUtf8(c.content));
        record->setText(QStringLiteral("edUnion"), QLatin1String(c.unionId));
        save();
        EXPECT_EQ(OnlyBox(*boxes),
                  QStringLiteral("warning|%1|警告").arg(QString::fromUtf8(c.message)));
        // A refused save leaves the boxes as typed. The three spaces are still in the title box,
        // so trimming does not write back.
        EXPECT_EQ(record->text(QStringLiteral("edTitle")), QString::fromUtf8(c.title)) << c.message;
        EXPECT_TRUE(child<QPushButton>(dialog.get(), "BtnSave")->isEnabled());
        ASSERT_NE(dialog->focusWidget(), nullptr);
        EXPECT_EQ(dialog->focusWidget()->objectName().toStdString(), c.focused) << c.message;
    }
    // The five announcements of the fixture are still the only ones.
    EXPECT_EQ(stored(), 5);
    EXPECT_EQ(dialog->InsertCount, 0);
}

// Follows one saved announcement to three places: the opener's list, the table and the emptied
// form. The title is typed with two spaces on either side, and both the list and the table must
// hold it without them.
TEST_F(SysAfficheEditTest, InsertTrimsSendsAnEmptyEndAndClearsForTheNext)
{
    open();
    fill(QStringLiteral("  到货验收通知  "));
    record->setText(QStringLiteral("edPublic"), QStringLiteral("1"));
    record->setText(QStringLiteral("edSaler"), QStringLiteral("1"));
    save();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(dialog->InsertCount, 1);
    // In insert mode a save leaves the dialog open for the next announcement.
    EXPECT_TRUE(dialog->isVisible());

    // The opener's list was not open: the dialog defined it and appended the new row.
    ASSERT_TRUE(list.active());
    ASSERT_EQ(list.recordCount(), 1);
    const QString id = list.asString(QStringLiteral("ID"));
    EXPECT_FALSE(id.isEmpty());
    EXPECT_TRUE(list.isNull(QStringLiteral("END_DATE")));
    EXPECT_EQ(list.asString(QStringLiteral("AFFICHE_TITLE")), QStringLiteral("到货验收通知"));
    EXPECT_EQ(list.asString(QStringLiteral("UNION_NAME")), QStringLiteral("华东医药集团"));
    EXPECT_EQ(list.asString(QStringLiteral("ENABLE_FLAG")), QStringLiteral("0"));
    EXPECT_EQ(list.value(QStringLiteral("CREATE_DATE")).toDateTime().date(), QDate::currentDate());
    // NVL turns a missing end date into a dash, so the expected text reads title, no end, public
    // 1, buyer 0, seller 1, not published, and the creator's name.
    EXPECT_EQ(storedRows(QStringLiteral("SELECT AFFICHE_TITLE, NVL(END_DATE, '-'), PUBLIC_FLAG, "
                                        "BUYER_FLAG, SALER_FLAG, ENABLE_FLAG, CREATE_USER "
                                        "FROM SYS_AFFICHE WHERE ID = '")
                         + id + QStringLiteral("'")),
              (QStringList{"到货验收通知/-/1/0/1/0/张三"}));

    // Everything is empty again, the group list stays read.
    for (const char* box : {"edStart", "edEnd", "edTitle", "edAff", "edUnion"})
        EXPECT_TRUE(record->text(QLatin1String(box)).isEmpty()) << box;
    // The flags go back to "0" and not to an empty text, so an untouched flag is still sent with a
    // value.
    for (const char* box : {"edPublic", "edBuyer", "edSaler"})
        EXPECT_EQ(record->text(QLatin1String(box)), QStringLiteral("0")) << box;
    // The items remain but none is selected, so the group has to be chosen again for the next
    // announcement.
    EXPECT_EQ(groups->currentIndex(), -1);
    EXPECT_EQ(groupItems(), (QStringList{"华东医药集团", "华北医药集团"}));
}

// Checks the request itself, which the tables cannot show: the class and method called and the
// order of the fields.
TEST_F(SysAfficheEditTest, PostedRowInItsOrder)
{
    open();
    fill();
    record->setText(QStringLiteral("edEnd"), QDate::currentDate().addDays(7).toString(Qt::ISODate));
    record->setText(QStringLiteral("edBuyer"), QStringLiteral("1"));
    // The switch comes after fill(), which has already read the groups from the fixture's server.
    // The scripted server holds a single answer, and that one is for the save.
    ScriptedServer scripted;
    useServer(scripted.address());
    scripted.enqueueJson("VelmoraServlet", answer("1"));
    save();
    const json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["className"], "com.notic.NoticManager");
    EXPECT_EQ(sent["methodName"], "insertUpdateNotic");
    const std::string end = QDate::currentDate().addDays(7).toString(Qt::ISODate).toStdString();
    // The row travels as an array of pairs, so this comparison fails on a changed order as well as
    // on a changed value. A JSON object would hide the order. The empty ID goes with an insert,
    // and flags that were not set are sent as "0".
    EXPECT_EQ(
        sent["params"][0],
        json::array({json::array({"ID", ""}), json::array({"START_DATE", kToday.toStdString()}),
                     json::array({"END_DATE", end}), json::array({"AFFICHE_TYPE", "1"}),
                     json::array({"AFFICHE_TITLE", "到货验收通知"}),
                     json::array({"AFFICHE_CONTENT", "请及时验收。"}),
                     json::array({"UNION_ID", "G1"}), json::array({"PUBLIC_FLAG", "0"}),
                     json::array({"SALER_FLAG", "0"}), json::array({"BUYER_FLAG", "1"}),
                     json::array({"LAST_USER_ID", "U001"}), json::array({"LAST_USER", "张三"}),
                     json::array({"ENABLE_FLAG", "0"})}));
    // The new row takes its id from the answer, as the dialog sent none.
    EXPECT_EQ(list.asString(QStringLiteral("ID")), QStringLiteral("N1"));
}

// The code "0" brings up the warning, while "-2" is passed over without a message. Neither counts
// as a save, so the boxes, the counter and the list stay as they were.
TEST_F(SysAfficheEditTest, RefusalWarnsOtherCodesStaySilentAndNothingChanges)
{
    open();
    fill();
    ScriptedServer scripted;
    useServer(scripted.address());
    // The answers are used in this order, one for each click on save.
    scripted.enqueueJson("VelmoraServlet", answer("0"));
    scripted.enqueueJson("VelmoraServlet", answer("-2"));
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|保存数据失败！|警告"));
    boxes->clear();
    save();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(scripted.requestCount(), 2);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->InsertCount, 0);
    // The list is still not defined, so that step waits for a successful answer.
    EXPECT_FALSE(list.active());
    EXPECT_EQ(record->text(QStringLiteral("edTitle")), QStringLiteral("到货验收通知"));
    EXPECT_EQ(record->text(QStringLiteral("edUnion")), QStringLiteral("G1"));
}

TEST_F(SysAfficheEditTest, ServerDownWhileOpenShowsTheMessageAndKeepsTheBoxes)
{
    open();
    fill();
    // The server goes away only after fill() has read the groups, so the save is the first call to
    // fail.
    server.reset();
    save();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(MessageKindName(boxes->last().kind), std::string("info"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("提示"));
    // The wording depends on the connection failure, so only its presence is checked.
    EXPECT_FALSE(boxes->last().text.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(record->text(QStringLiteral("edTitle")), QStringLiteral("到货验收通知"));
    EXPECT_TRUE(child<QPushButton>(dialog.get(), "BtnSave")->isEnabled());
}

// An empty answer does not count as a finished read. The next drop-down asks again, and only a
// list with items is kept for the rest of the dialog's life.
TEST_F(SysAfficheEditTest, OperatorInNoGroupGetsAnEmptyListThatIsReadAgain)
{
    RunParam.UserId = QStringLiteral("U009");
    open();
    dropDownGroups();
    EXPECT_EQ(groups->count(), 0);
    record->setText(QStringLiteral("edStart"), kToday);
    record->setText(QStringLiteral("edTitle"), QStringLiteral("标题"));
    record->setText(QStringLiteral("edAff"), QStringLiteral("内容"));
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|请选择接收公告的集团！|警告"));

    // The operator joins G3 between two drop-downs of the same dialog.
    exec(QStringLiteral("INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_OPERATE)"
                        " VALUES ('U009', 'G3', '1')"));
    dropDownGroups();
    EXPECT_EQ(groupItems(), (QStringList{"西北医药集团"}));
    // Read once: a later change is not seen during this dialog's life.
    exec(QStringLiteral("INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_OPERATE)"
                        " VALUES ('U009', 'G1', '1')"));
    dropDownGroups();
    EXPECT_EQ(groupItems(), (QStringList{"西北医药集团"}));
}

// Covers edit mode, where the opener hands over the group as id and name. No list is attached
// here, and the save must still succeed.
TEST_F(SysAfficheEditTest, EditKeepsTheOpenersGroupUntilTheListIsReadAndClosesOnSuccess)
{
    dialog = std::make_unique<TFrmSysAfficheEdit>();
    dialog->Mode = RecordMode::Modify;
    dialog->AfficheId = QStringLiteral("A3");
    record = dialog->Record;
    groups = record->comboBox(QStringLiteral("edUnion"));
    // The time part is dropped by the box, which reads back 2026-01-05. The stored value at the
    // end has midnight again.
    record->setText(QStringLiteral("edStart"), QStringLiteral("2026-01-05 00:00:00"));
    record->setText(QStringLiteral("edTitle"), QStringLiteral("系统升级维护通知"));
    record->setText(QStringLiteral("edAff"), QStringLiteral("周日晚系统维护。"));
    dialog->SetUnionDefault(QStringLiteral("G2"), QStringLiteral("华北医药集团"));
    dialog->show();
    // Showing in edit mode clears nothing.
    EXPECT_EQ(record->text(QStringLiteral("edStart")), QStringLiteral("2026-01-05"));
    EXPECT_EQ(dialog->UnionName(), QStringLiteral("华北医药集团"));
    dropDownGroups();
    EXPECT_EQ(groupItems(), (QStringList{"华东医药集团", "华北医药集团"}));
    // Reading the list replaces the items but must keep the opener's choice, G2, selected.
    EXPECT_EQ(record->text(QStringLiteral("edUnion")), QStringLiteral("G2"));
    save();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Only inserts are counted, so a saved edit leaves the counter at 0.
    EXPECT_EQ(dialog->InsertCount, 0);
    EXPECT_EQ(storedRows(QStringLiteral("SELECT AFFICHE_CONTENT, START_DATE FROM SYS_AFFICHE"
                                        " WHERE ID = 'A3'")),
              (QStringList{"周日晚系统维护。/2026-01-05 00:00:00"}));
}

// Enter acts as a move to the next box. The content box is the special case, because a plain text
// editor would take the key as a line break.
TEST_F(SysAfficheEditTest, EnterMovesOnLikeTabAlsoInTheContentAndEscapeCancels)
{
    open();
    QApplication::setActiveWindow(dialog.get());
    QWidget* title = record->editor(QStringLiteral("edTitle"));
    auto* content = qobject_cast<QPlainTextEdit*>(record->editor(QStringLiteral("edAff")));
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(dialog->focusWidget(), content);
    content->setPlainText(QStringLiteral("第一行"));
    QTest::keyClick(content, Qt::Key_Return);
    EXPECT_EQ(content->toPlainText(), QStringLiteral("第一行"));
    // This must hold before the next step, since Escape is sent to whichever box has taken the
    // focus.
    ASSERT_NE(dialog->focusWidget(), content);
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

} // namespace
