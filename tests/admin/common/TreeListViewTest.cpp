/*
 * Checks a tree view that shows the rows of a data set as nodes linked by key and parent key. One
 * small five-row tree is loaded for every test, and the view is then driven from both sides: by
 * moving or changing records, and by searching, clicking and pressing keys. Tests that need real
 * geometry or input first put the view on screen through a shared fixture. Record numbers in the
 * data set count from 1, while the model's row numbers count from 0.
 */
#include "admin/common/views/TreeListView.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetTreeModel.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// 1 一 > 11 一一 > 111 一一一; 2 二 > 21 二一; the code column comes first.
void loadTree(ClientDataSet& ds)
{
    // The rows are listed parent first and depth first, so the record order is also the order of
    // the nodes from top to bottom. An empty parent key marks a root, matching the empty root
    // value passed to `setDataSet`.
    ds.loadRows({{"ID"}, {"PID"}, {"CODE"}, {"NAME"}}, {{"1", "", "A1", "一"},
                                                        {"11", "1", "A11", "一一"},
                                                        {"111", "11", "A111", "一一一"},
                                                        {"2", "", "B2", "二"},
                                                        {"21", "2", "B21", "二一"}});
}

// Hidden columns keep their place, so ID, CODE and NAME are 0, 1 and 2 whatever is shown.
QList<GridColumn> columns(bool idShown, bool codeShown)
{
    return {GridColumn::text("编号", "ID").setVisible(idShown),
            GridColumn::text("代码", "CODE").setVisible(codeShown),
            GridColumn::text("名称", "NAME")};
}

// The tree above on screen.
class ShownTree : public ::testing::Test {
protected:
    // A failed ASSERT only leaves this helper, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. Waiting for the window matters because positions
    // and clicks depend on its layout.
    void show(QList<GridColumn> shownColumns)
    {
        loadTree(ds);
        tree.setDataSet(&ds, "ID", "PID", "", std::move(shownColumns));
        tree.resize(300, 300);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }

    // Declared before the tree, so it is destroyed after the view that uses it.
    ClientDataSet ds;
    TreeListView tree;
};

} // namespace

TEST(TreeListView, BranchesAreDrawnInTheFirstShownColumn)
{
    struct Case {
        bool idShown;
        bool codeShown;
        int treePosition;
    };
    // The expected position is that of the first visible column: with the id hidden it is 1, and
    // with the code hidden too it is 2.
    for (const Case& c :
         {Case{true, true, 0}, Case{false, true, 1}, Case{false, false, 2}, Case{true, false, 0}}) {
        ClientDataSet ds;
        loadTree(ds);
        TreeListView tree;
        tree.setDataSet(&ds, "ID", "PID", "", columns(c.idShown, c.codeShown));
        EXPECT_EQ(tree.treePosition(), c.treePosition) << c.idShown << c.codeShown;
    }
    ClientDataSet ds;
    loadTree(ds);
    TreeListView tree;
    tree.setDataSet(&ds, "ID", "PID", "", columns(false, false));
    tree.setColumnVisible("CODE", true);
    EXPECT_EQ(tree.treePosition(), 1) << "follows a column shown later";
    tree.setColumnVisible("CODE", false);
    EXPECT_EQ(tree.treePosition(), 2);
}

TEST_F(ShownTree, FindNextWalksAllNodesDepthFirstAndThenSaysItIsDone)
{
    ASSERT_NO_FATAL_FAILURE(show(columns(false, true)));
    const QStringList fields{"CODE", "NAME"};
    const auto focusedName = [&] { return tree.nodeText(tree.currentIndex(), "NAME"); };

    // The search then goes on from the current node, which is why the same call repeated below
    // finds one match after another. It passes over 二 and ends at 二一, the last node.
    ds.setRecNo(4); // 二 does not match: the search starts from the top
    EXPECT_EQ(tree.findNextNode("一", fields), TreeListView::FindResult::Found);
    EXPECT_EQ(focusedName(), "一");
    EXPECT_EQ(tree.findNextNode("一", fields), TreeListView::FindResult::Found);
    EXPECT_EQ(focusedName(), "一一");
    EXPECT_TRUE(tree.isExpanded(tree.currentIndex().parent()));
    EXPECT_EQ(tree.findNextNode("一", fields), TreeListView::FindResult::Found);
    EXPECT_EQ(focusedName(), "一一一");
    EXPECT_EQ(tree.findNextNode("一", fields), TreeListView::FindResult::Found);
    EXPECT_EQ(focusedName(), "二一") << "by its name";
    EXPECT_EQ(tree.findNextNode("一", fields), TreeListView::FindResult::Finished);
    EXPECT_EQ(focusedName(), "二一") << "the focus stays";

    // The focused 二一 does not match this text, so the search starts from the top again and reaches
    // a node that lies before it.
    EXPECT_EQ(tree.findNextNode("A111", {"CODE"}), TreeListView::FindResult::Found);
    EXPECT_EQ(focusedName(), "一一一") << "a collapsed branch is opened on the way";
    EXPECT_EQ(tree.findNextNode("", fields), TreeListView::FindResult::Skipped);
    // Only the fields named are searched: the text is the focused node's name, but no id contains
    // it.
    EXPECT_EQ(tree.findNextNode("一一一", {"ID"}), TreeListView::FindResult::Finished);
    EXPECT_EQ(tree.nodeText(tree.currentIndex(), "MISSING"), "");
}

TEST_F(ShownTree, CursorAndCurrentNodeMoveTogether)
{
    ASSERT_NO_FATAL_FAILURE(show(columns(false, true)));
    EXPECT_EQ(tree.treeModel()->rowForIndex(tree.currentIndex()), 0);

    // Record 3 is the model's row 2, the node 111 two levels down, so its parents have to be
    // opened for it to be seen.
    ds.setRecNo(3); // data set -> view, inside a collapsed branch
    EXPECT_EQ(tree.treeModel()->rowForIndex(tree.currentIndex()), 2);
    EXPECT_TRUE(tree.isExpanded(tree.currentIndex().parent()));

    // Row 3 is 二, a root that is visible without opening anything. Its name column is used because
    // the id column is hidden and offers nothing to click.
    const QModelIndex other = tree.treeModel()->indexForRow(3, 2); // view -> data set
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(other).center());
    EXPECT_EQ(ds.recNo(), 4);

    QSignalSpy enter(&tree, &TreeListView::enterPressed);
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
}

TEST_F(ShownTree, EveryRowHasTheSetHeight)
{
    ASSERT_NO_FATAL_FAILURE(show(columns(true, true)));
    // Rows 2 and 4 checked below are child nodes and have no rectangle while their parents are
    // closed.
    tree.expandAll();
    const int styled = tree.visualRect(tree.treeModel()->index(0, 0)).height();
    EXPECT_GT(styled, 0);
    // The 0 comes last on purpose: it has to bring back the height measured before any was set,
    // not keep the 31.
    for (const int height : {20, 31, 0}) {
        tree.setRowHeight(height);
        const int expected = height > 0 ? height : styled;
        for (int row : {0, 2, 4})
            EXPECT_EQ(tree.visualRect(tree.treeModel()->indexForRow(row, 2)).height(), expected)
                << height << ' ' << row;
    }
}

TEST_F(ShownTree, OpenBranchesStayOpenWhenRowsChangeOrReload)
{
    ASSERT_NO_FATAL_FAILURE(show(columns(false, true)));
    // Looks the node up by key each time, since an index taken earlier may no longer be valid once
    // rows change or reload. An unknown key gives an invalid index.
    const auto nodeOf = [&](const QString& key) {
        for (const QModelIndex& node : tree.nodesInAbsoluteOrder())
            if (tree.treeModel()->keyOf(node) == key)
                return node;
        return QModelIndex();
    };
    const auto openKeys = [&] {
        QStringList keys;
        for (const QModelIndex& node : tree.nodesInAbsoluteOrder())
            if (tree.isExpanded(node))
                keys << tree.treeModel()->keyOf(node);
        return keys;
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The cases build on each other. The appended 112 is still there when record 5 is deleted, and
    // the reload then brings back the original five rows.
    const QList<Case> cases{
        {"a child appended",
         [&] {
             ds.append();
             ds.setValue("ID", "112");
             ds.setValue("PID", "11");
             ds.setValue("NAME", "一一二");
             ds.post();
         }},
        {"a row deleted",
         [&] {
             ds.setRecNo(5); // 二一
             ds.deleteCurrent();
         }},
        {"the data set reloaded", [&] { loadTree(ds); }},
    };
    for (const Case& c : cases) {
        // Starts each case from the same two open branches. The cursor goes to the root, because a
        // current record deeper down opens its parents by itself.
        tree.collapseAll();
        tree.expand(nodeOf("1"));
        tree.expand(nodeOf("11"));
        ds.setRecNo(1);
        ASSERT_EQ(openKeys(), QStringList({"1", "11"}));
        c.apply();
        EXPECT_EQ(openKeys(), QStringList({"1", "11"})) << c.change;
        // Being marked as open is not enough: the node under both branches must also have a place
        // on screen, measured in the name column, which is shown.
        EXPECT_TRUE(tree.visualRect(nodeOf("111").siblingAtColumn(2)).isValid()) << c.change;
    }
}
