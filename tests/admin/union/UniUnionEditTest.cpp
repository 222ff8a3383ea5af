// The group edit dialog: code proposals, checks, pickers, the post and its answers.

#include "tests/admin/union/DialogFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/forms/FrmRegionSelect.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/TreeListView.h"
#include "admin/union/FrmUniUnionEdit.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using nlohmann::json;

// Drives the group edit dialog from outside: the tests fill it through its public fields, show it,
// click its child widgets by object name and then read back the message boxes, the posted JSON or
// the stored rows. EditMode has to be set before show(), because showing is the step that asks for
// a code proposal in insert mode. Save runs inside the button click, so its result can be checked
// on the next line.
class UniUnionEdit : public DialogFixture {
protected:
    // A filled "Modify" dialog: showing it sends nothing.
    static void fillModify(TFrmUniUnionEdit& dialog, const QString& parentCode, const QString& code)
    {
        // Modify mode is what lets a test fill the boxes before show() and find them unchanged
        // afterwards. In insert mode show() would overwrite the code and empty the name.
        dialog.EditMode = RecordMode::Modify;
        dialog.UnionId = QStringLiteral("U1");
        dialog.Record->setText("edParentCode", parentCode);
        dialog.Record->setText("edUnion_CODE", code);
        dialog.Record->setText("edUnion_NAME", QStringLiteral("华北采购联盟"));
        dialog.RegionId = QStringLiteral("R11");
        dialog.Record->setText("edRegionName", QStringLiteral("北京市"));
        dialog.MasterOrgId = QStringLiteral("O7");
        // The apostrophe is deliberate: the Enter test expects this name to reach the organisation
        // picker as it stands.
        dialog.Record->setText("edMasterOrgName", QStringLiteral("O'Brien营运中心"));
    }
    static QLineEdit* box(const TFrmUniUnionEdit& dialog, const char* name)
    {
        return child<QLineEdit>(&dialog, name);
    }
    static void save(const TFrmUniUnionEdit& dialog)
    {
        child<QPushButton>(&dialog, "BtnSave")->click();
    }
    // Picks the region with that id in the region picker the action opens.
    static void pickRegion(const std::function<void()>& open, const QString& regionId)
    {
        // DriveModal gets both the action that opens the picker and the steps to run in it. A
        // failed ASSERT in the lambda leaves only the lambda, so the calling test still runs its
        // own checks afterwards.
        DriveModal<TFrmRegionSelect>(open, [&](TFrmRegionSelect* picker) {
            // An empty id stands for the user cancelling the picker.
            if (regionId.isEmpty()) {
                picker->reject();
                return;
            }
            auto* rows = child<ClientDataSet>(picker, "cdsQuery");
            ASSERT_TRUE(rows->locate("REGION_ID", {regionId}));
            child<QPushButton>(picker, "btnSelect")->click();
        });
    }
};

// One insert case: SQL to prepare the table, the parent to create under, and the code the dialog
// should show. An empty parentId asks for a top-level code of four digits, a filled one for a
// child's two digits.
struct Proposal {
    const char* name;
    // Must not be null, since the loop reads its first character; an empty string means the table
    // needs no preparation.
    const char* setupSql;
    QString parentId;
    QString parentCode;
    QString expected;
};

TEST_F(UniUnionEdit, InsertProposesTheNextFreeCode)
{
    // The cases run in this order within one test and build on each other. The DELETE of the
    // second leaves U1 without children, so the third starts at 01. In the first, 0099 is the
    // highest code, but its row has ENABLE_FLAG 'D' and is passed over, which gives 0013. The last
    // inserts 001201 to 001209, so the next child is 10 and the carry into the tens is covered.
    const QList<Proposal> cases = {
        {"after 0012",
         "INSERT INTO UNI_UNION (UNION_ID, UNION_CODE, UNION_NAME, ENABLE_FLAG) "
         "VALUES ('UX', '0099', '作废', 'D')",
         {},
         {},
         "0013"},
        {"no top-level group", "DELETE FROM UNI_UNION", {}, {}, "0001"},
        {"first child", "", "U1", "0012", "01"},
        {"after 01 to 09",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9) "
         "INSERT INTO UNI_UNION (UNION_ID, PARENT_ID, UNION_CODE, UNION_NAME, ENABLE_FLAG) "
         "SELECT 'C' || i, 'U1', '00120' || i, '子' || i, '1' FROM n",
         "U1", "0012", "10"},
    };
    for (const Proposal& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.setupSql)
            exec(QString::fromUtf8(c.setupSql));
        TFrmUniUnionEdit dialog;
        dialog.EditMode = RecordMode::Insert;
        dialog.ParentId = c.parentId;
        dialog.Record->setText("edParentCode", c.parentCode);
        // Typed before show() to prove that opening in insert mode empties the name box.
        dialog.Record->setText("edUnion_NAME", QStringLiteral("留下的名字"));
        dialog.show();
        EXPECT_EQ(dialog.Record->text("edUnion_CODE"), c.expected);
        EXPECT_TRUE(dialog.Record->text("edUnion_NAME").isEmpty());
    }
}

// A top-level number is padded to four digits, and one that no longer fits, such as 10000, gives
// an empty proposal. A child number is cut to its last two digits and padded: 1 becomes 01, 110
// becomes 10 and 100113 becomes 13.
TEST_F(UniUnionEdit, ProposedCodePadsOrDropsTheServersNumber)
{
    const struct {
        const char* next;
        bool topLevel;
        const char* shown;
    } cases[] = {{"13", true, "0013"},   {"1", true, "0001"}, {"1234", true, "1234"},
                 {"10000", true, ""},    {"1", false, "01"},  {"110", false, "10"},
                 {"100113", false, "13"}};
    for (const auto& c : cases)
        EXPECT_EQ(TFrmUniUnionEdit::ProposedCode(c.next, c.topLevel), c.shown) << c.next;
}

TEST_F(UniUnionEdit, ModifyProposesNothingAndKeepsTheBoxes)
{
    // No answer is queued here, and the request count shows that opening the dialog contacts no
    // server at all.
    ScriptedServer silent;
    useServer(silent.address());
    TFrmUniUnionEdit dialog;
    fillModify(dialog, QStringLiteral("0012"), QStringLiteral("05"));
    dialog.show();
    EXPECT_EQ(silent.requestCount(), 0);
    EXPECT_EQ(dialog.Record->text("edUnion_CODE"), "05");
    EXPECT_EQ(dialog.Record->text("edUnion_NAME"), "华北采购联盟");
}

TEST_F(UniUnionEdit, SaveChecksTheInputInOrder)
{
    // MasterOrgId is empty in every case, so each of the first four boxes also proves that its
    // check comes before the one for the organisation. The expected code length depends on the
    // parent: four digits without one, two with one. A name of a single space counts as no name.
    const struct {
        const char* name;
        QString parentCode;
        QString code;
        QString unionName;
        QString masterOrgId;
        QString box;
    } cases[] = {
        {"no code", {}, {}, {}, {}, "info|请输入集团编码！|提示"},
        {"3-digit top-level code", {}, "001", {}, {}, "warning|请输入 4 位集团编码！|警告"},
        {"1-digit child code", "0012", "5", {}, {}, "warning|请输入 2 位集团编码！|警告"},
        {"no name", {}, "0020", " ", {}, "info|请输入集团名称！|提示"},
        {"no supervising organisation", {}, "0020", "新集团", {}, "warning|请选择主管机构！|警告"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        TFrmUniUnionEdit dialog;
        fillModify(dialog, c.parentCode, c.code);
        // A null name means the case does not care and gets a valid one. The single space is not
        // null, so it reaches the dialog as it is.
        dialog.Record->setText("edUnion_NAME",
                               c.unionName.isNull() ? QStringLiteral("新集团") : c.unionName);
        dialog.MasterOrgId = c.masterOrgId;
        dialog.show();
        save(dialog);
        // OnlyBox joins kind, text and title with bars, so this also fails if a later check adds a
        // second box.
        EXPECT_EQ(OnlyBox(*boxes), c.box);
        // Rejected is also a QDialog's result before it closes, so this shows that the save was
        // not accepted, not that the dialog was closed.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.Record->text("edUnion_CODE"), c.code);
    }
}

TEST_F(UniUnionEdit, TheCodeBoxTakesDigitsOnlyAndRejectsAPastedLetter)
{
    const struct {
        QString parentCode;
        const char* typed;
        // Letters and signs are dropped while typing, and the length limit follows the parent.
        // From 1a-23456 the box keeps 1234, as 5 and 6 come after the fourth digit. Under a parent
        // 7x89 stops at 78.
        const char* kept;
    } cases[] = {{{}, "1a-23456", "1234"}, {"0012", "7x89", "78"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes->clear();
        TFrmUniUnionEdit dialog;
        fillModify(dialog, c.parentCode, QString());
        dialog.show();
        // Qt delivers focus changes only within the active window, and the check on leaving the
        // box depends on them.
        QApplication::setActiveWindow(&dialog);
        auto* code = box(dialog, "edUnion_CODE");
        code->setFocus();
        QTest::keyClicks(code, c.typed);
        EXPECT_EQ(code->text(), c.kept);
        // Backspace must still work, so the key filter may block characters but not editing keys.
        QTest::keyClick(code, Qt::Key_Backspace);
        EXPECT_EQ(code->text(), QString(c.kept).chopped(1));
        code->clear();
        EXPECT_EQ(boxes->count(), 0);

        // Pasting does not pass through the key filter, so the letter gets into the box and is
        // caught only when the focus leaves it. The assertion after the paste makes sure that this
        // situation really arises.
        QApplication::clipboard()->setText(QStringLiteral("1a"));
        code->paste();
        ASSERT_EQ(code->text(), "1a");
        box(dialog, "edUnion_NAME")->setFocus(); // leaving the box
        EXPECT_EQ(OnlyBox(*boxes), "warning|编码中含有非法字符！|警告");
        EXPECT_EQ(code->text(), c.parentCode);
        // Leaving is undone: the focus returns to the code box although the name box had asked for
        // it.
        EXPECT_EQ(dialog.focusWidget(), code);
    }
}

TEST_F(UniUnionEdit, EnterMovesOnAndOpensTheRegionPickerOnlyWhenNoRegionIsChosen)
{
    TFrmUniUnionEdit dialog;
    fillModify(dialog, {}, QStringLiteral("0012"));
    // Only the id is cleared while the box still reads 北京市. Enter must therefore open the picker
    // because the id is missing, not because the text is.
    dialog.RegionId.clear();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    box(dialog, "edUnion_NAME")->setFocus();
    QTest::keyClick(box(dialog, "edUnion_NAME"), Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), child<ImageComboBox>(&dialog, "cbUnion_TYPE"));

    auto* region = box(dialog, "edRegionName");
    pickRegion([&] { QTest::keyClick(region, Qt::Key_Return); }, QStringLiteral("R3101"));
    EXPECT_EQ(dialog.RegionId, "R3101");
    EXPECT_EQ(dialog.Record->text("edRegionName"), "上海市黄浦区");

    // A chosen region and a filled box: Enter only moves on.
    region->setFocus();
    QTest::keyClick(region, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), box(dialog, "edMasterOrgName"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // No supervising organisation yet: Enter opens its picker on the box's name.
    dialog.MasterOrgId.clear();
    // Taken down inside the picker and compared after it closes, when the picker itself may no
    // longer be used.
    QString offered;
    DriveModal<TFrmOrgSelect>(
        [&] { QTest::keyClick(box(dialog, "edMasterOrgName"), Qt::Key_Return); },
        [&](TFrmOrgSelect* picker) {
            offered = picker->BaseSql + '|' + picker->searchText();
            picker->reject();
        });
    // The space before the bar belongs to BaseSql. The name arrives with a single apostrophe, not
    // doubled for SQL.
    EXPECT_EQ(offered, "SELECT * FROM BAS_ORG |O'Brien营运中心");
    EXPECT_TRUE(dialog.MasterOrgId.isEmpty());
}

TEST_F(UniUnionEdit, CancellingTheRegionPickerKeepsTheRegionShownBefore)
{
    TFrmUniUnionEdit dialog;
    fillModify(dialog, {}, QStringLiteral("0012"));
    dialog.show();
    // The empty id makes pickRegion cancel, so both the id and the name set by fillModify must
    // survive.
    pickRegion([&] { child<QToolButton>(&dialog, "edRegionNameButton")->click(); }, {});
    EXPECT_EQ(dialog.RegionId, "R11");
    EXPECT_EQ(dialog.Record->text("edRegionName"), "北京市");
}

TEST_F(UniUnionEdit, InsertWithBothPickersPostsAndAppendsToAClosedDataSet)
{
    // Declared before the dialog, which holds a pointer to it, so that it is destroyed after the
    // dialog. Saving has to create its fields first, since a closed data set cannot take a row.
    ClientDataSet groups; // the opener has not queried yet
    TFrmUniUnionEdit dialog;
    dialog.EditMode = RecordMode::Insert;
    dialog.DataSet = &groups;
    dialog.show();
    ASSERT_EQ(dialog.Record->text("edUnion_CODE"), "0013");
    // The spaces around the name and the remark are there to be trimmed: the appended row is
    // expected without them.
    dialog.Record->setText("edUnion_NAME", QStringLiteral(" 华南采购小组 "));
    dialog.Record->setText("cbUnion_TYPE", QStringLiteral("2"));
    // Loose text without a region id. The pick replaces it with the full name of R44, 广东省.
    dialog.Record->setText("edRegionName", QStringLiteral("广东"));
    pickRegion([&] { child<QToolButton>(&dialog, "edRegionNameButton")->click(); },
               QStringLiteral("R44"));
    // Runs a search in the organisation picker and selects without choosing a row, so the row that
    // is current after the query, O5, is taken.
    DriveModal<TFrmOrgSelect>(
        [&] { child<QToolButton>(&dialog, "edMasterOrgNameButton")->click(); },
        [&](TFrmOrgSelect* picker) {
            child<QLineEdit>(picker, "edOrg")->setText(QStringLiteral("白云"));
            child<QPushButton>(picker, "BtnQuery")->click();
            child<QPushButton>(picker, "BtnSelect")->click();
        });
    EXPECT_EQ(dialog.MasterOrgId, "O5");
    EXPECT_EQ(dialog.Record->text("edMasterOrgName"), "广州白云制药厂");
    dialog.Record->setText("cxREMARK", QStringLiteral(" 新建 "));
    save(dialog);

    EXPECT_EQ(OnlyBox(*boxes), "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(groups.active());
    // Ten is also the number of fields in the set that EveryAnswerHasItsBox builds by hand.
    EXPECT_EQ(groups.fields().size(), 10);
    EXPECT_EQ(groups.fields()[groups.fieldIndex("REGION_NAME")].size, 300);
    ASSERT_EQ(groups.recordCount(), 1);
    EXPECT_EQ(groups.asString("UNION_CODE"), "0013");
    EXPECT_EQ(groups.asString("UNION_NAME"), "华南采购小组");
    EXPECT_EQ(groups.asString("UNION_TYPE"), "2");
    EXPECT_EQ(groups.asString("REGION_NAME"), "广东省");
    EXPECT_EQ(groups.asString("MASTER_ORGNAME"), "广州白云制药厂");
    EXPECT_EQ(groups.asString("REMARK"), "新建");

    // Reads the group back by the id in the appended row. Finding exactly one row proves that the
    // id in the opener's list is the stored one.
    ClientDataSet stored;
    SoapCtrl->SQLQuery("SELECT * FROM UNI_UNION WHERE UNION_ID='" + groups.asString("UNION_ID")
                           + "'",
                       0, 0, &stored, 1);
    ASSERT_EQ(stored.recordCount(), 1);
    EXPECT_EQ(stored.asString("UNION_CODE"), "0013");
    EXPECT_EQ(stored.asString("REGION_ID"), "R44");
    EXPECT_EQ(stored.asString("MASTER_ORGID"), "O5");
}

TEST_F(UniUnionEdit, ARepeatedCodeIsRefusedByTheServer)
{
    TFrmUniUnionEdit dialog;
    fillModify(dialog, {}, QStringLiteral("0003"));
    // Without an id the row names no existing group that could already own 0003, so the code
    // counts as a repeat. Modify mode is needed only to stop show() from replacing 0003 with a
    // proposal.
    dialog.UnionId.clear();
    dialog.EditMode = RecordMode::Modify;
    dialog.show(); // no proposal, the boxes stay
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "info|集团编码重复！|提示");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Sends the dialog's traffic to a scripted server, so that a test chooses the answer and inspects
// the request. Answers must be queued before the save that uses them.
class UniUnionEditPost : public UniUnionEdit {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the scripted address set after it is the one that
        // stays in force.
        UniUnionEdit::SetUp();
        useServer(scripted.address());
    }
    // Queues one answer row as name and value pairs. UNION_ID is U9 for refusals as well, which
    // lets a test tell the server's id from the U1 that fillModify sets.
    void answer(const std::string& code)
    {
        // The arrays are spelled out because nlohmann turns a plain braced list of pairs that
        // begin with strings into an object.
        const json row =
            json::array({json::array({"RESULT_CODE", code}), json::array({"UNION_ID", "U9"})});
        scripted.enqueueJson("VelmoraServlet", {{"results", json::array({row})}});
    }
    ScriptedServer scripted;
};

TEST_F(UniUnionEditPost, PostsOneRowInItsOrder)
{
    answer("1");
    TFrmUniUnionEdit dialog;
    // The spaces must be trimmed before the parent's code is joined to the child's: 0012 and 05
    // are posted as 001205.
    fillModify(dialog, QStringLiteral(" 0012 "), QStringLiteral("05"));
    dialog.UnionId = QStringLiteral("U9");
    dialog.ParentId = QStringLiteral("U1");
    dialog.Record->setText("edUnion_NAME", QStringLiteral("  新集团 "));
    dialog.Record->setText("cbUnion_TYPE", QStringLiteral("1"));
    dialog.Record->setText("cxREMARK", QStringLiteral(" 备注 "));
    dialog.show();
    save(dialog);
    ASSERT_EQ(scripted.requestCount(), 1);
    const json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["className"], "com.business.admin.UniUnion");
    EXPECT_EQ(sent["methodName"], "insert_update_UniUnion");
    // JSON arrays compare element by element, so this fixes the order of the fields as well as
    // their values. The signed-in user's name is expected twice, as LAST_USER and as
    // LOG_USER_NAME.
    const json expected = json::array(
        {json::array({json::array({"UNION_ID", "U9"}), json::array({"PARENT_ID", "U1"}),
                      json::array({"UNION_CODE", "001205"}), json::array({"UNION_NAME", "新集团"}),
                      json::array({"UNION_TYPE", "1"}), json::array({"REGION_ID", "R11"}),
                      json::array({"MASTER_ORGID", "O7"}), json::array({"REMARK", "备注"}),
                      json::array({"LAST_USER", "张三"}), json::array({"LOG_USER_ID", "U001"}),
                      json::array({"LOG_USER_NAME", "张三"})})});
    EXPECT_EQ(sent["params"], expected);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(UniUnionEditPost, EveryAnswerHasItsBox)
{
    const struct {
        const char* code;
        const char* box;
        bool accepted;
    } cases[] = {{"-2", "info|机构已存在！|提示", false},
                 {"-1", "info|集团编码重复！|提示", false},
                 {"0", "info|保存失败！|提示", false},
                 {"7", "", false},
                 {"1", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        boxes->clear();
        answer(c.code);
        ClientDataSet groups;
        // The data set is already open here, so an accepted save adds its row to these fields
        // instead of creating them.
        groups.createDataSet({{"UNION_ID"},
                              {"UNION_CODE"},
                              {"PARENT_ID"},
                              {"UNION_NAME"},
                              {"UNION_TYPE"},
                              {"REGION_ID"},
                              {"REGION_NAME"},
                              {"MASTER_ORGID"},
                              {"MASTER_ORGNAME"},
                              {"REMARK"}});
        TFrmUniUnionEdit dialog;
        fillModify(dialog, {}, QStringLiteral("0020"));
        dialog.DataSet = &groups;
        dialog.show(); // filled as for a change: no proposal asked of the scripted server
        dialog.EditMode = RecordMode::Insert; // but saved as a new group, so it is appended
        save(dialog);
        EXPECT_EQ(OnlyBox(*boxes), c.box);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(groups.recordCount(), c.accepted ? 1 : 0);
        if (c.accepted) {
            // U9 comes from the answer. The dialog itself was filled with U1, so the row must take
            // the server's id.
            EXPECT_EQ(groups.asString("UNION_ID"), "U9");
        }
    }
}

TEST_F(UniUnionEditPost, AFailedPostIsShownAndTheDialogStays)
{
    // The answer carries HTTP status 422 with an error text in place of results, so there is no
    // result code to map.
    scripted.enqueueJson("VelmoraServlet", {{"error", "数据库忙"}}, 422);
    TFrmUniUnionEdit dialog;
    fillModify(dialog, {}, QStringLiteral("0020"));
    dialog.show();
    save(dialog);
    // Has to stop the test when no box was shown, because the next lines read the last one.
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().kind, MessageKind::Info);
    EXPECT_TRUE(boxes->last().text.contains(QStringLiteral("数据库忙")));
    EXPECT_EQ(boxes->last().title, "提示");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
