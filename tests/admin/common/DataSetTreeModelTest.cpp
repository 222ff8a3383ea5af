/*
 * Tests the model that builds a tree from flat rows, each carrying its own key and its parent's
 * key. Every row must appear exactly once, whatever its parent key says, and edits posted in the
 * data set must regroup the nodes.
 */
#include "DataSetFixture.h"

#include "admin/common/data/DataSetTreeModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

const QList<FieldDef> kTreeFields{{"UNION_ID"}, {"PARENT_ID"}, {"UNION_NAME"}};

QList<GridColumn> treeColumns() { return {GridColumn::text("集团名称", "UNION_NAME")}; }

// Lists direct children only, in model order; the default parent stands for the top level.
QStringList namesUnder(const DataSetTreeModel& model, const QModelIndex& parent = {})
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r)
        out << model.index(r, 0, parent).data().toString();
    return out;
}

} // namespace

TEST(DataSetTreeModel, EmptyRootAndUnknownParentsAreTopLevel)
{
    ClientDataSet ds;
    ds.loadRows(kTreeFields, {{"1", "0", "根一"},
                              {"2", QVariant(), "根二"},
                              {"3", "", "根三"},
                              {"11", "1", "子一"},
                              {"12", "1", "子二"},
                              {"111", "11", "孙"},
                              {"9", "404", "孤儿"}});
    // "0" is passed as the root value, so 根一 is top level by that rule. A null, an empty text and
    // the unknown key "404" lead to the same place.
    DataSetTreeModel model(&ds, "UNION_ID", "PARENT_ID", "0", treeColumns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(namesUnder(model), QStringList({"根一", "根二", "根三", "孤儿"}));
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(namesUnder(model, first), QStringList({"子一", "子二"}));
    EXPECT_EQ(namesUnder(model, model.index(0, 0, first)), QStringList({"孙"}));
    // The grandchild is row 0 under its parent but row 5 in the data set; the two lookups have to
    // be inverses of each other.
    EXPECT_EQ(model.rowForIndex(model.index(0, 0, model.index(0, 0, first))), 5);
    EXPECT_EQ(model.indexForRow(5).parent().data().toString(), "子一");

    // Record 6 is that grandchild at data row 5. Its new parent "2" is the second top-level node,
    // hence index(1, 0) below.
    ds.setRecNo(6); // editing a parent moves the node
    ds.setValue("PARENT_ID", "2");
    ds.post();
    EXPECT_EQ(namesUnder(model, model.index(1, 0)), QStringList({"孙"}));
    ds.setValue("UNION_NAME", "孙改");
    ds.post();
    EXPECT_EQ(namesUnder(model, model.index(1, 0)), QStringList({"孙改"}));
    ds.append();
    ds.setValue("UNION_ID", "13");
    ds.setValue("PARENT_ID", "1");
    ds.post();
    EXPECT_EQ(namesUnder(model, model.index(0, 0)).size(), 3);
}

// A, B and C name each other as parents in a ring, and S names itself. The ring is cut at its
// first row, so A becomes top level with B below it and C below B. The second row with key "A" is
// a node of its own, while B stays under the first.
TEST(DataSetTreeModel, CyclesAreCutAndNoRowIsLost)
{
    ClientDataSet ds;
    ds.loadRows(kTreeFields, {{"A", "C", "甲"},
                              {"B", "A", "乙"},
                              {"C", "B", "丙"},
                              {"S", "S", "自环"},
                              {"D", "B", "丁"},
                              {"A", "", "重复键"}});
    DataSetTreeModel model(&ds, "UNION_ID", "PARENT_ID", "", treeColumns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(namesUnder(model), QStringList({"甲", "自环", "重复键"}));
    const QModelIndex a = model.index(0, 0);
    const QModelIndex b = model.index(0, 0, a);
    EXPECT_EQ(b.data().toString(), "乙");
    EXPECT_EQ(namesUnder(model, b), QStringList({"丙", "丁"}));
    EXPECT_EQ(model.rowCount(model.index(0, 0, b)), 0) << "the cut edge is gone";
    int total = 0;
    // A std::function is used because the lambda calls itself by name. The walk ends only if no
    // cycle is left, and its total of six shows that no row is lost or shown twice.
    std::function<void(const QModelIndex&)> count = [&](const QModelIndex& p) {
        for (int r = 0; r < model.rowCount(p); ++r) {
            ++total;
            count(model.index(r, 0, p));
        }
    };
    count({});
    EXPECT_EQ(total, ds.recordCount());
}
