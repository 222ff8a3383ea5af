// The kit's search tree against a real server: what the windows' own tests leave out.

#include "admin/common/forms/SearchTree.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/NamedDataSet.h"
#include "admin/common/views/TreeListView.h"
#include "tests/support/WindowFixture.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// G2 is the only child, placed under G1, so the set has one node with children and two without.
const char* const kRows = R"SQL(
INSERT INTO UNI_UNION (UNION_ID, PARENT_ID, UNION_CODE, UNION_NAME, LAST_OPERATE) VALUES
  ('G1', '-1', '0001', '北京采购联盟', '1'),
  ('G2', 'G1', '000101', '东城小组', '1'),
  ('G3', '-1', '0002', '上海采购联盟', '1');
)SQL";

// Sorting by code gives G1, G2, G3. The tests count on this order: record 1 has a child and record
// 2 has none.
const QString kGroups = QStringLiteral("SELECT * FROM UNI_UNION ORDER BY UNION_CODE");

class SearchTreeTest : public WindowFixture {
protected:
    SearchTreeTest() : WindowFixture(kRows) { }

    // The action, the data set and the block have to exist before the bar and the tree are built
    // from them, and following is set up once the tree is there.
    void SetUp() override
    {
        WindowFixture::SetUp();
        rows = NamedDataSet("cdsUnion", &host);
        query = new QAction(QStringLiteral("查询"), &host);
        query->setObjectName(QStringLiteral("ActionQuery"));
        // Only counts the triggers and loads nothing; tests that need rows call `runQuery`
        // themselves.
        QObject::connect(query, &QAction::triggered, [this] { ++queries; });
        search = new SearchTree({QStringLiteral("UNION_NAME")}, &host);
        auto* layout = new QVBoxLayout(&host);
        layout->addLayout(search->buildSearchBar(&host, QStringLiteral("集团名称"), query));
        layout->addWidget(search->buildTree(
            &host, rows, QStringLiteral("UNION_ID"), QStringLiteral("PARENT_ID"),
            {GridColumn::text(QStringLiteral("集团名称"), QStringLiteral("UNION_NAME"))}));
        search->followCurrentRow([this] { ++followed; });
        host.show();
    }

    QWidget host;
    ClientDataSet* rows = nullptr;
    QAction* query = nullptr;
    SearchTree* search = nullptr;
    int queries = 0;
    int followed = 0;
};

TEST_F(SearchTreeTest, EnterInTheBoxQueriesOnlyWhileTheQueryIsOn)
{
    // A disabled action must swallow the Return key, so the count stays at 0 until the action is
    // enabled again.
    query->setEnabled(false);
    QTest::keyClick(search->box(), Qt::Key_Return);
    EXPECT_EQ(queries, 0);
    query->setEnabled(true);
    QTest::keyClick(search->box(), Qt::Key_Return);
    EXPECT_EQ(queries, 1);
}

TEST_F(SearchTreeTest, TheQuerysOwnRowsAreNotFollowedButTheOperatorsMovesAre)
{
    // Both start at values the checks reject, so a loader that was never called fails the test.
    bool offWhileLoading = false;
    int followedWhileLoading = -1;
    search->runQuery(query, kGroups, 2, nullptr, [&] {
        offWhileLoading = !query->isEnabled();
        rows->last(); // a move the details loader makes itself
        followedWhileLoading = followed;
    });
    EXPECT_TRUE(offWhileLoading);
    EXPECT_EQ(followedWhileLoading, 0);
    EXPECT_TRUE(query->isEnabled());
    EXPECT_EQ(rows->recNo(), 1); // the first row is current again
    // The count is taken after the query has ended, so a call made while it finishes does not
    // matter; only the one caused by `next()` is measured.
    const int afterQuery = followed;
    // Moves to G2, which has no children; `first()` below goes back to G1, which has one.
    rows->next();
    EXPECT_EQ(followed, afterQuery + 1);
    EXPECT_FALSE(search->focusedNodeHasChildren()); // 东城小组 has none
    rows->first();
    EXPECT_TRUE(search->focusedNodeHasChildren());
}

TEST_F(SearchTreeTest, AFailedQueryPassesItsErrorOnAndLeavesTheQueryOnAndFollowing)
{
    search->runQuery(query, kGroups, 2, nullptr, [] {});
    bool detailsLoaded = false;
    // The error has to reach the caller, and the details loader must not run for rows that never
    // came.
    EXPECT_ANY_THROW(search->runQuery(query, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), 2,
                                      nullptr, [&] { detailsLoaded = true; }));
    EXPECT_FALSE(detailsLoaded);
    EXPECT_TRUE(query->isEnabled());
    // A good query after the failed one shows that following works again: the next move is counted
    // exactly once.
    search->runQuery(query, kGroups, 2, nullptr, [] {});
    const int before = followed;
    rows->next();
    EXPECT_EQ(followed, before + 1);
}

} // namespace
