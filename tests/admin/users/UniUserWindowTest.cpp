// The group users window: the group tree and its search, the users of the focused group,
// moving a user out.

#include "UsersFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/TreeListView.h"
#include "admin/users/FrmUniUser.h"
#include "tests/support/ScriptedServer.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

namespace {

using nlohmann::json;

// These tests run on the window that UsersFixture opens. The helpers read the data sets behind the
// tree and the grid, so an expectation on them checks what the window has loaded, not what is
// painted.
class UniUserWindow : public UsersFixture {
protected:
    // Sorted, so that expectations don't depend on the order in which the window lists users. It
    // is also empty while the data set is closed.
    QStringList shownUsers() const
    {
        QStringList ids = column(cdsUser, QStringLiteral("USER_ID"));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Read from the current record of cdsUnion, not from the tree, so it follows a focus change
    // only as long as the two move together.
    QString focusedCode() const { return cdsUnion->asString(QStringLiteral("UNION_CODE")); }
    void pressF3() { QTest::keyClick(tree, Qt::Key_F3); }
    // Removes a user the way the operator does: make the user's row current, then run the delete
    // action. A user who is not listed fails the assertion and ends this helper only; the calling
    // test goes on.
    void removeUser(const QString& userId, bool answer)
    {
        ASSERT_TRUE(cdsUser->locate(QStringLiteral("USER_ID"), {userId}));
        // The answer is queued before the trigger because the question is asked and answered
        // inside trigger().
        boxes->answerNext(answer);
        action(window.get(), "ActionDelete")->trigger();
    }
};

TEST_F(UniUserWindow, OpensEmptyWithItsCaptionsAndOnlyTheQueryEnabled)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("用户可操作集团设置"));
    auto* pages = child<QTabWidget>(window.get(), "PageControl");
    EXPECT_EQ(pages->tabText(0), QStringLiteral("集团管理"));
    // SetUp has already shown the window, so false here means the tab bar itself is hidden, not
    // that its window is still unshown.
    EXPECT_FALSE(pages->tabBar()->isVisible());
    EXPECT_TRUE(enabled("ActionQuery"));
    EXPECT_FALSE(enabled("ActionNew"));
    EXPECT_FALSE(enabled("ActionDelete"));
    EXPECT_TRUE(enabled("ActionClose"));
    EXPECT_FALSE(cdsUnion->active()); // nothing is loaded before the operator asks
    EXPECT_EQ(window->focusWidget(), edInfo);
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"BtnQuery", "查询"},
                   {"BtnNewOrg", "移入用户"},
                   {"BtnModifyOrg", "移出用户"},
                   {"cxButton5", "返回"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* button = child<QPushButton>(window.get(), b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
    }
    EXPECT_FALSE(child<QPushButton>(window.get(), "BtnModifyOrg")->isEnabled());
    EXPECT_EQ(edInfo->maxLength(), 150);
}

TEST_F(UniUserWindow, QueryFillsTheTreeAndTheFirstGroupsUsers)
{
    query(QString());
    // The deleted group never shows.
    EXPECT_EQ(column(cdsUnion, QStringLiteral("UNION_CODE")),
              QStringList({"0001", "000101", "000102", "0002", "000201"}));
    // The first row gets the focus without a click, and its users are loaded along with it.
    EXPECT_EQ(focusedCode(), QStringLiteral("0001"));
    // The fixture stores 上海 as the region's REGION_NAME and 上海市 as its FULL_NAME; the window's
    // field of that name carries the full one.
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("REGION_NAME")), QStringLiteral("上海市"));
    EXPECT_EQ(cdsUnion->asString(QStringLiteral("MASTER_ORGNAME")), QStringLiteral("运营中心"));
    // Only the group's own membership counts: 1007 belongs to U1 itself, while the members of its
    // child 000101 are not listed under the parent.
    EXPECT_EQ(shownUsers(), QStringList({"1007"}));
    EXPECT_TRUE(enabled("ActionNew"));
    EXPECT_TRUE(enabled("ActionDelete"));
    EXPECT_TRUE(enabled("ActionQuery"));
    // Expansion is asked for column 0, as the current index may sit in another column of the row.
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().siblingAtColumn(0)));
    EXPECT_EQ(window->focusWidget(), tree);
}

TEST_F(UniUserWindow, TheFocusedGroupShowsItsLiveMembershipsOnly)
{
    query(QString());
    focusGroup(QStringLiteral("000101"));
    // 王芳's membership was ended; 吴军 is disabled but still a member.
    EXPECT_EQ(shownUsers(), QStringList({"1001", "1003", "1008"}));
    // This list is not sorted, so last() checks the window's row order too. Of the three only 1003
    // belongs to 国药控股, and it comes last although its membership was inserted first.
    EXPECT_EQ(column(cdsUser, QStringLiteral("ORG_NAME")).last(), QStringLiteral("国药控股"));
    QStringList fields;
    for (const FieldDef& field : cdsUser->fields())
        fields << field.name;
    // Names and order are both pinned. USER_ID and UNION_ID are also the two keys a removal sends
    // to the server.
    EXPECT_EQ(fields, QStringList({"USER_ID", "UNION_ID", "USER_CODE", "USER_NAME", "ENABLE_FLAG",
                                   "REMARK", "ORG_NAME"}));
    auto* grid = child<DataGridView>(window.get(), "GridUserView");
    ASSERT_TRUE(cdsUser->locate(QStringLiteral("USER_ID"), {"1008"}));
    // recNo counts from 1 and model rows from 0, hence the minus one. The cell has to show the
    // flag 0 of user 1008 as a word.
    const QModelIndex flag =
        grid->model()->index(cdsUser->recNo() - 1, grid->columnByField("ENABLE_FLAG"));
    EXPECT_EQ(flag.data().toString(), QStringLiteral("禁用"));
    EXPECT_TRUE(enabled("ActionDelete"));

    // A group with no memberships at all: there is nobody to move out, but users can still be
    // moved in, so only the delete action goes off.
    focusGroup(QStringLiteral("000102"));
    EXPECT_TRUE(shownUsers().isEmpty());
    EXPECT_FALSE(enabled("ActionDelete"));
    EXPECT_TRUE(enabled("ActionNew"));
}

TEST_F(UniUserWindow, QueryMatchesCodeOrNameWithQuotesAndAnEmptyAnswerClearsTheUsers)
{
    // The doubled quote is one quote inside an SQL literal, so the stored name is o'neil组.
    exec(QStringLiteral("UPDATE UNI_UNION SET UNION_NAME = 'o''neil组' WHERE UNION_ID = 'U3'"));
    // This finds U3 only if the spaces around the text are dropped, case is ignored and the quote
    // reaches the statement as part of the text.
    query(QStringLiteral(" O'NEIL "));
    EXPECT_EQ(column(cdsUnion, QStringLiteral("UNION_ID")), QStringList({"U3"}));
    // 00010 is part of 000101 and 000102 but not of 0001, so the parent is left out and U2 comes
    // first. The users then shown are those of U2.
    query(QStringLiteral("00010"));
    EXPECT_EQ(column(cdsUnion, QStringLiteral("UNION_ID")), QStringList({"U2", "U3"}));
    EXPECT_EQ(shownUsers(), QStringList({"1001", "1003", "1008"}));

    query(QStringLiteral("没有这个集团"));
    EXPECT_EQ(cdsUnion->recordCount(), 0);
    EXPECT_TRUE(shownUsers().isEmpty()); // not the users of a group no longer shown
    EXPECT_FALSE(enabled("ActionNew"));
    EXPECT_FALSE(enabled("ActionDelete"));
    // With no group to step through, the focus is in the search box again; a query that finds
    // groups puts it on the tree.
    EXPECT_EQ(window->focusWidget(), edInfo);
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(UniUserWindow, EnterInTheSearchBoxQueries)
{
    // The text is set directly instead of through query(), so that only the Enter key can start
    // the search. 华北 is in the name of U4 but not in that of its child 华东合作组.
    edInfo->setText(QStringLiteral("华北"));
    QTest::keyClick(edInfo, Qt::Key_Return);
    EXPECT_EQ(column(cdsUnion, QStringLiteral("UNION_ID")), QStringList({"U4"}));
}

TEST_F(UniUserWindow, RemovalAsksWithBothNamesAndNoSendsNothing)
{
    query(QString());
    focusGroup(QStringLiteral("000101"));
    removeUser(QStringLiteral("1003"), false);
    // The expected text holds the kind of box, its message and its title, separated by bars.
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|确定将用户“张敏”移出“华东一组”吗？|提示"));
    EXPECT_FALSE(boxes->last().defaultNo);
    // Both sides are checked after a No: the rows in the database and the list in the window.
    EXPECT_EQ(liveMembers(QStringLiteral("U2")), QStringList({"1001", "1003", "1008"}));
    EXPECT_EQ(shownUsers(), QStringList({"1001", "1003", "1008"}));
}

TEST_F(UniUserWindow, RemovedUsersLeaveTheListWithoutAQueryUntilItIsEmpty)
{
    query(QString());
    focusGroup(QStringLiteral("000101"));
    auto* grid = child<DataGridView>(window.get(), "GridUserView");
    removeUser(QStringLiteral("1003"), true);
    EXPECT_EQ(boxes->count(), 1); // the question only
    EXPECT_EQ(liveMembers(QStringLiteral("U2")), QStringList({"1001", "1008"}));
    // Deleted from the list in memory: a membership added meanwhile does not appear.
    exec(QStringLiteral("INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_OPERATE) "
                        "VALUES ('1007', 'U2', '1')"));
    EXPECT_EQ(shownUsers(), QStringList({"1001", "1008"}));
    EXPECT_EQ(window->focusWidget(), grid);
    EXPECT_TRUE(enabled("ActionDelete"));

    // After these two the list is empty, although 1007 is by now a live member of U2 in the
    // database. The empty list therefore comes from memory as well, not from a new query.
    removeUser(QStringLiteral("1001"), true);
    removeUser(QStringLiteral("1008"), true);
    EXPECT_TRUE(shownUsers().isEmpty());
    EXPECT_FALSE(enabled("ActionDelete"));
    // A removal keeps the membership row and marks it D with the operator's name and id. Joining
    // the columns checks all three at once, and a null in one of them would make the whole result
    // null.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LAST_OPERATE || LAST_USER || LAST_USER_ID FROM "
                                    "UNI_USER_UNION WHERE USER_ID = '1008' AND UNION_ID = 'U2'")),
              QStringLiteral("D张三U001"));
}

TEST_F(UniUserWindow, AFailedRemovalKeepsTheRowAndOtherCodesChangeNothing)
{
    query(QString());
    focusGroup(QStringLiteral("000101"));
    // Another operator removed 李伟 meanwhile: the server answers "0".
    exec(QStringLiteral("UPDATE UNI_USER_UNION SET LAST_OPERATE = 'D' WHERE USER_ID = '1001'"));
    removeUser(QStringLiteral("1001"), true);
    // The question and then the error. The count is asserted first, so that last() below is known
    // to be the error box.
    ASSERT_EQ(boxes->count(), 2);
    EXPECT_EQ(boxes->last().kind, MessageKind::Error);
    EXPECT_EQ(boxes->last().text, QStringLiteral("移出用户失败！"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("错误"));
    // 1001 stays listed even though its membership is already ended in the database: the list
    // changes only when the server reports success.
    EXPECT_EQ(shownUsers(), QStringList({"1001", "1003", "1008"}));
    EXPECT_TRUE(enabled("ActionDelete"));
    EXPECT_EQ(window->focusWidget(), child<DataGridView>(window.get(), "GridUserView"));

    // From here a scripted server takes the place of the real one, to give a result code other
    // than the failure answer above and to record what the window sends.
    ScriptedServer scripted;
    useServer(scripted.address());
    // The answer is a list of results, each a list of name and value pairs. Code -1 is neither a
    // success nor the "0" that brings the error box, so the row must stay and no message may
    // follow the question.
    scripted.enqueueJson(
        "VelmoraServlet",
        {{"results", json::array({json::array({json::array({"RESULT_CODE", "-1"})})})}});
    // Cleared so that the count below covers this removal only.
    boxes->clear();
    removeUser(QStringLiteral("1003"), true);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(shownUsers(), QStringList({"1001", "1003", "1008"}));
    EXPECT_TRUE(enabled("ActionDelete"));
    ASSERT_EQ(scripted.requestCount(), 1);
    const json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["className"], "com.business.admin.UniUser");
    EXPECT_EQ(sent["methodName"], "deleteUniUser");
    // The parameters are name and value pairs in a fixed order: the user, the group, then the
    // operator who does the removal. The comparison is exact, so a changed order fails as well.
    EXPECT_EQ(sent["params"],
              json::array({json::array(
                  {json::array({"USER_ID", "1003"}), json::array({"UNION_ID", "U2"}),
                   json::array({"LAST_USER", "张三"}), json::array({"LAST_USER_ID", "U001"})})}));
}

TEST_F(UniUserWindow, ARemovalWithTheServerDownIsReportedAndTheActionComesBack)
{
    query(QString());
    focusGroup(QStringLiteral("000101"));
    // The server goes away after the list is loaded, so the removal is the first call to fail.
    server.reset();
    removeUser(QStringLiteral("1003"), true);
    ASSERT_EQ(boxes->count(), 2);
    EXPECT_EQ(boxes->last().kind, MessageKind::Error);
    EXPECT_EQ(shownUsers(), QStringList({"1001", "1003", "1008"}));
    // The failed call must not leave the action disabled, or the operator could not try again.
    EXPECT_TRUE(enabled("ActionDelete"));
}

TEST_F(UniUserWindow, F3StepsThroughMatchingGroupsInTreeOrderThenSaysItIsDone)
{
    query(QString());
    // The text is set without a query, so the tree keeps all five groups. F3 walks what is already
    // loaded.
    edInfo->setText(QStringLiteral("华东"));
    ASSERT_EQ(focusedCode(), QStringLiteral("0001"));
    // The focused group matches: the walk goes on after it, collapsed branches included.
    const char* const steps[] = {"000101", "000201"};
    // 华东 is in the names of 0001, 000101 and 000201. Starting on 0001, the walk skips 000102 浦东组
    // and 0002 华北集团.
    for (const char* code : steps) {
        pressF3();
        EXPECT_EQ(focusedCode(), QLatin1String(code));
        // Comparing with a QLatin1String compares the characters, not the pointers. Each step also
        // loads the users of the group it lands on: three for U2, only 1001 for U5.
        EXPECT_EQ(shownUsers(), code == QLatin1String("000101")
                                    ? QStringList({"1001", "1003", "1008"})
                                    : QStringList({"1001"}));
    }
    EXPECT_EQ(boxes->count(), 0);
    // Nothing matches after 000201. The search says so and leaves the focus there; it does not
    // wrap round to 0001, which would match.
    pressF3();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|搜索 \"华东\" 完毕！|提示"));
    EXPECT_EQ(focusedCode(), QStringLiteral("000201"));
}

TEST_F(UniUserWindow, F3FromANonMatchingGroupStartsAtTheTopAndSearchesRegionsNotMasters)
{
    query(QString());
    focusGroup(QStringLiteral("0002"));
    // From 0002, 浦东 does not match the focused group, so the search starts at the top and finds
    // 000102. 北京市 is the region of 0002 itself, so the search goes on after it to 000201. 运营中心 is
    // only the name of a master organisation, which is not searched.
    const struct {
        const char* text;
        const char* found; // "" when the message comes
    } cases[] = {{"浦东", "000102"}, {"北京市", "000201"}, {"运营中心", ""}, {"abc", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A case that finds a group moves the focus, so each case is put back on 0002 first.
        focusGroup(QStringLiteral("0002"));
        boxes->clear();
        edInfo->setText(QString::fromUtf8(c.text));
        pressF3();
        if (*c.found) {
            EXPECT_EQ(focusedCode(), QLatin1String(c.found));
            EXPECT_EQ(boxes->count(), 0);
            // Both groups found here are children, and the parent has to be open for the focused
            // row to be visible.
            const QModelIndex parent = tree->currentIndex().parent();
            EXPECT_TRUE(tree->isExpanded(parent.siblingAtColumn(0)));
        } else {
            EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|搜索 \"") + QString::fromUtf8(c.text)
                                           + QStringLiteral("\" 完毕！|提示"));
            EXPECT_EQ(focusedCode(), QStringLiteral("0002"));
        }
    }
}

TEST_F(UniUserWindow, F3WithAnEmptySearchBoxDoesNothing)
{
    query(QString());
    focusGroup(QStringLiteral("000101"));
    // Blanks alone count as an empty box: no search, no closing message and no move of the focus.
    edInfo->setText(QStringLiteral("   "));
    pressF3();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(focusedCode(), QStringLiteral("000101"));
}

} // namespace
