/*
 * Tests the column list that the table and the tree model share, and the way both write edited
 * cells. Columns are found by field name and matched to the fields of a data set. An edit goes in
 * through setData of either model and is then checked in the data set itself.
 */
#include "DataSetFixture.h"

#include "admin/common/data/DataSetModel.h"
#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/data/GridColumnList.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The third column names a field that the set lacks, which gives the tests an unbound column.
QList<GridColumn> editColumns()
{
    return {GridColumn::text("名称", "ORG_TYPE_NAME").setEditable(),
            GridColumn::checkBox("买方", "BUYER_FLAG").setEditable(),
            GridColumn::text("不存在", "NO_SUCH_FIELD").setEditable()};
}

} // namespace

TEST(GridColumnList, LooksUpAndChangesItsColumns)
{
    GridColumnList columns(editColumns());
    // The lookup ignores case and surrounding blanks.
    EXPECT_EQ(columns.byField(" buyer_flag "), 1);
    EXPECT_EQ(columns.byField("MISSING"), -1);
    // Valid positions are 0 to 2; those outside give null here and false from setCaption.
    EXPECT_EQ(columns.at(3), nullptr);
    EXPECT_EQ(columns.at(-1), nullptr);
    EXPECT_FALSE(columns.setCaption(3, "无"));
    EXPECT_TRUE(columns.setCaption(0, "类型"));
    EXPECT_EQ(columns[0].caption, "类型");
    // The result says whether anything changed, not whether the column is shown.
    EXPECT_FALSE(columns.setVisible(0, true)) << "already shown";
    EXPECT_TRUE(columns.setVisible(0, false));
    EXPECT_FALSE(columns.all()[0].visible);

    ClientDataSet ds;
    loadMemberTypes(ds);
    // One entry per column: the first two are fields 1 and 2 of the set, and -1 marks the missing
    // one. Without a data set they are all -1.
    EXPECT_EQ(columns.fieldIndexes(&ds), QList<int>({1, 2, -1}));
    EXPECT_EQ(columns.fieldIndexes(nullptr), QList<int>({-1, -1, -1}));
}

// The table and the tree model write cell edits the same way.
TEST(GridColumnList, BothModelsWriteCellEditsThroughTheDataSet)
{
    struct Case {
        const char* name;
        int row;
        int column;
        QVariant value;
        int role;
        bool written;
        const char* field;
        QVariant stored; // the field's value afterwards
        bool refused; // editFailed
    };
    // A value with the wrong role is turned down quietly, while a missing field also raises
    // editFailed.
    const Case cases[] = {
        {"check box ticked", 3, 1, Qt::Checked, Qt::CheckStateRole, true, "BUYER_FLAG", "1", false},
        {"check box cleared", 0, 1, Qt::Unchecked, Qt::CheckStateRole, true, "BUYER_FLAG", "0",
         false},
        {"check box takes no text", 1, 1, "1", Qt::EditRole, false, "BUYER_FLAG", "0", false},
        {"text", 1, 0, "诊所", Qt::EditRole, true, "ORG_TYPE_NAME", "诊所", false},
        {"text takes no tick", 1, 0, Qt::Checked, Qt::CheckStateRole, false, "ORG_TYPE_NAME",
         "药房", false},
        {"field missing", 2, 2, "x", Qt::EditRole, false, "ORG_TYPE_NAME", "已删", true},
    };
    for (const bool tree : {false, true}) {
        for (const Case& c : cases) {
            // Loaded anew for each case, since a written cell would change what the next one
            // starts from.
            ClientDataSet ds;
            loadMemberTypes(ds);
            DataSetModel table(&ds, editColumns());
            DataSetTreeModel treeModel(&ds, "ORG_TYPE_ID", "NO_PARENT", "", editColumns());
            QSignalSpy tableFailed(&table, &DataSetModel::editFailed);
            QSignalSpy treeFailed(&treeModel, &DataSetTreeModel::editFailed);
            // The tree arranges rows under their parents, so a data set row must first be turned
            // into its index.
            const bool written =
                tree ? treeModel.setData(treeModel.indexForRow(c.row, c.column), c.value, c.role)
                     : table.setData(table.index(c.row, c.column), c.value, c.role);
            EXPECT_EQ(written, c.written) << c.name << tree;
            EXPECT_EQ(ds.valueAt(c.row, ds.fieldIndex(c.field)), c.stored) << c.name << tree;
            EXPECT_EQ((tree ? treeFailed : tableFailed).count(), c.refused ? 1 : 0)
                << c.name << tree;
            EXPECT_EQ((tree ? tableFailed : treeFailed).count(), 0) << c.name << tree;
            // After a refused edit too, no row may be left open for editing.
            EXPECT_EQ(ds.state(), ClientDataSet::State::Browse) << c.name << tree;
        }
    }
}
