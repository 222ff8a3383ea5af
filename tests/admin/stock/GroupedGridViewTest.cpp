// The grouped grid under the stock-open window: groups in first-seen order, the cursor in
// step both ways, and the groups rebuilt as rows go.

#include "admin/common/views/GroupedGridView.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetGroupModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

// Checks a GroupedGridView bound to a small data set of five viewers under three owners. SetUp
// fills the data set and binds the view before each test; the tests then move the cursor, change
// rows or set the view's index on one side and read the effect on the other. shown() flattens the
// group model into text lines, so a whole layout is compared at once. The data set is declared
// before the view, so the view is destroyed first, while its data still exists.
class GroupedGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.createDataSet({{"OWNER", FieldType::String, 20}, {"VIEWER", FieldType::String, 20}});
        for (const auto& [owner, viewer] : QList<QPair<QString, QString>>{
                 {"甲", "v1"}, {"甲", "v2"}, {"乙", "v3"}, {"丙", "v4"}, {"丙", "v5"}}) {
            data.append();
            data.setValue("OWNER", owner);
            data.setValue("VIEWER", viewer);
            data.post();
        }
        data.first();
        view.setDataSet(&data, "owner", "本机构",
                        {GridColumn::text("序号", {}), GridColumn::text("允许查看机构", "VIEWER")});
        // The function gets the row's zero-based place in the data set, not within its group, so
        // v3 under 乙 is numbered 3 rather than 1.
        view.groupModel()->setDisplayText(0, [](int row) { return QString::number(row + 1); });
    }
    QStringList shown() const
    {
        const DataSetGroupModel* model = view.groupModel();
        QStringList lines;
        for (int g = 0; g < model->rowCount(); ++g) {
            const QModelIndex group = model->index(g, 0);
            lines << group.data().toString();
            for (int r = 0; r < model->rowCount(group); ++r)
                lines << model->index(r, 0, group).data().toString() + "|"
                             + model->index(r, 1, group).data().toString();
        }
        return lines;
    }

    ClientDataSet data;
    GroupedGridView view;
};

TEST_F(GroupedGrid, ShowsOneOpenGroupRowPerValueAndNumbersRowsInDataSetOrder)
{
    QAbstractItemModelTester tester(view.groupModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(shown(), QStringList({"本机构 : 甲", "1|v1", "2|v2", "本机构 : 乙", "3|v3",
                                    "本机构 : 丙", "4|v4", "5|v5"}));
    for (int g = 0; g < 3; ++g) {
        const QModelIndex group = view.groupModel()->index(g, 0);
        EXPECT_TRUE(view.isExpanded(group));
        EXPECT_TRUE(view.isFirstColumnSpanned(g, {}));
        EXPECT_FALSE(view.groupModel()->flags(group) & Qt::ItemIsSelectable);
    }
}

TEST_F(GroupedGrid, KeepsTheCursorInStepAndIgnoresClicksOnGroupRows)
{
    // Record numbers start at 1 and model rows at 0, so record 4 is row 3 below.
    data.setRecNo(4); // v4, under 丙
    EXPECT_EQ(view.groupModel()->rowForIndex(view.currentIndex()), 3);
    view.setCurrentIndex(view.groupModel()->indexForRow(1, 1));
    EXPECT_EQ(data.asString("VIEWER"), "v2");
    EXPECT_EQ(view.highlightedRow(), 1);
    view.setCurrentIndex(view.groupModel()->index(1, 0)); // the group row of 乙
    EXPECT_EQ(data.asString("VIEWER"), "v2");
    EXPECT_EQ(view.highlightedRow(), -1); // the cursor's row is not the one highlighted
}

TEST_F(GroupedGrid, RemovingAGroupsLastRowDropsTheGroupAndRenumbers)
{
    // Attached before the deletion so that it also follows the rows and groups as they come and
    // go; in Fatal mode an inconsistency ends the run.
    QAbstractItemModelTester tester(view.groupModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Record 3 is v3, the sole row of 乙. Once it is deleted the cursor stands on v4, which has
    // moved up to row 2, and 丙 is the second group and still open.
    data.setRecNo(3);
    data.deleteCurrent();
    EXPECT_EQ(shown(), QStringList({"本机构 : 甲", "1|v1", "2|v2", "本机构 : 丙", "3|v4", "4|v5"}));
    EXPECT_EQ(data.asString("VIEWER"), "v4");
    EXPECT_EQ(view.groupModel()->rowForIndex(view.currentIndex()), 2);
    EXPECT_TRUE(view.isExpanded(view.groupModel()->index(1, 0)));
    // v4 is still current. It becomes the last row of 甲 with number 3, because its place in the
    // data set has not changed.
    data.edit();
    data.setValue("OWNER", "甲"); // moves to the first group
    data.post();
    EXPECT_EQ(shown(), QStringList({"本机构 : 甲", "1|v1", "2|v2", "3|v4", "本机构 : 丙", "4|v5"}));
    data.close();
    EXPECT_TRUE(shown().isEmpty());
}

} // namespace
