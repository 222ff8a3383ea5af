/*
 * Drives the dialog for a group's review rule and the two change-log viewers through their
 * widgets, and checks the outcome on screen and in the database. A test seeds or clears rows with
 * exec(), sets the keys on the dialog, calls show() to load, and then reaches the controls by
 * object name. The keys have to come before show(), because loading uses them. Rule changes are
 * verified by reading UNI_UNION_RULE directly, except where a scripted server supplies the reply.
 * The final test compares the statements built by the dialogs with their full text.
 */
#include "UnionFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/MrgUpdateLog.h"
#include "admin/common/forms/UpdateLog.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/PageGuide.h"
#include "admin/union/FrmUniRuleConfigure.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SoapCtrlSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The widget pointers are null until open() has run. They belong to the current dialog, so a
// further open() replaces both the dialog and the pointers.
class RuleConfigureTest : public UnionFixture {
protected:
    // The group id is set before show() because the stored rules are loaded for it. The closing
    // ASSERT leaves this helper only, not the calling test, which is how googletest treats a fatal
    // failure in a helper function.
    void open(const QString& unionId)
    {
        dialog = std::make_unique<TFrmUniRuleConfigure>();
        dialog->UnionId = unionId;
        dialog->show();
        flag = dialog->findChild<QCheckBox*>(QStringLiteral("JTCGDSH_FLAG"));
        org = dialog->findChild<QWidget*>(QStringLiteral("UNI_JTCGDSH_Org"));
        orgText = dialog->findChild<QLineEdit*>(QStringLiteral("UNI_JTCGDSH_OrgText"));
        apply = dialog->findChild<QPushButton*>(QStringLiteral("btnSave"));
        ok = dialog->findChild<QPushButton*>(QStringLiteral("BtnOk"));
        ASSERT_TRUE(flag && org && orgText && apply && ok);
    }
    // Reads the stored value from the table and not from the dialog, so a test sees what was
    // really saved.
    QVariant rule(const QString& unionId, const QString& code)
    {
        return scalar(QStringLiteral("SELECT RULE_VALUE FROM UNI_UNION_RULE WHERE UNION_ID='%1' "
                                     "AND RULE_CODE='%2'")
                          .arg(unionId, code));
    }

    std::unique_ptr<TFrmUniRuleConfigure> dialog;
    QCheckBox* flag = nullptr;
    QWidget* org = nullptr;
    QLineEdit* orgText = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* ok = nullptr;
};

TEST_F(RuleConfigureTest, GroupWithoutRulesOpensOffAndSendsNothingWhenLeftOff)
{
    open(QStringLiteral("U1"));
    EXPECT_FALSE(flag->isChecked());
    EXPECT_FALSE(org->isEnabled());
    EXPECT_TRUE(orgText->text().isEmpty());
    EXPECT_FALSE(apply->isEnabled());

    MessageBoxRecorder shownBoxes;
    flag->click();
    EXPECT_TRUE(org->isEnabled());
    EXPECT_TRUE(apply->isEnabled());
    // Review is on but no organisation is chosen, so the save is refused with a prompt and the
    // dialog must stay open for the user to complete it.
    ok->click();
    ASSERT_EQ(shownBoxes.count(), 1);
    EXPECT_EQ(shownBoxes.last().text, QStringLiteral("请选择审核机构！"));
    EXPECT_TRUE(dialog->isVisible());

    // Switching off again returns to the state that was loaded. Applying it settles the change and
    // disables the button, but brings no second box and writes no row for a group that had none.
    flag->click();
    apply->click();
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(shownBoxes.count(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UNI_UNION_RULE WHERE UNION_ID='U1'")),
              QStringLiteral("0"));
}

TEST_F(RuleConfigureTest, SwitchingStoredReviewOffPostsOnlyTheFlag)
{
    open(QStringLiteral("U4"));
    EXPECT_TRUE(flag->isChecked());
    EXPECT_TRUE(org->isEnabled());
    EXPECT_EQ(orgText->text(), QStringLiteral("华山医院"));
    EXPECT_FALSE(apply->isEnabled()) << "loading is no change";

    MessageBoxRecorder shownBoxes;
    // Switching review off disables the organisation field but keeps its text, so review can be
    // switched on again later without choosing anew.
    flag->click();
    EXPECT_FALSE(org->isEnabled());
    EXPECT_EQ(orgText->text(), QStringLiteral("华山医院"));
    apply->click();
    EXPECT_EQ(shownBoxes.count(), 0);
    // The flag row changes to 0 while the organisation row still holds O1. That kept value is what
    // the second half of the test relies on.
    EXPECT_EQ(rule(QStringLiteral("U4"), QStringLiteral("UNI_JTCGDSH")), QStringLiteral("0"));
    EXPECT_EQ(rule(QStringLiteral("U4"), QStringLiteral("UNI_JTCGDSH_ORGID")),
              QStringLiteral("O1"));

    // Back on with the kept organisation: both rows, and "确认" closes.
    flag->click();
    // Confirming saves and closes in one step, without the apply button being pressed first.
    ok->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(rule(QStringLiteral("U4"), QStringLiteral("UNI_JTCGDSH")), QStringLiteral("1"));
}

TEST_F(RuleConfigureTest, ReviewSwitchedOffAfterApplyingItInTheSameSessionIsSent)
{
    // Only the flag row is deleted. The row with the code UNI_JTCGDSH_ORGID stays, so U4 opens
    // switched off but can be switched on and applied without the prompt for an organisation.
    exec(QStringLiteral("DELETE FROM UNI_UNION_RULE WHERE RULE_CODE='UNI_JTCGDSH'"));
    open(QStringLiteral("U4"));
    ASSERT_FALSE(flag->isChecked());
    flag->click();
    apply->click();
    ASSERT_EQ(rule(QStringLiteral("U4"), QStringLiteral("UNI_JTCGDSH")), QStringLiteral("1"));
    // Off is also the state in which the dialog was opened, with no stored flag. It must still be
    // sent now, so the comparison has to be with the last applied state and not with the one first
    // loaded.
    flag->click();
    apply->click();
    EXPECT_EQ(rule(QStringLiteral("U4"), QStringLiteral("UNI_JTCGDSH")), QStringLiteral("0"));
}

// A refused save is told as "设置失败！" (and "确认" still closes); other codes say nothing.
TEST_F(RuleConfigureTest, ARefusedSaveSaysSo)
{
    // Code 0 is the refusal that must be reported; 5 stands for a code without a message of its
    // own.
    for (const char* code : {"0", "5"}) {
        SCOPED_TRACE(code);
        // The dialog has to load from the real server, so it is opened before the address is
        // switched. The scripted server stores nothing, so U4 is still switched on when the second
        // round opens it.
        open(QStringLiteral("U4"));
        flag->click(); // off: the stored flag row is posted
        ScriptedServer scripted;
        // A reply row is a list of name and value pairs, and results is a list of such rows. For
        // code 0 this gives [[["RESULT_CODE","0"]]].
        const auto row = nlohmann::json::array({nlohmann::json::array({"RESULT_CODE", code})});
        scripted.enqueueJson("VelmoraServlet", {{"results", nlohmann::json::array({row})}});
        const QString realServer = SoapCtrl->ServerAddress();
        SoapCtrlSession::use(scripted.address());
        MessageBoxRecorder shownBoxes;
        ok->click();
        // The address is shared beyond this dialog, so it is put back straight after the click,
        // before an assertion can leave the test and before the next round loads.
        SoapCtrlSession::use(realServer);
        EXPECT_EQ(scripted.requestCount(), 1);
        if (QString::fromLatin1(code) == "0") {
            ASSERT_EQ(shownBoxes.count(), 1);
            EXPECT_EQ(shownBoxes.last().kind, MessageKind::Error);
            EXPECT_EQ(shownBoxes.last().text, QStringLiteral("设置失败！"));
            EXPECT_EQ(shownBoxes.last().title, QStringLiteral("错误"));
        } else {
            EXPECT_EQ(shownBoxes.count(), 0);
        }
    }
}

class UpdateLogTest : public UnionFixture { };

TEST_F(UpdateLogTest, TwoKeyViewerQueriesOnlyWithAllThreeInputs)
{
    // Both rows share the table and the first key and differ in the second key. Finding one row
    // for P1, and not two, proves that the second key takes part in the query.
    exec(QStringLiteral("INSERT INTO SYS_UPDATE_LOG (TABLE_NAME, KEY_ID1, KEY_ID2, USER_NAME, "
                        "OPTION_TYPE, OPTION_DATE) VALUES ('UNI_PRODUCT', 'U1', 'P1', '李四', '1', "
                        "'2026-12-01 08:00:00'), ('UNI_PRODUCT', 'U1', 'P2', '李四', '1', "
                        "'2026-12-01 08:00:00')"));
    // A count of -1 means that no query may be sent at all. That differs from 0, where the query
    // runs and finds nothing, as for P9.
    struct Case {
        QString key2;
        int rows;
    };
    for (const Case& c :
         {Case{QString(), -1}, Case{QStringLiteral("P1"), 1}, Case{QStringLiteral("P9"), 0}}) {
        TFrmMrgUpdateLog log;
        log.TableName = QStringLiteral("UNI_PRODUCT");
        log.KeyId1 = QStringLiteral("U1");
        log.KeyId2 = c.key2;
        log.show();
        auto* cdsLog = log.findChild<ClientDataSet*>(QStringLiteral("cdsLog"));
        ASSERT_NE(cdsLog, nullptr);
        if (c.rows < 0)
            EXPECT_FALSE(cdsLog->active()) << "never queried";
        else
            EXPECT_EQ(cdsLog->recordCount(), c.rows) << c.key2.toStdString();
    }
}

TEST_F(UpdateLogTest, OneKeyViewerPagesNewestFirstShowsKindsAndClosesOnEsc)
{
    // The rows are inserted out of date order: the 1st, the 3rd, then the 2nd of the month. The
    // viewer must list them as 3rd, 2nd, 1st. The newest row belongs to A2 and must not appear,
    // which leaves a total of 3.
    exec(QStringLiteral(
        "INSERT INTO SYS_UPDATE_LOG (TABLE_NAME, KEY_ID1, USER_NAME, OPTION_TYPE, OPTION_DATE) "
        "VALUES ('SYS_AFFICHE', 'A1', '甲', '1', '2026-12-01 08:00:00'), "
        "('SYS_AFFICHE', 'A1', '乙', '3', '2026-12-03 08:00:00'), "
        "('SYS_AFFICHE', 'A1', '丙', '2', '2026-12-02 08:00:00'), "
        "('SYS_AFFICHE', 'A2', '丁', '6', '2026-12-04 08:00:00')"));
    TFrmUpdateLog log;
    log.TableName = QStringLiteral("SYS_AFFICHE");
    log.KeyId1 = QStringLiteral("A1");
    log.show();
    auto* cdsLog = log.findChild<ClientDataSet*>(QStringLiteral("Cds_log"));
    auto* pager = log.findChild<TPageGuide*>(QStringLiteral("PageGuide1"));
    auto* grid = log.findChild<DataGridView*>(QStringLiteral("GridLogView"));
    ASSERT_TRUE(cdsLog && pager && grid);
    EXPECT_EQ(pager->RecordCount(), 3);
    QStringList users;
    for (cdsLog->first(); !cdsLog->eof(); cdsLog->next())
        users << cdsLog->asString(QStringLiteral("USER_NAME"));
    EXPECT_EQ(users, (QStringList{"乙", "丙", "甲"}));
    // Row 0 is the newest entry, stored with OPTION_TYPE 3. The grid has to show the caption for
    // that code and not the digit.
    const QModelIndex kind = grid->model()->index(0, 1);
    EXPECT_EQ(kind.data().toString(), QStringLiteral("审核"));

    // The key goes to the grid and not to the window, so this also checks that Escape closes the
    // viewer while the grid receives the input.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(log.isVisible());
}

TEST_F(UpdateLogTest, OneKeyViewerOfRecordWithoutHistoryIsEmpty)
{
    TFrmUpdateLog log;
    log.TableName = QStringLiteral("SYS_AFFICHE");
    // No log rows are inserted for this key, so the pager total and the dataset must both come out
    // as 0.
    log.KeyId1 = QStringLiteral("A9");
    log.show();
    EXPECT_EQ(log.findChild<TPageGuide*>(QStringLiteral("PageGuide1"))->RecordCount(), 0);
    EXPECT_EQ(log.findChild<ClientDataSet*>(QStringLiteral("Cds_log"))->recordCount(), 0);
}

TEST_F(UpdateLogTest, RuleAndLogStatementsHaveTheirText)
{
    struct Statement {
        const char* name;
        QString built;
        QString expected;
    };
    // The statements are compared character by character, so spacing counts too. The key P'1 has
    // to appear as 'P''1': doubling the quote keeps it inside the SQL literal instead of ending
    // it.
    const QList<Statement> statements{
        {"stored rules", TFrmUniRuleConfigure::RulesSql("U1"),
         "SELECT * FROM UNI_Union_RULE WHERE Union_ID='U1'"},
        {"live member organisations", TFrmUniRuleConfigure::MemberOrgSql("U1"),
         " SELECT    A.*   FROM UNI_UNION C,    UNI_ORG B,    BAS_ORG A  WHERE"
         " C.UNION_ID='U1'   AND C.UNION_ID=B.UNION_ID    AND B.ORG_ID=A.ORG_ID    AND"
         " B.LAST_OPERATE <> 'D' "},
        {"two-key log", TFrmMrgUpdateLog::LogSql("UNI_PRODUCT", "U1", "P'1"),
         " SELECT * FROM SYS_UPDATE_LOG WHERE TABLE_NAME='UNI_PRODUCT' AND KEY_ID1='U1'"
         " AND KEY_ID2='P''1'"},
        {"one-key log", TFrmUpdateLog::LogSql("SYS_AFFICHE", "A1"),
         " SELECT * FROM SYS_UPDATE_LOG  WHERE TABLE_NAME='SYS_AFFICHE' AND KEY_ID1 ="
         " 'A1' ORDER BY OPTION_DATE DESC"},
    };
    for (const Statement& s : statements) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.built, s.expected);
    }
}

} // namespace
