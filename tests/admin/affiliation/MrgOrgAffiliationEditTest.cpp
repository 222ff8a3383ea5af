// The affiliation edit dialog: code proposals, the code box, checks, the post and its answers.

#include "AffiliationFixture.h"

#include "admin/affiliation/FrmMrgOrgAffiliationEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/forms/TreeCodeBox.h"
#include "admin/common/server/SoapCtrl.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the affiliation edit dialog through its public fields, key presses and save, and compares
// the message boxes, the stored row, the attached row set and the text of the edit boxes. Mode,
// parent and parent code have to be in place before show(), because the tests read the proposed
// code straight after it. Inserts mostly run against the fixture's database. Where the posted
// request or a particular result code matters, a ScriptedServer is put in place of the real
// address just for the save. Codes are split in the dialog, parent part and own part, and joined
// again in what is stored.
class AffiliationEditTest : public AffiliationFixture {
protected:
    // An Insert dialog under the node of parentOrgId (top level when empty), shown.
    void openInsert(TFrmMrgOrgAffiliationEdit& dialog, const QString& parentOrgId,
                    const QString& parentCode, ClientDataSet* rows = nullptr)
    {
        dialog.Mode = RecordMode::Insert;
        dialog.DataSet = rows;
        dialog.ParentOrgId = parentOrgId;
        dialog.Record->setText("edParentCode", parentCode);
        dialog.show();
        // QWidget::hasFocus() is true only in the active window, so without this the focus checks
        // below and the check on leaving the code box would not work.
        QApplication::setActiveWindow(&dialog);
    }
    static QLineEdit* box(const TFrmMrgOrgAffiliationEdit& dialog, const char* name)
    {
        return child<QLineEdit>(&dialog, name);
    }
};

TEST_F(AffiliationEditTest, ProposedCodesTakeTheLastTwoDigitsOrFourAtTheTop)
{
    // At the top a number is padded to four digits but not cut: "1" gives "0001" and "10000" stays
    // whole. Below a parent the last two digits count, because the number is the full code plus
    // one: "103" gives "03", "100" gives "00", and a short "7" is padded to "07".
    const struct {
        const char* next;
        bool top;
        const char* proposed;
    } cases[] = {
        {"1", true, "0001"},      {"3", true, "0003"},      {"1234", true, "1234"},
        {"10000", true, "10000"}, {"01", false, "01"},      {"103", false, "03"},
        {"100", false, "00"},     {"1000201", false, "01"}, {"7", false, "07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TreeCode::Proposed(QString::fromLatin1(c.next), c.top), c.proposed) << c.next;
    // The level follows from the length: four digits are level 1 and every further pair adds one,
    // so the twelve digits of "000101010101" are level 5. An odd length, an empty code and
    // fourteen digits give "0".
    const struct {
        const char* code;
        const char* level;
    } levels[] = {{"0001", "1"},       {"000101", "2"},        {"00010101", "3"},
                  {"0001010101", "4"}, {"000101010101", "5"},  {"00010", "0"},
                  {"", "0"},           {"00010101010101", "0"}};
    for (const auto& l : levels)
        EXPECT_EQ(TreeCode::LevelOfCode(QString::fromLatin1(l.code)), l.level) << l.code;
}

TEST_F(AffiliationEditTest, NextCodeStatementsHaveTheirTextAndTheServerCountsOnFromThem)
{
    // The top level needs IS NULL in place of a comparison with an id. Both statements leave out
    // nodes flagged 'D', so the code of a deleted node at the end of the row is proposed again.
    EXPECT_EQ(TFrmMrgOrgAffiliationEdit::NextCodeSqlFor({}, true),
              " SELECT NVL(MAX(TREE_CODE)+1,'1') AS CODE  FROM BAS_ORG_AFFILIATION  WHERE"
              " PARENT_ORGID IS NULL and enable_flag <>'D' ");
    // The quote in the id is doubled, so O'1 stays one SQL literal.
    EXPECT_EQ(TFrmMrgOrgAffiliationEdit::NextCodeSqlFor(QStringLiteral("O'1"), false),
              " SELECT nvl(Max(TREE_CODE)+1,'01') AS CODE  FROM BAS_ORG_AFFILIATION  WHERE"
              " PARENT_ORGID='O''1' and enable_flag <>'D' ");

    // "00" after "99"; a parent without children starts at "01".
    exec(QStringLiteral("INSERT INTO BAS_ORG_AFFILIATION (AFFILIATION_ID, ORG_ID, PARENT_ORGID,"
                        " TREE_CODE, TREE_LEVEL, ENABLE_FLAG) VALUES"
                        " ('A99', 'O22', 'O5', '000299', '2', '1')"));
    // Worked through: 000299 + 1 is 300, whose last two digits are "00"; 000102 + 1 is 103 and
    // gives "03"; O2 has no children, so NVL supplies '01'; at the top 0002 + 1 is 3 and becomes
    // "0003".
    const struct {
        const char* parentOrgId;
        const char* parentCode;
        const char* proposed;
    } cases[] = {
        {"O5", "0002", "00"}, {"O1", "0001", "03"}, {"O2", "000101", "01"}, {"", "", "0003"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parentCode);
        TFrmMrgOrgAffiliationEdit dialog;
        openInsert(dialog, QString::fromLatin1(c.parentOrgId), QString::fromLatin1(c.parentCode));
        EXPECT_EQ(text(dialog, "edTREE_CODE"), c.proposed);
        // The level belongs to the joined code, not to the box: "0001" and "03" make "000103",
        // which is level 2.
        EXPECT_EQ(dialog.TreeLevel, TreeCode::LevelOfCode(c.parentCode + QString(c.proposed)));
    }
}

TEST_F(AffiliationEditTest, TheCodeBoxTakesDigitsOnlyAndRejectsPastedLettersOnLeaving)
{
    TFrmMrgOrgAffiliationEdit dialog;
    openInsert(dialog, QStringLiteral("O1"), QStringLiteral("0001"));
    QLineEdit* code = box(dialog, "edTREE_CODE");
    EXPECT_EQ(code->focusPolicy(), Qt::ClickFocus) << "no tab stop";
    EXPECT_TRUE(box(dialog, "edParentCode")->isReadOnly());
    EXPECT_TRUE(box(dialog, "edParentName")->isReadOnly());
    code->setFocus();
    // The box already holds the proposed "03". It has to be emptied first, or the two-digit limit
    // would leave no room for the typed digits.
    code->clear();
    QTest::keyClicks(code, QStringLiteral("a1-b2 3"));
    EXPECT_EQ(code->text(), QStringLiteral("12")) << "letters dropped, two digits below a parent";
    EXPECT_EQ(boxes->count(), 0);

    // setText() puts the letter in without a key press, so the check made when the focus leaves
    // the box has to catch it.
    code->setText(QStringLiteral("x5")); // pasted
    box(dialog, "edOrgName")->setFocus();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("warning|编码中含有非法字符！|警告"));
    EXPECT_EQ(code->text(), QStringLiteral("0001")) << "the parent code, refused on save";
    EXPECT_TRUE(code->hasFocus());

    boxes->clear();
    // With an organisation chosen, the code is the one thing left to refuse: the box now holds the
    // four digits "0001" where two are expected.
    dialog.ChosenOrgId = QStringLiteral("O20");
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|请输入 2 位编码！|提示"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BAS_ORG_AFFILIATION WHERE ORG_ID = 'O20'"), "0");

    // Four digits at the top level.
    TFrmMrgOrgAffiliationEdit top;
    // No parent means a top-level node with four digits: of "12x345" the letter is dropped, and
    // the 5 no longer fits.
    openInsert(top, {}, {});
    EXPECT_EQ(top.windowTitle(), QStringLiteral("机构从属维护"));
    QLineEdit* topCode = box(top, "edTREE_CODE");
    topCode->setFocus();
    topCode->clear();
    QTest::keyClicks(topCode, QStringLiteral("12x345"));
    EXPECT_EQ(topCode->text(), QStringLiteral("1234"));
}

TEST_F(AffiliationEditTest, EnterMovesOnLikeTabAndNeverSaves)
{
    TFrmMrgOrgAffiliationEdit dialog;
    openInsert(dialog, QStringLiteral("O1"), QStringLiteral("0001"));
    // The proposed code and this organisation make the dialog ready to save. If Enter pressed the
    // button, a row for O20 would appear and the count below would not be "0".
    dialog.ChosenOrgId = QStringLiteral("O20");
    auto* BtnSave = child<QPushButton>(&dialog, "BtnSave");
    BtnSave->setFocus();
    QTest::keyClick(BtnSave, Qt::Key_Return);
    EXPECT_TRUE(child<QPushButton>(&dialog, "BtnClose")->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BAS_ORG_AFFILIATION WHERE ORG_ID = 'O20'"), "0");
}

TEST_F(AffiliationEditTest, SaveChecksCodeLengthThenOrganisationAndPostsNothing)
{
    // The length must match exactly, so "0003" below a parent is refused just like "1". The last
    // case has a good code and no organisation, which is how it gets past the code check to the
    // second one.
    const struct {
        const char* parentOrgId;
        const char* parentCode;
        const char* code;
        const char* orgId;
        QString box;
    } cases[] = {
        {"", "", "123", "O20", QStringLiteral("info|请输入 4 位编码！|提示")},
        {"", "", "", "O20", QStringLiteral("info|请输入 4 位编码！|提示")},
        {"O1", "0001", "1", "O20", QStringLiteral("info|请输入 2 位编码！|提示")},
        {"O1", "0001", "0003", "O20", QStringLiteral("info|请输入 2 位编码！|提示")},
        {"O1", "0001", "03", "", QStringLiteral("info|请选择机构！|提示")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parentCode) + "+" + c.code);
        TFrmMrgOrgAffiliationEdit dialog;
        openInsert(dialog, QString::fromLatin1(c.parentOrgId), QString::fromLatin1(c.parentCode));
        // Replaces the code proposed on opening; set before openInsert, it could be overwritten by
        // the proposal.
        dialog.Record->setText("edTREE_CODE", QString::fromLatin1(c.code));
        dialog.ChosenOrgId = QString::fromLatin1(c.orgId);
        boxes->clear();
        save(dialog);
        EXPECT_EQ(OnlyBox(*boxes), c.box);
        // A refused code takes the focus back to its box so that the operator can type at once.
        // The case about the organisation is left out of this check.
        if (c.box.contains(QStringLiteral("编码"))) {
            EXPECT_TRUE(box(dialog, "edTREE_CODE")->hasFocus());
        }
        EXPECT_TRUE(dialog.isVisible());
    }
    // Counts deleted nodes too, as there is no filter on the flag; a row written by any of the
    // cases would change the ten.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BAS_ORG_AFFILIATION"), "10");
}

TEST_F(AffiliationEditTest, InsertPostsTheNodeAppendsItToAClosedSetAndProposesTheNext)
{
    // The set has no fields and is not open. The dialog has to create the six columns itself
    // before it can append, which the checks on active() and on the field list below rely on.
    ClientDataSet rows; // the window has not queried yet
    TFrmMrgOrgAffiliationEdit dialog;
    openInsert(dialog, QStringLiteral("O1"), QStringLiteral("0001"), &rows);
    ASSERT_EQ(text(dialog, "edTREE_CODE"), QStringLiteral("03"));
    box(dialog, "edOrgName")->setText(QStringLiteral("协和"));
    // Enter in the organisation box opens the picker on its text.
    QString offered;
    EXPECT_TRUE(DriveModal<TFrmOrgSelect>(
        [&] { QTest::keyClick(box(dialog, "edOrgName"), Qt::Key_Return); },
        [&](TFrmOrgSelect* picker) {
            // Read while the picker is open: the text typed in the organisation box must arrive as
            // its search text.
            offered = picker->BaseSql + '|' + picker->searchText();
            child<QPushButton>(picker, "BtnSelect")->click();
        }));
    EXPECT_EQ(offered, QStringLiteral("SELECT * FROM BAS_ORG WHERE LAST_OPERATE<>'D' |协和"));
    EXPECT_EQ(dialog.ChosenOrgId, QStringLiteral("O20"));
    EXPECT_EQ(dialog.ChosenOrgAbbr, QStringLiteral("协和医院"));
    EXPECT_EQ(text(dialog, "edOrgName"), QStringLiteral("北京协和医院"));

    QApplication::setActiveWindow(&dialog); // back from the picker
    // Moves the focus away from the organisation box, so that finding it there after the save
    // shows that the save put it back.
    box(dialog, "edTREE_CODE")->setFocus();
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), QString());
    EXPECT_TRUE(dialog.isVisible()) << "insert mode stays open";
    // The stored code is the parent's "0001" joined with the "03" of the box, at level 2.
    EXPECT_EQ(storedNode("O20"), QStringLiteral("O20/O1/000103/2/1"));
    ASSERT_TRUE(rows.active());
    EXPECT_EQ(rows.fields().size(), 6);
    EXPECT_EQ(rows.fields()[rows.fieldIndex("ORG_NAME")].size, 150);
    ASSERT_EQ(rows.recordCount(), 1);
    const QStringList values{rows.asString("ORG_ID"),    rows.asString("PARENT_ORGID"),
                             rows.asString("TREE_CODE"), rows.asString("TREE_LEVEL"),
                             rows.asString("ORG_NAME"),  rows.asString("ORG_ABBR")};
    EXPECT_EQ(values.join('/'), QStringLiteral("O20/O1/000103/2/北京协和医院/协和医院"));
    // Ready for the next node under the same parent.
    EXPECT_EQ(text(dialog, "edOrgName"), QString());
    // The chosen id is cleared together with the name; if it stayed, the next save could post O20
    // again under an empty name box. The new proposal already counts the saved node: 000103 + 1
    // ends in "04".
    EXPECT_EQ(dialog.ChosenOrgId, QString());
    EXPECT_EQ(text(dialog, "edTREE_CODE"), QStringLiteral("04"));
    EXPECT_TRUE(box(dialog, "edOrgName")->hasFocus());
}

TEST_F(AffiliationEditTest, TakenOrganisationsAndCodesAreRefusedAndTheBoxesKept)
{
    // With O4 both the organisation and the code clash, and the box names the organisation, so
    // that check comes first. O24 gets past it, since its node is deleted, and then fails on the
    // code.
    const struct {
        const char* code;
        const char* orgId;
        QString box;
    } cases[] = {
        {"02", "O4", QStringLiteral("info|已存在该机构，不能保存！|提示")}, // O4 has a node
        {"02", "O20", QStringLiteral("info|编码重复！|提示")}, // 000102 is taken
        {"02", "O24", QStringLiteral("info|编码重复！|提示")}, // a deleted node's org is free
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orgId);
        ClientDataSet rows;
        TFrmMrgOrgAffiliationEdit dialog;
        openInsert(dialog, QStringLiteral("O1"), QStringLiteral("0001"), &rows);
        dialog.Record->setText("edTREE_CODE", QString::fromLatin1(c.code));
        dialog.ChosenOrgId = QString::fromLatin1(c.orgId);
        dialog.Record->setText("edOrgName", QStringLiteral("某机构"));
        boxes->clear();
        save(dialog);
        EXPECT_EQ(OnlyBox(*boxes), c.box);
        EXPECT_EQ(text(dialog, "edTREE_CODE"), QString::fromLatin1(c.code));
        EXPECT_EQ(text(dialog, "edOrgName"), QStringLiteral("某机构"));
        // A refused save must not open the set, or the window would show a node that was not
        // stored.
        EXPECT_FALSE(rows.active());
    }
}

TEST_F(AffiliationEditTest, ModifyPostsTheOldIdAndClosesWithOk)
{
    TFrmMrgOrgAffiliationEdit dialog;
    dialog.Mode = RecordMode::Modify;
    // The old id is kept apart from the chosen one, because the organisation itself may change:
    // the request below carries O2 as ID and O21 as ORG_ID.
    dialog.OldOrgId = dialog.ChosenOrgId = QStringLiteral("O2");
    dialog.ChosenOrgAbbr = QStringLiteral("华山医院");
    dialog.ParentOrgId = QStringLiteral("O1");
    dialog.Record->setText("edParentCode", QStringLiteral("0001"));
    dialog.Record->setText("edTREE_CODE", QStringLiteral("01"));
    dialog.Record->setText("edOrgName", QStringLiteral("复旦大学附属华山医院"));
    dialog.show();
    EXPECT_EQ(text(dialog, "edTREE_CODE"), QStringLiteral("01")) << "no proposal when modifying";
    EXPECT_EQ(dialog.TreeLevel, QStringLiteral("2"));

    // Typing in the organisation box drops the chosen one: the list must not show a
    // name that is not the node's organisation.
    QTest::keyClicks(box(dialog, "edOrgName"), QStringLiteral("x"));
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|请选择机构！|提示"));
    // Picking comes before the switch to the scripted server, which has one answer queued, meant
    // for the save.
    pickOrg([&] { child<QToolButton>(&dialog, "edOrgNameButton")->click(); },
            QStringLiteral("华西"));

    ScriptedServer scripted;
    // An answer is a list of results, each a list of rows, each row a list of name and value
    // pairs; here one row with RESULT_CODE "1", which means saved.
    scripted.enqueueJson("VelmoraServlet",
                         {{"results", nlohmann::json::array({nlohmann::json::array(
                                          {nlohmann::json::array({"RESULT_CODE", "1"})})})}});
    const QString realServer = SoapCtrl->ServerAddress();
    useServer(scripted.address());
    boxes->clear();
    dialog.Record->setText("edTREE_CODE", QStringLiteral("09"));
    save(dialog);
    // The real address is put back before the checks, so a failing one cannot leave the scripted
    // server in use.
    useServer(realServer);
    EXPECT_EQ(OnlyBox(*boxes), QString());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const nlohmann::json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["className"], "com.business.basedata.OrgAffiliationManager");
    EXPECT_EQ(sent["methodName"], "insertUpdateOrgAffiliation");
    // The parameters are pairs in a list, not an object, so their order is part of the comparison.
    // "000109" is the parent code joined with the "09" typed last.
    EXPECT_EQ(sent["params"][0].dump(),
              R"([["ID","O2"],["ORG_ID","O21"],["PARENT_ORGID","O1"],["TREE_CODE","000109"],)"
              R"(["TREE_LEVEL","2"],["LAST_USER","张三"],["LOG_USER_ID","U001"],)"
              R"(["LOG_USER_NAME","张三"]])");
}

TEST_F(AffiliationEditTest, FailedSaveShowsTheMessageAndKeepsTheDialogOpen)
{
    const struct {
        const char* code;
        // "0" has its own message. An unknown code such as "5" shows no box, yet it must not count
        // as saved: the dialog stays open and the set closed.
        QString box;
    } cases[] = {{"0", QStringLiteral("info|保存失败！|提示")}, {"5", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ClientDataSet rows;
        TFrmMrgOrgAffiliationEdit dialog;
        openInsert(dialog, QStringLiteral("O1"), QStringLiteral("0001"), &rows);
        dialog.ChosenOrgId = QStringLiteral("O20");
        ScriptedServer scripted;
        scripted.enqueueJson(
            "VelmoraServlet",
            {{"results", nlohmann::json::array({nlohmann::json::array(
                             {nlohmann::json::array({"RESULT_CODE", c.code})})})}});
        const QString realServer = SoapCtrl->ServerAddress();
        // The dialog was opened against the real server, which answered the query for the next
        // code; from here the scripted one answers the save.
        useServer(scripted.address());
        boxes->clear();
        save(dialog);
        useServer(realServer);
        EXPECT_EQ(OnlyBox(*boxes), c.box);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(rows.active());
    }

    // The server is down while the dialog is open.
    TFrmMrgOrgAffiliationEdit dialog;
    openInsert(dialog, QStringLiteral("O1"), QStringLiteral("0001"));
    dialog.ChosenOrgId = QStringLiteral("O20");
    dialog.Record->setText("edOrgName", QStringLiteral("北京协和医院"));
    useServer(QStringLiteral("http://127.0.0.1:1"));
    boxes->clear();
    save(dialog);
    // The text is left open, as it depends on how the connection fails; kind, title and the kept
    // input are what count.
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().kind, MessageKind::Info);
    EXPECT_EQ(boxes->last().title, QStringLiteral("提示"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(text(dialog, "edOrgName"), QStringLiteral("北京协和医院"));
    EXPECT_EQ(text(dialog, "edTREE_CODE"), QStringLiteral("03"));
}

} // namespace
