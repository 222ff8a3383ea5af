// The affiliation window: the tree query, new nodes and children, modify, delete, F3.

#include "AffiliationFixture.h"

#include "admin/affiliation/FrmMrgOrgAffiliation.h"
#include "admin/affiliation/FrmMrgOrgAffiliationEdit.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/TreeListView.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Exercises the affiliation window through its actions, keys and search box, and checks the
// current record, the tree and the stored rows together. The tree, the count label and the enabled
// actions follow the cdsMaster set, so the tests choose a node by moving that set to its code. A
// query has to run before there is a node to choose. The edit dialog is modal: openEdit() triggers
// an action and runs the given steps while the dialog is open, and those steps must end by closing
// it. Server failures are produced with an unreachable address or a ScriptedServer.
class AffiliationWindowTest : public AffiliationFixture {
protected:
    void SetUp() override
    {
        AffiliationFixture::SetUp();
        window = std::make_unique<TFrmMrgOrgAffiliation>();
        // The unique_ptr owns the window; if closing deleted it as well, it would be destroyed
        // twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        edInfo = child<QLineEdit>(window.get(), "edInfo");
        tree = child<TreeListView>(window.get(), "TreeGrid");
        cdsMaster = window->findChild<ClientDataSet*>(QStringLiteral("cdsMaster"));
        label = child<QLabel>(window.get(), "LabelCout");
        // Stops here when a widget was not found, before a test can use the null pointer.
        ASSERT_TRUE(edInfo && tree && cdsMaster && label);
    }
    void TearDown() override
    {
        // The window goes before the fixture beneath it is taken down, in the reverse order of
        // SetUp().
        window.reset();
        AffiliationFixture::TearDown();
    }

    void query(const QString& searchText)
    {
        edInfo->setText(searchText);
        action(window.get(), "ActionQuery")->trigger();
    }
    void focusNode(const QString& code)
    {
        // Moves the current record, which the actions then work on. A failed ASSERT leaves just
        // this helper, not the calling test, so the trace names the code.
        ASSERT_TRUE(cdsMaster->locate(QStringLiteral("TREE_CODE"), {code})) << code.toStdString();
    }
    QString current(const char* field) const { return cdsMaster->asString(QLatin1String(field)); }
    bool enabled(const char* name) const { return action(window.get(), name)->isEnabled(); }
    QString count() const { return label->text(); }
    // Triggers a window action that opens the edit dialog and hands it to act.
    void openEdit(const char* name, const std::function<void(TFrmMrgOrgAffiliationEdit*)>& act)
    {
        // trigger() does not return while the dialog is open. Saving closes it in modify mode but
        // not in insert mode, so steps that insert finish with reject().
        EXPECT_TRUE(DriveModal<TFrmMrgOrgAffiliationEdit>(
            [&] { action(window.get(), name)->trigger(); }, act))
            << name;
    }
    // The codes of the tree's children of the node with that code, as the tree shows them.
    QStringList childCodes(const QString& code) const
    {
        QStringList codes;
        // Direct children only: for "0001" the node "00010201" is left out, as its parent is
        // "000102". Top-level nodes have no valid parent index and are skipped.
        for (const QModelIndex& node : tree->nodesInAbsoluteOrder())
            if (node.parent().isValid() && tree->nodeText(node.parent(), "TREE_CODE") == code)
                codes << tree->nodeText(node, "TREE_CODE");
        return codes;
    }

    std::unique_ptr<TFrmMrgOrgAffiliation> window;
    // These four point into the window and are good for as long as it lives.
    QLineEdit* edInfo = nullptr;
    TreeListView* tree = nullptr;
    ClientDataSet* cdsMaster = nullptr;
    QLabel* label = nullptr;
};

TEST_F(AffiliationWindowTest, StartsEmptyAndQueryFillsTheWholeTreeWithLiveNodesOnly)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("机构从属关系"));
    EXPECT_EQ(child<QTabWidget>(window.get(), "PageControl")->tabText(0),
              QStringLiteral("集团管理"));
    EXPECT_EQ(count(), QStringLiteral("共有：0条记录。"));
    EXPECT_EQ(window->focusWidget(), edInfo);
    EXPECT_TRUE(enabled("ActionNew"));
    // They need a current node, and before the first query there is none; a new top-level node can
    // do without.
    for (const char* name : {"ActionChildNew", "ActionModify", "ActionDelete"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_EQ(child<QPushButton>(window.get(), "BtnChildGrp")->text(),
              QStringLiteral("新增子机构"));

    QTest::keyClick(edInfo, Qt::Key_Return); // Enter in the search box queries
    ASSERT_EQ(cdsMaster->recordCount(), 9) << "the deleted node 0003 stays out";
    EXPECT_EQ(count(), QStringLiteral("共有：9条记录。"));
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("0001"));
    EXPECT_EQ(current("ORG_NAME"), QStringLiteral("上海申康医院发展中心"));
    EXPECT_EQ(current("ORG_ABBR"), QStringLiteral("申康中心"));
    EXPECT_EQ(current("AFFILIATION_ID"), QStringLiteral("A1")) << "every column of the node";
    EXPECT_EQ(window->focusWidget(), tree);
    // Two of the nine records are top-level nodes, 0001 and 0002; the others hang below them.
    EXPECT_EQ(tree->model()->rowCount(), 2);
    EXPECT_EQ(childCodes(QStringLiteral("0001")),
              (QStringList{QStringLiteral("000101"), QStringLiteral("000102")}));
    EXPECT_EQ(childCodes(QStringLiteral("0002010101")),
              QStringList{QStringLiteral("000201010101")});
    for (const char* name : {"ActionChildNew", "ActionModify"})
        EXPECT_TRUE(enabled(name)) << name;

    // An empty result must also switch the actions off again that the last query had enabled.
    query(QStringLiteral("没有这个机构"));
    EXPECT_EQ(cdsMaster->recordCount(), 0);
    EXPECT_EQ(count(), QStringLiteral("共有：0条记录。"));
    EXPECT_FALSE(enabled("ActionModify"));
}

TEST_F(AffiliationWindowTest, SearchMatchesCodeNamesAndPinyinAndLeavesParentsOut)
{
    // The text is trimmed and compared as part of a value. "00010" is in 000101, 000102 and
    // 00010201, but not in "0001", which is shorter: the parent of a match is not added to the
    // list.
    const struct {
        const char* text;
        QStringList codes;
    } cases[] = {
        {" 华山 ", {QStringLiteral("000101")}},
        {"rjyy", {QStringLiteral("000102")}}, // pinyin, any case
        {"申康", {QStringLiteral("0001")}}, // the abbreviation
        {"00010", {QStringLiteral("000101"), QStringLiteral("000102"), QStringLiteral("00010201")}},
        {"闸北", {}}, // its node was deleted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        query(QString::fromUtf8(c.text));
        QStringList codes;
        // Walks the records, not the tree, so the order checked is that of the query.
        for (cdsMaster->first(); !cdsMaster->eof(); cdsMaster->next())
            codes << current("TREE_CODE");
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(count(), QStringLiteral("共有：%1条记录。").arg(c.codes.size()));
    }
    // A child without its parent is a top-level node of the list.
    query(QStringLiteral("华山"));
    EXPECT_EQ(tree->model()->rowCount(), 1);
}

TEST_F(AffiliationWindowTest, ModifyingAChildWhoseParentTheSearchLeftOutKeepsTheParentCode)
{
    query(QStringLiteral("华山"));
    // The starting values differ from the expected ones. An empty parent name, for example, must
    // really have come from the dialog and not from an untouched variable.
    QString parentCode, parentName = QStringLiteral("unset"), code, orgName;
    bool codeReadOnly = true;
    openEdit("ActionModify", [&](TFrmMrgOrgAffiliationEdit* dialog) {
        parentCode = text(*dialog, "edParentCode");
        parentName = text(*dialog, "edParentName");
        code = text(*dialog, "edTREE_CODE");
        orgName = text(*dialog, "edOrgName");
        codeReadOnly = dialog->findChild<QLineEdit*>("edTREE_CODE")->isReadOnly();
        // The new own part is joined with the parent code shown: "0001" and "07" become "000107".
        dialog->Record->setText("edTREE_CODE", QStringLiteral("07"));
        save(*dialog);
    });
    // The parent is not in the list, yet its code is known, being 000101 without its last two
    // digits. Its name cannot be had that way and stays empty.
    EXPECT_EQ(parentCode, QStringLiteral("0001"));
    EXPECT_EQ(parentName, QString());
    EXPECT_EQ(code, QStringLiteral("01"));
    EXPECT_EQ(orgName, QStringLiteral("复旦大学附属华山医院"));
    EXPECT_FALSE(codeReadOnly) << "a leaf may change its code";
    EXPECT_EQ(OnlyBox(*boxes), QString());
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("000107"));
    EXPECT_EQ(current("PARENT_ORGID"), QStringLiteral("O1"));
    EXPECT_EQ(storedNode("O2"), QStringLiteral("O2/O1/000107/2/1"));
}

TEST_F(AffiliationWindowTest, ModifyingAChildShowsItsParentAndJoinsTheCodeAgain)
{
    query(QString());
    focusNode(QStringLiteral("00010201"));
    QString parentCode, parentName;
    openEdit("ActionModify", [&](TFrmMrgOrgAffiliationEdit* dialog) {
        parentCode = text(*dialog, "edParentCode");
        parentName = text(*dialog, "edParentName");
        dialog->reject();
    });
    // Here the parent is in the list, so its name can be shown too; 00010201 splits into "000102"
    // and "01".
    EXPECT_EQ(parentCode, QStringLiteral("000102"));
    EXPECT_EQ(parentName, QStringLiteral("上海交通大学医学院附属仁济医院"));
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("00010201")) << "cancel changes nothing";
}

TEST_F(AffiliationWindowTest, ANodeWithChildrenKeepsItsCodeAndCannotBeDeleted)
{
    query(QString());
    focusNode(QStringLiteral("000102"));
    // Its child 00010201 is in the list, and that is what blocks both the deletion and a change of
    // the code, on which the child's own code builds.
    EXPECT_FALSE(enabled("ActionDelete"));
    EXPECT_FALSE(child<QPushButton>(window.get(), "BtnDeleteGrp")->isEnabled());
    bool readOnly = false;
    openEdit("ActionModify", [&](TFrmMrgOrgAffiliationEdit* dialog) {
        readOnly = dialog->findChild<QLineEdit*>("edTREE_CODE")->isReadOnly();
        dialog->reject();
    });
    EXPECT_TRUE(readOnly);

    focusNode(QStringLiteral("00010201"));
    EXPECT_TRUE(enabled("ActionDelete"));

    // A search that leaves its children out lets it be asked for: the server refuses.
    query(QStringLiteral("交通大学"));
    ASSERT_EQ(cdsMaster->recordCount(), 1);
    EXPECT_TRUE(enabled("ActionDelete"));
    // The recorder answers the question with yes and also catches the box that follows, hence two
    // boxes below.
    MessageBoxRecorder answers({true});
    action(window.get(), "ActionDelete")->trigger();
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.last().kind, MessageKind::Warning);
    EXPECT_EQ(answers.last().text, QStringLiteral("存在下级不能删除数据！"));
    EXPECT_EQ(answers.last().title, QStringLiteral("警告"));
    EXPECT_EQ(cdsMaster->recordCount(), 1);
    // The refusal left the stored node as it was, not flagged as deleted.
    EXPECT_EQ(storedNode("O3"), QStringLiteral("O3/O1/000102/2/1"));
}

TEST_F(AffiliationWindowTest, ChangingANodesOrganisationRepointsItsChildren)
{
    query(QString());
    focusNode(QStringLiteral("000102"));
    openEdit("ActionModify", [&](TFrmMrgOrgAffiliationEdit* dialog) {
        // Replaces O3 by O20 and leaves the code alone, so the child must follow through its
        // parent id and not through its code.
        pickOrg([&] { child<QToolButton>(dialog, "edOrgNameButton")->click(); },
                QStringLiteral("协和"));
        save(*dialog);
    });
    EXPECT_EQ(OnlyBox(*boxes), QString());
    EXPECT_EQ(current("ORG_ID"), QStringLiteral("O20"));
    EXPECT_EQ(current("ORG_NAME"), QStringLiteral("北京协和医院"));
    EXPECT_EQ(current("ORG_ABBR"), QStringLiteral("协和医院"));
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("000102"));
    // The child's row in the list is changed as well. With the old parent id O3 it would have lost
    // its place under 000102 until the next query.
    ASSERT_TRUE(cdsMaster->locate(QStringLiteral("ORG_ID"), {QStringLiteral("O4")}));
    EXPECT_EQ(current("PARENT_ORGID"), QStringLiteral("O20"));
    EXPECT_EQ(childCodes(QStringLiteral("000102")), QStringList{QStringLiteral("00010201")});
    EXPECT_EQ(storedNode("O4"), QStringLiteral("O4/O20/00010201/3/1"));
    EXPECT_EQ(storedNode("O3"), QString()) << "the old organisation has no node now";
    EXPECT_EQ(count(), QStringLiteral("共有：9条记录。"));
}

TEST_F(AffiliationWindowTest, FirstTopLevelNodeIsProposedAs0001AndItsFirstChildAs01)
{
    // Removes the rows for good instead of flagging them, so the highest code is null and the
    // statement falls back to '1', which becomes "0001".
    exec(QStringLiteral("DELETE FROM BAS_ORG_AFFILIATION"));
    query(QString());
    ASSERT_EQ(cdsMaster->recordCount(), 0);
    // Enter in an empty tree starts a new top-level node.
    QString proposed, afterSave;
    ASSERT_TRUE(DriveModal<TFrmMrgOrgAffiliationEdit>(
        [&] { QTest::keyClick(tree, Qt::Key_Return); },
        [&](TFrmMrgOrgAffiliationEdit* dialog) {
            proposed = text(*dialog, "edTREE_CODE");
            pickOrg([&] { child<QToolButton>(dialog, "edOrgNameButton")->click(); },
                    QStringLiteral("申康"));
            save(*dialog);
            // Read between the save and reject(), while the dialog shows the proposal for the next
            // node: 0001 is stored, so "0002".
            afterSave = text(*dialog, "edTREE_CODE");
            dialog->reject();
        }));
    EXPECT_EQ(proposed, QStringLiteral("0001"));
    EXPECT_EQ(afterSave, QStringLiteral("0002"));
    ASSERT_EQ(cdsMaster->recordCount(), 1);
    EXPECT_EQ(count(), QStringLiteral("共有：1条记录。"));
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("0001"));
    EXPECT_EQ(current("TREE_LEVEL"), QStringLiteral("1"));
    EXPECT_TRUE(enabled("ActionChildNew"));

    QString parentCode, parentName;
    // The action is usable without another query, since the saved node was appended to the list
    // and is the current one.
    openEdit("ActionChildNew", [&](TFrmMrgOrgAffiliationEdit* dialog) {
        proposed = text(*dialog, "edTREE_CODE");
        parentCode = text(*dialog, "edParentCode");
        parentName = text(*dialog, "edParentName");
        dialog->reject();
    });
    EXPECT_EQ(proposed, QStringLiteral("01"));
    EXPECT_EQ(parentCode, QStringLiteral("0001"));
    EXPECT_EQ(parentName, QStringLiteral("上海申康医院发展中心"));
}

TEST_F(AffiliationWindowTest, InsertModeAppendsEverySavedNodeUnderTheSameParent)
{
    query(QString());
    focusNode(QStringLiteral("0001"));
    QStringList proposals;
    openEdit("ActionChildNew", [&](TFrmMrgOrgAffiliationEdit* dialog) {
        // The dialog stays open between the two saves, and every proposal counts the node saved
        // before it: 03, then 04, and 05 is left over when the dialog closes.
        for (const QString& name : {QStringLiteral("协和"), QStringLiteral("华西")}) {
            proposals << text(*dialog, "edTREE_CODE");
            pickOrg([&] { child<QToolButton>(dialog, "edOrgNameButton")->click(); }, name);
            save(*dialog);
        }
        proposals << text(*dialog, "edTREE_CODE");
        dialog->reject();
    });
    EXPECT_EQ(proposals,
              (QStringList{QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05")}));
    EXPECT_EQ(OnlyBox(*boxes), QString());
    // Nine nodes from the query and the two saved ones, without a new query in between.
    EXPECT_EQ(count(), QStringLiteral("共有：11条记录。"));
    EXPECT_EQ(childCodes(QStringLiteral("0001")),
              (QStringList{QStringLiteral("000101"), QStringLiteral("000102"),
                           QStringLiteral("000103"), QStringLiteral("000104")}));
    EXPECT_EQ(current("ORG_NAME"), QStringLiteral("四川大学华西医院"));
    EXPECT_EQ(current("TREE_LEVEL"), QStringLiteral("2"));
    EXPECT_EQ(storedNode("O21"), QStringLiteral("O21/O1/000104/2/1"));

    // The new node is the current one: it gets a child at once, and a parent now has one.
    openEdit("ActionChildNew", [&](TFrmMrgOrgAffiliationEdit* dialog) {
        // The parent is now the node saved last, 000104; it has no children, so the first one is
        // "00010401".
        proposals = {text(*dialog, "edParentCode") + text(*dialog, "edTREE_CODE")};
        dialog->reject();
    });
    EXPECT_EQ(proposals, QStringList{QStringLiteral("00010401")});
}

TEST_F(AffiliationWindowTest, NewTopLevelNodeFollowsTheLastLiveCode)
{
    query(QString());
    // The parent code starts with a value of its own, so the empty string below must have come
    // from the dialog.
    QString proposed, parentCode = QStringLiteral("unset");
    openEdit("ActionNew", [&](TFrmMrgOrgAffiliationEdit* dialog) {
        proposed = text(*dialog, "edTREE_CODE");
        parentCode = text(*dialog, "edParentCode");
        dialog->reject();
    });
    EXPECT_EQ(proposed, QStringLiteral("0003")) << "after 0001 and 0002; 0003 was deleted";
    EXPECT_EQ(parentCode, QString());
}

TEST_F(AffiliationWindowTest, TheDeepestLevelGetsNoChildrenTheLevelAboveItDoes)
{
    query(QString());
    focusNode(QStringLiteral("000201010101"));
    bool dialogOpened = false;
    // Guards against a hang: if the action did open a dialog, its event loop would run this timer,
    // which notes the dialog and closes it.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogOpened = true;
            modal->close();
        }
    });
    action(window.get(), "ActionChildNew")->trigger();
    // Lets the timer fire even though no dialog ran an event loop, while the variable it refers to
    // still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|不能添加下级！|提示"));
    boxes->clear();

    // Ten digits are level 4, so a child still fits: "0002010101" and "02" make twelve digits,
    // which is level 5.
    focusNode(QStringLiteral("0002010101"));
    openEdit("ActionChildNew", [&](TFrmMrgOrgAffiliationEdit* dialog) {
        EXPECT_EQ(text(*dialog, "edTREE_CODE"), QStringLiteral("02"));
        pickOrg([&] { child<QToolButton>(dialog, "edOrgNameButton")->click(); },
                QStringLiteral("老百姓"));
        save(*dialog);
        dialog->reject();
    });
    EXPECT_EQ(OnlyBox(*boxes), QString());
    EXPECT_EQ(storedNode("O22"), QStringLiteral("O22/O8/000201010102/5/1"));
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("000201010102"));
}

TEST_F(AffiliationWindowTest, DeletingALeafAsksWithNoAsDefaultAndRemovesItsRow)
{
    query(QString());
    focusNode(QStringLiteral("00010201"));
    {
        // This recorder lives just for the block; the deletion that is confirmed gets a fresh one,
        // whose count starts at zero again.
        MessageBoxRecorder answers({false});
        action(window.get(), "ActionDelete")->trigger();
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.last().kind, MessageKind::Question);
        EXPECT_EQ(answers.last().text, QStringLiteral("是否真的要删除该数据？"));
        EXPECT_EQ(answers.last().title, QStringLiteral("提示"));
        // No is the default, so an Enter pressed in haste does not delete.
        EXPECT_TRUE(answers.last().defaultNo);
        EXPECT_EQ(cdsMaster->recordCount(), 9);
        EXPECT_EQ(storedNode("O4"), QStringLiteral("O4/O3/00010201/3/1"));
    }
    MessageBoxRecorder answers({true});
    action(window.get(), "ActionDelete")->trigger();
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(cdsMaster->recordCount(), 8);
    EXPECT_EQ(count(), QStringLiteral("共有：8条记录。"));
    EXPECT_FALSE(cdsMaster->locate(QStringLiteral("ORG_ID"), {QStringLiteral("O4")}));
    // The row leaves the list but stays in the table with its flag set to 'D'.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ENABLE_FLAG FROM BAS_ORG_AFFILIATION"
                                    " WHERE AFFILIATION_ID = 'A4'")),
              QStringLiteral("D"));

    // Its parent is a leaf now.
    focusNode(QStringLiteral("000102"));
    EXPECT_TRUE(enabled("ActionDelete"));
}

TEST_F(AffiliationWindowTest, DeletionErrorIsShownAndKeepsTheRow)
{
    query(QString());
    focusNode(QStringLiteral("000101"));
    // Switched after the query, so the list is filled and the deletion alone meets the unreachable
    // server.
    SoapCtrlSession::use(QStringLiteral("http://127.0.0.1:1")); // the server went away
    MessageBoxRecorder answers({true});
    action(window.get(), "ActionDelete")->trigger();
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.last().kind, MessageKind::Info);
    EXPECT_EQ(answers.last().title, QStringLiteral("提示"));
    // The wording depends on how the connection fails, so it is enough that there is some text.
    EXPECT_FALSE(answers.last().text.isEmpty());
    EXPECT_EQ(cdsMaster->recordCount(), 9);
    EXPECT_TRUE(enabled("ActionDelete"));
}

// Answers the real server cannot be made to give; only "1" removes the row.
TEST_F(AffiliationWindowTest, DeletionAnswersShowTheirBox)
{
    // The negative codes and "0" have a box of their own, and "7" stands for an answer without
    // one: no message, but the row must stay as well.
    const struct {
        const char* code;
        QString box;
        bool removed;
    } cases[] = {
        {"-2", QStringLiteral("warning|该集团存在成员,不能删除！|警告"), false},
        {"-1", QStringLiteral("warning|存在下级不能删除数据！|警告"), false},
        {"0", QStringLiteral("error|数据删除失败！|错误"), false},
        {"7", QString(), false},
        {"1", QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Fills the list again for every case. The scripted server changes nothing in the
        // database, so nine rows come back each time.
        query(QString());
        focusNode(QStringLiteral("000101"));
        ScriptedServer scripted;
        const nlohmann::json row =
            nlohmann::json::array({nlohmann::json::array({"RESULT_CODE", c.code})});
        scripted.enqueueJson("VelmoraServlet", {{"results", nlohmann::json::array({row})}});
        const QString realServer = SoapCtrl->ServerAddress();
        SoapCtrlSession::use(scripted.address());
        MessageBoxRecorder answers({true});
        action(window.get(), "ActionDelete")->trigger();
        // Put back before the checks and before the next round, whose query needs the real server.
        SoapCtrlSession::use(realServer);
        QString shown;
        // Two boxes are the question and the answer's own box. With the question alone the text
        // stays empty, as "7" and "1" expect.
        if (answers.count() == 2)
            shown = QStringLiteral("%1|%2|%3")
                        .arg(QString::fromLatin1(MessageKindName(answers.last().kind)),
                             answers.last().text, answers.last().title);
        EXPECT_EQ(shown, c.box);
        EXPECT_EQ(cdsMaster->recordCount(), c.removed ? 8 : 9);
        const nlohmann::json sent = scripted.lastRequest().json();
        EXPECT_EQ(sent["methodName"], "deleteOrgAffiliation");
        // The organisation id identifies the node, and the flag 'D' asks for it to be marked. The
        // pairs are compared in their order.
        EXPECT_EQ(sent["params"][0].dump(),
                  R"([["ORG_ID","O2"],["ENABLE_FLAG","D"],["LAST_USER","张三"],)"
                  R"(["LOG_USER_ID","U001"],["LOG_USER_NAME","张三"]])");
    }
}

TEST_F(AffiliationWindowTest, EnterInTheTreeModifiesAndF3WalksCodesAndNames)
{
    query(QString());
    focusNode(QStringLiteral("000101"));
    QString code;
    ASSERT_TRUE(
        DriveModal<TFrmMrgOrgAffiliationEdit>([&] { QTest::keyClick(tree, Qt::Key_Return); },
                                              [&](TFrmMrgOrgAffiliationEdit* dialog) {
                                                  EXPECT_EQ(dialog->Mode, RecordMode::Modify);
                                                  code = text(*dialog, "edTREE_CODE");
                                                  dialog->reject();
                                              }));
    EXPECT_EQ(code, QStringLiteral("01"));

    // The blanks must be trimmed: they do not hinder the search and are missing from the text of
    // the closing box.
    edInfo->setText(QStringLiteral(" 华润 "));
    focusNode(QStringLiteral("0001"));
    QTest::keyClick(tree, Qt::Key_F3); // 0001 does not match: from the top
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("0002"));
    // The current node matches now, so the search goes on behind it instead of starting at the
    // top.
    QTest::keyClick(tree, Qt::Key_F3);
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("000201"));
    QTest::keyClick(tree, Qt::Key_F3);
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("00020101"));
    // The match lay inside a branch; the branches above it are opened so that the node can be
    // seen.
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
    EXPECT_EQ(OnlyBox(*boxes), QString());
    // No match is left below, so the current node stays where it is and the box reports the end;
    // the search does not start over.
    QTest::keyClick(tree, Qt::Key_F3);
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("00020101"));
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|搜索 \"华润\" 完毕！|提示"));

    boxes->clear();
    edInfo->setText(QStringLiteral("010101")); // codes match too
    focusNode(QStringLiteral("0001"));
    QTest::keyClick(tree, Qt::Key_F3);
    // The first code in tree order that contains "010101"; 00020101 has just "0101" after its 2
    // and is passed over.
    EXPECT_EQ(current("TREE_CODE"), QStringLiteral("0002010101"));
}

TEST_F(AffiliationWindowTest, FailedQueryIsReportedAndLeavesTheQueryUsable)
{
    // The window itself was opened while the server could be reached; the query is the first thing
    // to fail.
    SoapCtrlSession::use(QStringLiteral("http://127.0.0.1:1"));
    query(QString());
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().kind, MessageKind::Error);
    // The action must be usable again after the error, so that the operator can simply repeat the
    // query.
    EXPECT_TRUE(enabled("ActionQuery"));
    EXPECT_EQ(count(), QStringLiteral("共有：0条记录。"));
}

TEST_F(AffiliationWindowTest, TreeStatementHasItsText)
{
    // A search text of blanks counts as empty and adds no condition. The comparison covers every
    // blank in the statement.
    EXPECT_EQ(TFrmMrgOrgAffiliation::TreeSql(QStringLiteral("  ")),
              " SELECT A.*,    B.ORG_ABBR,    B.ORG_NAME  FROM BAS_ORG_AFFILIATION A,"
              "       BAS_ORG B  WHERE A.ORG_ID=B.ORG_ID      AND B.LAST_OPERATE <>'D'"
              "      and a.enable_flag <>"
              " 'D' ORDER BY A.TREE_CODE");
    // The text is trimmed, put in capitals and its quote doubled, so " o'k " becomes O''K. The
    // columns are put in capitals too, which makes the search ignore case in all five of them.
    EXPECT_EQ(TFrmMrgOrgAffiliation::TreeSql(QStringLiteral(" o'k ")),
              " SELECT A.*,    B.ORG_ABBR,    B.ORG_NAME  FROM BAS_ORG_AFFILIATION A,"
              "       BAS_ORG B  WHERE A.ORG_ID=B.ORG_ID      AND B.LAST_OPERATE <>'D'"
              "      and a.enable_flag <>"
              " 'D'  AND ((UPPER(A.TREE_CODE) like '%O''K%') or (UPPER(B.ORG_ABBR) like '%O''K%')"
              " or (UPPER(B.ORG_NAME) like '%O''K%') or (UPPER(B.ORG_NAME_PY) like '%O''K%') or"
              " (UPPER(B.ORG_NAME_WB) like '%O''K%'))ORDER BY A.TREE_CODE");
}

} // namespace
