// The region picker over the cached region table.

#include "tests/admin/union/DialogFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/forms/FrmRegionSelect.h"
#include "admin/common/views/TreeListView.h"
#include "tests/support/ScriptedServer.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The tests build their pickers themselves because the constructor already loads the regions. The
// cache file and the server address must therefore be in place before a picker is created.
class RegionSelect : public DialogFixture {
protected:
    // Reads the dataset's current record. A search has to move this as well as the tree's focus,
    // which focusedId() reads separately, so the locate test compares both.
    static QString currentId(const TFrmRegionSelect& picker)
    {
        return child<ClientDataSet>(&picker, "cdsQuery")->asString("REGION_ID");
    }
    // Goes from the focused node back to its dataset row through the tree model, so the result
    // does not depend on which record the dataset has as current.
    static QString focusedId(const TFrmRegionSelect& picker)
    {
        auto* tree = child<TreeListView>(&picker, "TreeGrid");
        const QModelIndex focused = tree->currentIndex();
        return tree->dataSet()
            ->valueAt(tree->treeModel()->rowForIndex(focused),
                      tree->dataSet()->fieldIndex("REGION_ID"))
            .toString();
    }
    // The path lies in the fixture's own application folder, so the first test can insist that no
    // cache exists yet.
    QString cacheFile() const { return appFolder.path() + "/TravoData/TravoRegion.dat"; }
};

TEST_F(RegionSelect, FirstOpeningWritesTheCacheLaterOpeningsSendNoQuery)
{
    ASSERT_FALSE(QFile::exists(cacheFile()));
    {
        // Closing this scope destroys the first picker before the file is checked and the second
        // picker is built.
        TFrmRegionSelect first;
        EXPECT_EQ(child<ClientDataSet>(&first, "cdsQuery")->recordCount(), 6);
    }
    EXPECT_TRUE(QFile::exists(cacheFile()));

    // Since this server gives no answer, the six regions of the second picker can come from
    // nothing but the cache file. The request count also shows that no query was even tried.
    ScriptedServer silent; // records anything sent, answers nothing
    useServer(silent.address());
    TFrmRegionSelect second;
    EXPECT_EQ(silent.requestCount(), 0);
    EXPECT_EQ(child<ClientDataSet>(&second, "cdsQuery")->recordCount(), 6);
    EXPECT_TRUE(child<QPushButton>(&second, "btnSelect")->isEnabled());
}

TEST_F(RegionSelect, ADamagedCacheFileIsIgnoredAndTheRegionsComeFromTheServer)
{
    QDir().mkpath(appFolder.path() + "/TravoData");
    QFile file(cacheFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists but cannot be read as a dataset, so its presence alone must not count as a
    // cache hit. Six records show that the picker went on to the server.
    file.write("not a data packet");
    file.close();
    TFrmRegionSelect picker;
    EXPECT_EQ(child<ClientDataSet>(&picker, "cdsQuery")->recordCount(), 6);
}

TEST_F(RegionSelect, LocateStepsThroughMatchesAndWrapsToTheTop)
{
    TFrmRegionSelect picker;
    picker.setSearchText(QStringLiteral("区"));
    picker.show(); // locates the first match at once
    EXPECT_EQ(currentId(picker), "R1101");
    auto* locate = child<QPushButton>(&picker, "btnQuery");
    // After R3101 there is no further match, so the next click goes to the first region, R11,
    // although its name does not match. The click after that searches on from there and finds
    // R1101 again.
    for (const char* expected : {"R1102", "R3101", "R11", "R1101", "R1102"}) {
        locate->click();
        EXPECT_EQ(currentId(picker), expected);
        EXPECT_EQ(focusedId(picker), expected);
    }
}

TEST_F(RegionSelect, EnterInTheSearchBoxLocatesAndAMissLeavesTheFirstRegion)
{
    TFrmRegionSelect picker;
    picker.show();
    auto* search = child<QLineEdit>(&picker, "edInformation");
    // The text spans the city and the start of the district name, so it matches a full name and
    // not the district's own name alone.
    search->setText(QStringLiteral("上海市黄浦"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(currentId(picker), "R3101");
    // No region matches this text, so the search ends on the first region instead of staying on
    // R3101.
    search->setText(QStringLiteral("天津"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(currentId(picker), "R11");
}

TEST_F(RegionSelect, EnterInTheTreeSelectsTheFullNameCancelLeavesNothing)
{
    TFrmRegionSelect picker;
    picker.setSearchText(QStringLiteral("西城"));
    picker.show();
    // The search text has already made R1102 current during show(), so Enter returns it without
    // further navigation.
    QTest::keyClick(child<TreeListView>(&picker, "TreeGrid"), Qt::Key_Return);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.RegionId, "R1102");
    EXPECT_EQ(picker.RegionName, "北京市西城区");
    EXPECT_EQ(picker.RegionCode, "1102");

    // A picker that is merely shown has regions loaded, but the result fields must stay empty
    // until a choice is accepted.
    TFrmRegionSelect cancelled;
    cancelled.show();
    child<QPushButton>(&cancelled, "btnCancel")->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_TRUE(cancelled.RegionId.isEmpty());
    EXPECT_TRUE(cancelled.RegionName.isEmpty());
}

TEST_F(RegionSelect, F3FindsTheNextNodeAndSaysWhenTheSearchIsDone)
{
    TFrmRegionSelect picker;
    picker.show();
    auto* tree = child<TreeListView>(&picker, "TreeGrid");
    // The blanks around the text are trimmed before the search: the closing message below quotes
    // the text without them.
    child<QLineEdit>(&picker, "edInformation")->setText(QStringLiteral(" 北京市 "));
    ASSERT_EQ(focusedId(picker), "R11"); // matches: the walk goes on below it
    for (const char* expected : {"R1101", "R1102"}) {
        QTest::keyClick(tree, Qt::Key_F3);
        EXPECT_EQ(focusedId(picker), expected);
    }
    EXPECT_EQ(boxes->count(), 0);
    // There is no match after R1102. Unlike the locate button, F3 does not wrap here: the focus
    // stays where it is and a message tells the user that the search is done.
    QTest::keyClick(tree, Qt::Key_F3);
    EXPECT_EQ(focusedId(picker), "R1102");
    EXPECT_EQ(OnlyBox(*boxes), "info|搜索 \"北京市\" 完毕！|提示");

    // A focused node that does not match starts the walk from the first node.
    boxes->clear();
    child<QLineEdit>(&picker, "edInformation")->setText(QStringLiteral("黄浦"));
    QTest::keyClick(tree, Qt::Key_F3);
    EXPECT_EQ(focusedId(picker), "R3101");
    // The match lies below another node, whose branch must be open for the focused row to be
    // visible.
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
    EXPECT_EQ(boxes->count(), 0);
}

} // namespace
