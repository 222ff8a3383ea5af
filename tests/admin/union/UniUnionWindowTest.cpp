/*
 * Drives the group window through its actions, keys and dialogs, then checks its two lists, the
 * enabled actions, the message boxes and the database. A query fills cdsUnion, the current row of
 * cdsUnion decides what cdsOrg holds, and both decide which actions are enabled. Tests therefore
 * query first, then focus a group, then trigger an action. A MessageBoxRecorder has to exist
 * before an action that may ask or report something, and its list gives the answers in advance.
 * Some tests change the server address to provoke failures or chosen answers.
 */
#include "UnionFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/TreeListView.h"
#include "admin/union/FrmUniUnion.h"
#include "admin/union/FrmUniUnionEdit.h"
#include "admin/union/FrmUniUnionOrgEdit.h"
#include "admin/union/FrmUniUnionOrgNew.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SoapCtrlSession.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Gives each test one shown window and the four children it works with. They are looked up by
// object name, so renaming edInfo, TreeGrid, cdsUnion or cdsOrg in the window makes SetUp fail,
// and googletest then skips the test body.
class UnionWindowTest : public UnionFixture {
protected:
    void SetUp() override
    {
        UnionFixture::SetUp();
        window = std::make_unique<TFrmUniUnion>();
        // The unique_ptr owns the window. With delete-on-close on, Qt would delete it when it
        // closes, and reset() in TearDown would delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        edInfo = window->findChild<QLineEdit*>(QStringLiteral("edInfo"));
        tree = window->findChild<TreeListView*>(QStringLiteral("TreeGrid"));
        cdsUnion = window->findChild<ClientDataSet*>(QStringLiteral("cdsUnion"));
        cdsOrg = window->findChild<ClientDataSet*>(QStringLiteral("cdsOrg"));
        ASSERT_TRUE(edInfo && tree && cdsUnion && cdsOrg);
    }
    // The window goes before the base fixture is torn down, the reverse of SetUp, so it cannot
    // outlive anything the base provides.
    void TearDown() override
    {
        window.reset();
        UnionFixture::TearDown();
    }

    // Tests read the datasets as soon as this returns, so they count on the action finishing its
    // loading before trigger() comes back. An empty text brings all six groups.
    void query(const QString& text)
    {
        edInfo->setText(text);
        action(window.get(), "ActionQuery")->trigger();
    }
    // Moves the current row of cdsUnion, from which the window takes its focused group. When the
    // code is missing, the assertion leaves only this helper and the calling test still runs on.
    void focusGroup(const QString& code)
    {
        ASSERT_TRUE(cdsUnion->locate(QStringLiteral("UNION_CODE"), {code})) << code.toStdString();
    }
    bool enabled(const char* name) { return action(window.get(), name)->isEnabled(); }
    void pressF3() { QTest::keyClick(tree, Qt::Key_F3); }
    // Triggers a window action that opens a modal Dialog and hands the dialog to act.
    template <class Dialog>
    void openFromAction(const char* name, const std::function<void(Dialog*)>& act)
    {
        // The callback runs while trigger() is still waiting in the dialog, so locals captured by
        // reference are set once this returns. Dialog cannot be deduced from a lambda, which is
        // why callers name it.
        EXPECT_TRUE(DriveModal<Dialog>([&] { action(window.get(), name)->trigger(); }, act))
            << name;
    }

    // Owns everything below: the raw pointers refer to children of the window and dangle once it
    // is reset.
    std::unique_ptr<TFrmUniUnion> window;
    QLineEdit* edInfo = nullptr;
    TreeListView* tree = nullptr;
    ClientDataSet* cdsUnion = nullptr;
    ClientDataSet* cdsOrg = nullptr;
};

// The first query has to fill both lists, otherwise the zero counts after the second would prove
// nothing. Without a current group, creating a new top-level one is still possible, and the focus
// returns to the search text for another try.
TEST_F(UnionWindowTest, QueryWithoutMatchEmptiesBothListsAndLeavesOnlyNewGroup)
{
    query(QStringLiteral("华东一组"));
    ASSERT_EQ(cdsUnion->recordCount(), 1);
    EXPECT_EQ(cdsOrg->recordCount(), 2);

    query(QStringLiteral("没有这个集团"));
    EXPECT_EQ(cdsUnion->recordCount(), 0);
    EXPECT_EQ(cdsOrg->recordCount(), 0);
    EXPECT_EQ(window->focusWidget(), edInfo);
    EXPECT_TRUE(enabled("UniNew"));
    for (const char* name : {"UniChildNew", "UniModify", "UniDelete", "OrgNew", "OrgModify",
                             "OrgDelete", "ActUniProduct", "ActMemberType", "ActRuleConfigure"})
        EXPECT_FALSE(enabled(name)) << name;
}

// The search text is trimmed and compared in upper case with code and name, and a quote in it is
// doubled for the statement. Here " ABC'" becomes ABC' and finds the name abc'组 of U3.
TEST_F(UnionWindowTest, QueryFindsCodeOrNameCaseInsensitivelyAndLoadsFirstGroupsMembers)
{
    exec(QStringLiteral("UPDATE UNI_UNION SET UNION_NAME = 'abc''组' WHERE UNION_ID = 'U3'"));
    query(QStringLiteral(" ABC'"));
    ASSERT_EQ(cdsUnion->recordCount(), 1);
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_ID")), QStringLiteral("U3"));
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("REGION_NAME")), QStringLiteral("上海市"));
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("MASTER_ORGNAME")), QStringLiteral("国药控股"));

    // Part of a code is enough: 00010 is contained in 000101 and 000102 but not in 0001 or 000201.
    // The first row becomes current by itself, so its two members are loaded as well.
    query(QStringLiteral("00010"));
    EXPECT_EQ(cdsUnion->recordCount(), 2); // 000101 and 000102, parent not loaded
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_CODE")), QStringLiteral("000101"));
    EXPECT_EQ(cdsOrg->recordCount(), 2);
}

// Visits three kinds of groups: 0001 has children and no members, 000101 is a leaf with two
// members, and 0002 has children again. Each move has to reload cdsOrg and set the actions anew;
// the last step shows that the members of 000101 do not linger.
TEST_F(UnionWindowTest, FocusedGroupDrivesMembersAndDeletion)
{
    query(QString());
    ASSERT_EQ(cdsUnion->recordCount(), 6);
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_CODE")), QStringLiteral("0001"));
    EXPECT_FALSE(enabled("UniDelete")) << "0001 has children";
    EXPECT_EQ(cdsOrg->recordCount(), 0);

    focusGroup(QStringLiteral("000101"));
    EXPECT_TRUE(enabled("UniDelete"));
    EXPECT_EQ(cdsOrg->recordCount(), 2);
    EXPECT_TRUE(enabled("OrgModify"));

    focusGroup(QStringLiteral("0002"));
    EXPECT_FALSE(enabled("UniDelete"));
    EXPECT_EQ(cdsOrg->recordCount(), 0);
    EXPECT_FALSE(enabled("OrgDelete"));
}

TEST_F(UnionWindowTest, ChildOfDeepestGroupIsRefusedWithoutDialog)
{
    query(QString());
    focusGroup(QStringLiteral("000300000001"));
    MessageBoxRecorder shownBoxes;
    bool dialogOpened = false;
    // A zero timer fires as soon as an event loop runs. If a dialog did open, its modal loop would
    // run this, note the dialog and close it, so the test fails in a check and does not hang.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogOpened = true;
            modal->close();
        }
    });
    action(window.get(), "UniChildNew")->trigger();
    // Without a dialog the timer may not have run yet. It has to fire here, while dialogOpened,
    // captured by reference, is still in scope.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogOpened);
    ASSERT_EQ(shownBoxes.count(), 1);
    EXPECT_EQ(shownBoxes.last().kind, MessageKind::Info);
    EXPECT_EQ(shownBoxes.last().text, QStringLiteral("不能添加下级！"));
    EXPECT_EQ(shownBoxes.last().title, QStringLiteral("提示"));
}

// The dialog shows the code in two parts, the parent's 0001 and the group's own 01. Saving 07
// joins them to 000107. UNION_ID stays U2, so the row is changed in place, and the database is
// read separately to show that more than the list has changed.
TEST_F(UnionWindowTest, ModifyingSecondLevelGroupSplitsAndJoinsTheCode)
{
    query(QString());
    focusGroup(QStringLiteral("000101"));
    MessageBoxRecorder shownBoxes;
    QString shownCode, shownParentCode, shownParentName;
    openFromAction<TFrmUniUnionEdit>("UniModify", [&](TFrmUniUnionEdit* dialog) {
        shownCode = dialog->Record->text("edUnion_CODE");
        shownParentCode = dialog->Record->text("edParentCode");
        shownParentName = dialog->Record->text("edParentName");
        dialog->Record->setText("edUnion_CODE", QStringLiteral("07"));
        dialog->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();
    });
    EXPECT_EQ(shownBoxes.count(), 0);
    EXPECT_EQ(shownCode, QStringLiteral("01"));
    EXPECT_EQ(shownParentCode, QStringLiteral("0001"));
    EXPECT_EQ(shownParentName, QStringLiteral("华东集团"));
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_CODE")), QStringLiteral("000107"));
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_ID")), QStringLiteral("U2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT UNION_CODE FROM UNI_UNION WHERE UNION_ID='U2'")),
              QStringLiteral("000107"));
}

// The query loads 000101 alone, so there is no parent row to read. The parent's code is still
// contained in the group's own, 0001 in 000101, but the parent's name is not.
TEST_F(UnionWindowTest, ModifyingGroupWhoseParentIsNotLoadedStillShowsParentCode)
{
    query(QStringLiteral("华东一组"));
    // Starts with a marker, so that the check below passes only if the callback has really read
    // the field.
    QString shownParentCode, shownParentName = QStringLiteral("unset");
    openFromAction<TFrmUniUnionEdit>("UniModify", [&](TFrmUniUnionEdit* dialog) {
        shownParentCode = dialog->Record->text("edParentCode");
        shownParentName = dialog->Record->text("edParentName");
        dialog->reject();
    });
    EXPECT_EQ(shownParentCode, QStringLiteral("0001"));
    EXPECT_EQ(shownParentName, QString());
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_CODE")), QStringLiteral("000101"));
}

// Each block has its own recorder, so its count covers one deletion. The order of the blocks
// matters: the first two have to leave all six rows for the third to remove one.
TEST_F(UnionWindowTest, DeletingGroupsMapsTheServersAnswers)
{
    query(QString());
    {
        focusGroup(QStringLiteral("000101"));
        MessageBoxRecorder shownBoxes({true});
        action(window.get(), "UniDelete")->trigger();
        // The boxes are the question and then the refusal. Having no children, 000101 has its
        // delete action enabled; its two members are found out only after the operator has
        // confirmed.
        ASSERT_EQ(shownBoxes.count(), 2);
        EXPECT_EQ(shownBoxes.boxes()[0].kind, MessageKind::Question);
        EXPECT_EQ(shownBoxes.boxes()[0].text, QStringLiteral("是否真的要删除该数据？"));
        EXPECT_FALSE(shownBoxes.boxes()[0].defaultNo);
        EXPECT_EQ(shownBoxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(shownBoxes.last().text, QStringLiteral("该集团存在成员,不能删除！"));
        EXPECT_EQ(shownBoxes.last().title, QStringLiteral("警告"));
        EXPECT_EQ(cdsUnion->recordCount(), 6);
    }
    {
        focusGroup(QStringLiteral("000102"));
        // With the answer no, the question is the sole box and the group stays, so the next block
        // can use it again.
        MessageBoxRecorder shownBoxes({false});
        action(window.get(), "UniDelete")->trigger();
        EXPECT_EQ(shownBoxes.count(), 1);
        EXPECT_EQ(cdsUnion->recordCount(), 6);
    }
    {
        focusGroup(QStringLiteral("000102"));
        MessageBoxRecorder shownBoxes({true});
        action(window.get(), "UniDelete")->trigger();
        // A deletion that works shows no further box. The list goes from six rows to five, while
        // the database keeps the row and marks it D, which the window's statements filter out.
        EXPECT_EQ(shownBoxes.count(), 1);
        EXPECT_EQ(cdsUnion->recordCount(), 5);
        EXPECT_FALSE(cdsUnion->locate(QStringLiteral("UNION_ID"), {QStringLiteral("U3")}));
        EXPECT_EQ(scalar(QStringLiteral("SELECT LAST_OPERATE FROM UNI_UNION WHERE UNION_ID='U3'")),
                  QStringLiteral("D"));
    }
}

// A failed connection during a deletion gives an Info box whose exact text is not fixed here. The
// row has to stay, because no answer has confirmed its deletion.
TEST_F(UnionWindowTest, DeletionErrorIsShownAndKeepsTheRow)
{
    query(QString());
    focusGroup(QStringLiteral("000102"));
    // The server goes away between the query and the deletion.
    SoapCtrlSession::use(QStringLiteral("http://127.0.0.1:1"));
    MessageBoxRecorder shownBoxes({true});
    action(window.get(), "UniDelete")->trigger();
    ASSERT_EQ(shownBoxes.count(), 2);
    EXPECT_EQ(shownBoxes.last().kind, MessageKind::Info);
    EXPECT_EQ(shownBoxes.last().title, QStringLiteral("提示"));
    EXPECT_FALSE(shownBoxes.last().text.isEmpty());
    EXPECT_EQ(cdsUnion->recordCount(), 6);
}

// Changes member O1 from T1 to T2 and opens the same member again. The second dialog has to start
// with T2, and the list has to show the new type and its name without another query.
TEST_F(UnionWindowTest, SecondMemberEditStartsWithTheTypeChosenInTheFirst)
{
    query(QString());
    focusGroup(QStringLiteral("000101"));
    ASSERT_TRUE(cdsOrg->locate(QStringLiteral("ORG_ID"), {QStringLiteral("O1")}));
    MessageBoxRecorder shownBoxes;
    openFromAction<TFrmUniUnionOrgEdit>("OrgModify", [&](TFrmUniUnionOrgEdit* dialog) {
        EXPECT_EQ(dialog->OrgTypeId, QStringLiteral("T1"));
        EXPECT_TRUE(dialog->Record->isChecked("ckBuy"));
        // The operator picks the other type in the box.
        ImageComboBox* types = dialog->Record->comboBox("ed_orgtype");
        types->setValue(QStringLiteral("T2"));
        // Qt sends activated when a user chooses an entry, not when code sets one, so it is
        // emitted by hand for the dialog to treat the change as a choice.
        emit types->activated(types->currentIndex());
        dialog->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();
    });
    EXPECT_EQ(shownBoxes.count(), 0);
    EXPECT_EQ(cdsOrg->asString(QStringLiteral("ORG_TYPE_ID")), QStringLiteral("T2"));
    EXPECT_EQ(cdsOrg->asString(QStringLiteral("ORG_TYPE_NAME")), QStringLiteral("供应方"));
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT ORG_TYPE_ID FROM UNI_ORG WHERE UNION_ID='U2' AND ORG_ID='O1'")),
              QStringLiteral("T2"));

    QString secondStart;
    openFromAction<TFrmUniUnionOrgEdit>("OrgModify", [&](TFrmUniUnionOrgEdit* dialog) {
        secondStart = dialog->OrgTypeId;
        dialog->reject();
    });
    EXPECT_EQ(secondStart, QStringLiteral("T2"));
}

// 000101 starts with O1 and O2. After the confirmed deletion of O2, O1 is the only and current
// row; the membership stays in the database, marked D.
TEST_F(UnionWindowTest, DeletingMemberRemovesItsRow)
{
    query(QStringLiteral("华东一组"));
    ASSERT_TRUE(cdsOrg->locate(QStringLiteral("ORG_ID"), {QStringLiteral("O2")}));
    MessageBoxRecorder shownBoxes({true});
    action(window.get(), "OrgDelete")->trigger();
    EXPECT_EQ(shownBoxes.count(), 1);
    EXPECT_EQ(cdsOrg->recordCount(), 1);
    EXPECT_EQ(cdsOrg->asString(QStringLiteral("ORG_ID")), QStringLiteral("O1"));
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT LAST_OPERATE FROM UNI_ORG WHERE UNION_ID='U2' AND ORG_ID='O2'")),
              QStringLiteral("D"));
}

// The text is set without a query, so all six groups stay loaded. The blanks around it are cut
// off, as the closing message shows. Names with 华东 belong to 0001, 000101 and 000201, which is the
// order the walk has to follow.
TEST_F(UnionWindowTest, F3WalksMatchesInAbsoluteOrderAndEndsWithMessage)
{
    query(QString());
    edInfo->setText(QStringLiteral(" 华东 "));
    MessageBoxRecorder shownBoxes;
    const auto focusedCode = [&] { return cdsUnion->asString(QStringLiteral("UNION_CODE")); };

    // 0001 matches itself: the walk goes on after it, into collapsed branches too.
    ASSERT_EQ(focusedCode(), QStringLiteral("0001"));
    pressF3();
    EXPECT_EQ(focusedCode(), QStringLiteral("000101"));
    // Passes over 000102 and 0002, whose names do not match, and lands on a child of 0002, whose
    // branch has to be opened to show it.
    pressF3();
    EXPECT_EQ(focusedCode(), QStringLiteral("000201"));
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
    EXPECT_EQ(shownBoxes.count(), 0);
    // No match follows 000201, so the current row stays and the message appears; this key press
    // does not wrap round to the top.
    pressF3();
    EXPECT_EQ(focusedCode(), QStringLiteral("000201"));
    ASSERT_EQ(shownBoxes.count(), 1);
    EXPECT_EQ(shownBoxes.last().text, QStringLiteral("搜索 \"华东\" 完毕！"));
    EXPECT_EQ(shownBoxes.last().title, QStringLiteral("提示"));

    // From a node that does not match, the walk starts at the first node.
    focusGroup(QStringLiteral("000102"));
    // Continuing downwards from 000102 would give 000201. The expected 0001 shows that the walk
    // began at the top, and no second message appears.
    pressF3();
    EXPECT_EQ(focusedCode(), QStringLiteral("0001"));
    EXPECT_EQ(shownBoxes.count(), 1);
}

TEST_F(UnionWindowTest, NewGroupAndChildGroupJoinTheTree)
{
    query(QString());
    MessageBoxRecorder shownBoxes;
    // Hands back the proposed code, read before anything is changed, then fills in the dialog and
    // saves. The master organisation is given by its ID in MasterOrgId; the text field carries its
    // name.
    const auto create = [&](const char* actionName, const QString& name, QString* proposed) {
        openFromAction<TFrmUniUnionEdit>(actionName, [&](TFrmUniUnionEdit* dialog) {
            *proposed = dialog->Record->text("edUnion_CODE");
            dialog->Record->setText("edUnion_NAME", name);
            dialog->MasterOrgId = QStringLiteral("O2");
            dialog->Record->setText("edMasterOrgName", QStringLiteral("国药控股"));
            dialog->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();
        });
    };
    QString proposed;
    // The top-level codes in use are 0001 and 0002, so 0003 is proposed. The orphan 000300000001
    // begins with the same four digits but does not block that code.
    create("UniNew", QStringLiteral("西南集团"), &proposed);
    EXPECT_EQ(proposed, QStringLiteral("0003"));
    ASSERT_EQ(cdsUnion->recordCount(), 7);
    const QString parentId = cdsUnion->asString(QStringLiteral("UNION_ID"));
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_NAME")), QStringLiteral("西南集团"));
    EXPECT_TRUE(enabled("UniDelete"));
    EXPECT_EQ(cdsOrg->recordCount(), 0);

    // The new group is still current, so the child goes under it. As the first child it is offered
    // 01, which is joined to 0003 as 000301.
    create("UniChildNew", QStringLiteral("成都组"), &proposed);
    EXPECT_EQ(proposed, QStringLiteral("01"));
    ASSERT_EQ(cdsUnion->recordCount(), 8);
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("PARENT_ID")), parentId);
    const QModelIndex child = tree->currentIndex();
    EXPECT_EQ(child.parent().siblingAtColumn(0).data().toString(), QStringLiteral("0003"));
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_CODE")), QStringLiteral("000301"));
    // The child is current after its creation, so the parent has to be focused again. As a leaf it
    // could be deleted a moment ago; now it cannot.
    ASSERT_TRUE(cdsUnion->locate(QStringLiteral("UNION_ID"), {parentId}));
    EXPECT_FALSE(enabled("UniDelete")) << "the new group has a child now";
    EXPECT_EQ(shownBoxes.count(), 0);
}

// O3 is not yet a member of 000101. The callback sets only the ID of type T1, but the new row has
// to show that type's name and buyer flag too.
TEST_F(UnionWindowTest, AddedMembersAppearWithTheirType)
{
    query(QStringLiteral("华东一组"));
    ASSERT_EQ(cdsOrg->recordCount(), 2);
    MessageBoxRecorder shownBoxes({true});
    openFromAction<TFrmUniUnionOrgNew>("OrgNew", [&](TFrmUniUnionOrgNew* modal) {
        modal->findChild<QPushButton*>(QStringLiteral("BtnQuery"))->click();
        auto* candidates = modal->findChild<ClientDataSet*>(QStringLiteral("cdsQuery"));
        ASSERT_NE(candidates, nullptr);
        ASSERT_TRUE(candidates->locate(QStringLiteral("ORG_ID"), {QStringLiteral("O3")}));
        candidates->setValue(QStringLiteral("SELECTED"), QStringLiteral("1"));
        candidates->setValue(QStringLiteral("ORG_TYPE_ID"), QStringLiteral("T1"));
        // Completes the edit of the candidate row before the save button is clicked.
        candidates->post();
        modal->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();
    });
    ASSERT_EQ(cdsOrg->recordCount(), 3);
    ASSERT_TRUE(cdsOrg->locate(QStringLiteral("ORG_ID"), {QStringLiteral("O3")}));
    EXPECT_EQ(cdsOrg->asString(QStringLiteral("ORG_TYPE_NAME")), QStringLiteral("采购方"));
    EXPECT_EQ(cdsOrg->asString(QStringLiteral("BUYER_FLAG")), QStringLiteral("1"));
}

// A query asks nothing beforehand, so the error is the only box. The action has to stay enabled
// and the focus has to return to the search text, or the operator could not simply try again.
TEST_F(UnionWindowTest, FailedQueryIsReportedAndLeavesTheQueryUsable)
{
    SoapCtrlSession::use(QStringLiteral("http://127.0.0.1:1"));
    MessageBoxRecorder shownBoxes;
    query(QStringLiteral("华东"));
    ASSERT_EQ(shownBoxes.count(), 1);
    EXPECT_EQ(shownBoxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(enabled("ActionQuery"));
    EXPECT_EQ(window->focusWidget(), edInfo);
}

// Compares whole statements character by character, so even a changed blank counts. Blank text
// gives no filter, " hb " is trimmed and raised to '%HB%', and the quote in U'1 is doubled to
// 'U''1'.
TEST_F(UnionWindowTest, GroupAndMemberStatementsHaveTheirText)
{
    struct Statement {
        const char* name;
        QString built;
        QString expected;
    };
    // Region and master organisation are outer-joined with (+), so a group lacking either still
    // appears. The member statement uses plain joins, so a member without a matching organisation
    // or type drops out.
    const QList<Statement> statements{
        {"all groups", TFrmUniUnion::UnionSql(QStringLiteral("  ")),
         " SELECT A.*,    B.FULL_NAME AS REGION_NAME,    C.ORG_NAME AS MASTER_ORGNAME "
         " FROM UNI_UNION A,       BAS_REGION B,       BAS_ORG C  WHERE"
         " A.REGION_ID=B.REGION_ID(+)    AND A.MASTER_ORGID=C.ORG_ID(+)    AND"
         " A.LAST_OPERATE <> 'D' ORDER BY A.Union_CODE"},
        {"groups by code or name", TFrmUniUnion::UnionSql(QStringLiteral(" hb ")),
         " SELECT A.*,    B.FULL_NAME AS REGION_NAME,    C.ORG_NAME AS MASTER_ORGNAME "
         " FROM UNI_UNION A,       BAS_REGION B,       BAS_ORG C  WHERE"
         " A.REGION_ID=B.REGION_ID(+)    AND A.MASTER_ORGID=C.ORG_ID(+)    AND"
         " A.LAST_OPERATE <> 'D'  AND ((UPPER(A.UNION_CODE) like '%HB%') or"
         " (UPPER(A.UNION_NAME) like '%HB%'))ORDER BY A.Union_CODE"},
        {"members of a quoted id", TFrmUniUnion::MemberSql(QStringLiteral("U'1")),
         " SELECT A.UNION_ID,C.ORG_TYPE_ID,C.ORG_TYPE_NAME,C.BUYER_FLAG, C.SALER_FLAG,"
         " C.SENDER_FLAG, C.ADMIN_FLAG, C.REMARK,  B.ORG_ID, B.ORG_CODE, B.ORG_NAME  FROM"
         " Uni_ORG A, BAS_ORG B, UNI_ORG_TYPE C  WHERE A.ORG_ID=B.ORG_ID   AND"
         " A.LAST_OPERATE <> 'D'   AND A.ORG_TYPE_ID = C.ORG_TYPE_ID    AND A.UNION_ID="
         " 'U''1'"},
    };
    for (const Statement& s : statements) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.built, s.expected);
    }
}

} // namespace

// A new group becomes the current row, so its (empty) member list is the one shown and acted
// on, not the members of the group focused before.
TEST_F(UnionWindowTest, ANewGroupShowsItsOwnMembersNotThoseOfThePreviousGroup)
{
    // Each round starts from 000101 with its two members, so leftovers would be noticed. The query
    // makes that group current again after the previous round has moved to a new one.
    for (const char* actionName : {"UniNew", "UniChildNew"}) {
        SCOPED_TRACE(actionName);
        query(QStringLiteral("华东一组"));
        ASSERT_EQ(cdsOrg->recordCount(), 2);
        MessageBoxRecorder shownBoxes;
        openFromAction<TFrmUniUnionEdit>(actionName, [&](TFrmUniUnionEdit* dialog) {
            dialog->Record->setText("edUnion_NAME", QString::fromLatin1(actionName));
            dialog->MasterOrgId = QStringLiteral("O2");
            dialog->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();
        });
        EXPECT_EQ(shownBoxes.count(), 0);
        EXPECT_EQ(cdsUnion->asString(QStringLiteral("UNION_NAME")), actionName);
        EXPECT_EQ(cdsOrg->recordCount(), 0);
        EXPECT_FALSE(enabled("OrgDelete"));
        EXPECT_FALSE(enabled("OrgModify"));
        EXPECT_TRUE(enabled("OrgNew"));
    }
}

// Answers the real server cannot be made to give; each leaves the row where it was.
TEST_F(UnionWindowTest, DeletionAnswersShowTheirBoxAndOnlyOneRemovesTheRow)
{
    // One scripted answer and its effect: code is sent back as RESULT_CODE, and removed tells if
    // the current row has to leave its list.
    struct Case {
        const char* action;
        const char* code;
        QString box; // "kind|text|title" of the box after the question, "" for none
        bool removed;
    };
    // The same code can differ by action: -1 brings a warning for a group and silence for a
    // member. An unknown code such as 7 shows no box and removes nothing.
    const QList<Case> cases{
        {"UniDelete", "-1", QStringLiteral("warning|存在下级不能删除数据！|警告"), false},
        {"UniDelete", "0", QStringLiteral("error|数据删除失败！|错误"), false},
        {"UniDelete", "7", QString(), false},
        {"OrgDelete", "0", QStringLiteral("error|数据删除失败！|错误"), false},
        {"OrgDelete", "-1", QString(), false},
        {"OrgDelete", "1", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.code);
        // Needs the real server back in use. The scripted deletions never reach its database, so
        // each round starts with six groups and two members again.
        query(QString());
        focusGroup(QStringLiteral("000101"));
        ClientDataSet* rows = QString::fromLatin1(c.action) == "UniDelete" ? cdsUnion : cdsOrg;
        const int before = rows->recordCount();
        ScriptedServer scripted;
        // The answer is a list of rows, each a list of name and value pairs. json::array is
        // spelled out because nlohmann would turn a braced list of such pairs into an object.
        const nlohmann::json row =
            nlohmann::json::array({nlohmann::json::array({"RESULT_CODE", c.code})});
        scripted.enqueueJson("VelmoraServlet", {{"results", nlohmann::json::array({row})}});
        const QString realServer = SoapCtrl->ServerAddress();
        SoapCtrlSession::use(scripted.address());
        MessageBoxRecorder shownBoxes({true});
        action(window.get(), c.action)->trigger();
        // Switched back before the checks, since the scripted server ends with this round and the
        // next round begins with a query.
        SoapCtrlSession::use(realServer);
        // The question is the first box, so fewer than two boxes means that the answer was met in
        // silence. Otherwise kind, text and title of the last box are joined for a single
        // comparison.
        const QString shown =
            shownBoxes.count() < 2
                ? QString()
                : QStringLiteral("%1|%2|%3")
                      .arg(QString::fromLatin1(MessageKindName(shownBoxes.last().kind)),
                           shownBoxes.last().text, shownBoxes.last().title);
        EXPECT_EQ(shown, c.box);
        EXPECT_EQ(rows->recordCount(), before - (c.removed ? 1 : 0));
    }
}
