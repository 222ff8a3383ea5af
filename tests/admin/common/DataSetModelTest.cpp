/*
 * Drives a DataSetModel over a ClientDataSet and checks both directions: what a column declaration
 * makes of a field value, and how edits and data set changes come out as values and model signals.
 * The model tests load the same member type rows and show them through the columns of
 * memberTypeColumns, then compare the model with the data set. The number and export tests need no
 * model and call CellFormat directly. Where rows are edited or removed, a QAbstractItemModelTester
 * in Fatal mode stays attached, so an inconsistent row notification aborts the run instead of
 * passing unnoticed.
 */
#include "DataSetFixture.h"

#include "admin/common/data/CellFormat.h"
#include "admin/common/data/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The order matters, since the tests address cells by column number. Columns 0 and 1 are declared
// editable, column 2 serves as the read-only case, and column 4 names a field the data set lacks.
QList<GridColumn> memberTypeColumns()
{
    return {
        GridColumn::text("成员类型名称", "ORG_TYPE_NAME").setEditable(),
        GridColumn::checkBox("买方", "BUYER_FLAG").setEditable().canEditStyle(),
        GridColumn::imageCombo("状态", "LAST_OPERATE", {{"D", "已删除", {}}, {"1", "有效", {}}}),
        GridColumn::ofKind(GridColumn::Kind::Currency, "序号", "SORT_NO")
            .setDisplayFormat("¥,0.00"),
        GridColumn::text("不存在", "NO_SUCH_FIELD")};
}

} // namespace

TEST(DataSetModel, RolesFollowTheColumnDeclarations)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    DataSetModel model(&ds, memberTypeColumns());
    model.setCellHints(true);
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "买方");

    EXPECT_EQ(model.index(0, 1).data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(model.index(1, 1).data(Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(model.index(3, 1).data(Qt::CheckStateRole), Qt::Unchecked) << "null shows unchecked";
    // The state of a check box goes out through CheckStateRole alone; the display text stays empty
    // so that no raw flag value appears beside the box.
    EXPECT_EQ(model.index(0, 1).data(Qt::DisplayRole).toString(), "");
    EXPECT_EQ(model.index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor("#FEEEC2"));
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);

    EXPECT_EQ(model.index(2, 2).data().toString(), "已删除");
    EXPECT_EQ(model.index(1, 2).data().toString(), "有效");
    EXPECT_EQ(model.index(0, 2).data().toString(), "");
    // The comma in the format groups thousands, so it leaves no trace in a value of 4 and the
    // result is ¥4.00.
    EXPECT_EQ(model.index(3, 3).data().toString(), "¥4.00");
    EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole).toString(), "医院");
    EXPECT_FALSE(model.index(0, 4).data().isValid()) << "a column without a field stays empty";

    // The model-wide switch overrides the column: column 0 is declared editable and still loses
    // its flag.
    model.setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST(DataSetModel, NewImageComboItemsRenameTheColumnsCellsAndDropUnmatchedOnes)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    DataSetModel model(&ds, memberTypeColumns());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setColumnItems(2, {{"1", "在用", {}}});
    // One signal covers the whole column, from row 0 to row 3, because new items can change the
    // text of every cell in it.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 2));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(3, 2));
    EXPECT_EQ(model.index(1, 2).data().toString(), "在用");
    EXPECT_EQ(model.index(2, 2).data().toString(), "") << "a value without an item shows nothing";
    EXPECT_EQ(ds.valueAt(2, ds.fieldIndex("LAST_OPERATE")).toString(), "D") << "the value stays";
}

TEST(DataSetModel, NumberFormats)
{
    // A format holds up to three sections split by semicolons: positive, negative, zero. An empty
    // section falls back to the first, so -1234.5 under ",0.00;;" gives -1,234.50 with a minus
    // added. A filled negative section brings its own sign, so -2 under "0.00;(0.00)" gives (2.00)
    // without a minus. Quoted text is written literally.
    const std::tuple<double, const char*, const char*> cases[] = {
        {1234.5, "0.00", "1234.50"},
        {1234.5, ",0.00", "1,234.50"},
        {1234567.891, "¥,0.00", "¥1,234,567.89"},
        {-1234.5, ",0.00;;", "-1,234.50"},
        {0, ",0.00;;", "0.00"},
        {0, "0.00;-0.00;'零'", "零"},
        {-2, "0.00;(0.00)", "(2.00)"},
        {3, "0", "3"},
        {-0.001, "0.00", "0.00"}, // rounds to zero: no minus
        {-1.5, "0.00", "-1.50"},
        {1234.5, ",0.00", "1,234.50"}, // back to a format seen before
    };
    for (const auto& [value, format, expected] : cases)
        EXPECT_EQ(CellFormat::formatNumber(value, QString::fromUtf8(format)),
                  QString::fromUtf8(expected))
            << format;
}

// What an export writes is what the cell shows, check boxes as 是/否.
TEST(DataSetModel, ExportTextIsTheShownText)
{
    const GridColumn date = GridColumn::ofKind(GridColumn::Kind::Date, "日期", "D");
    const GridColumn check = GridColumn::checkBox("启用", "F");
    const GridColumn price = GridColumn::ofKind(GridColumn::Kind::Currency, "价", "P");
    // Dates drop the time without rounding, so 23:59:59 stays on the 9th, and years are padded to
    // four digits. The currency column sets no display format and still shows two decimals.
    const std::tuple<GridColumn, QVariant, const char*> cases[] = {
        {date, QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59)), "2026-03-09"},
        {date, QDateTime(QDate(999, 12, 31), QTime(8, 0)), "0999-12-31"},
        {date, QVariant(), ""},
        {check, "1", "是"},
        {check, "0", "否"},
        {check, QVariant(), "否"},
        {price, 12.5, "12.50"},
    };
    for (const auto& [column, value, expected] : cases) {
        EXPECT_EQ(CellFormat::exportText(column, value), QString::fromUtf8(expected))
            << value.toString().toStdString();
        EXPECT_EQ(CellFormat::roleData(column, value, CellFormat::ExportTextRole, false),
                  QString::fromUtf8(expected));
        // Check boxes are left out here because their cell text is empty while the export writes a
        // word.
        if (column.kind != GridColumn::Kind::CheckBox) {
            EXPECT_EQ(CellFormat::displayText(column, value), QString::fromUtf8(expected));
        }
    }
}

TEST(DataSetModel, CheckBoxEditWritesCheckedAndUncheckedTexts)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    DataSetModel model(&ds, memberTypeColumns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Row 3 starts as null, so this also covers ticking a box that never had a value. setData
    // posts by itself; recNo counts from 1, which makes model row 3 record 4.
    EXPECT_TRUE(model.setData(model.index(3, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ds.valueAt(3, ds.fieldIndex("BUYER_FLAG")).toString(), "1");
    EXPECT_EQ(ds.state(), ClientDataSet::State::Browse) << "the edit is posted";
    EXPECT_EQ(ds.recNo(), 4) << "editing a cell makes its row current";
    EXPECT_TRUE(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(ds.valueAt(0, ds.fieldIndex("BUYER_FLAG")).toString(), "0");

    EXPECT_TRUE(model.setData(model.index(0, 0), "新名称"));
    // Model columns and data set fields are numbered separately: column 0 shows field 1, as field
    // 0 is ORG_TYPE_ID.
    EXPECT_EQ(ds.valueAt(0, 1).toString(), "新名称");
    EXPECT_FALSE(model.setData(model.index(0, 2), "1")) << "read-only column";

    // a pending edit elsewhere that the filter hides on post must not shift the target row
    ds.setFilter("LAST_OPERATE<> 'D' or LAST_OPERATE = NULL");
    ds.setFiltered(true);
    ds.first();
    ds.setValue("LAST_OPERATE", "D"); // T1, still shown until posted
    ASSERT_EQ(ds.valueAt(1, 0).toString(), "T2");
    // With the deleted row filtered out, model row 1 is T2. Posting T1's pending change hides T1
    // and moves T2 to row 0, leaving T4 at row 1. The write must follow the record, not the
    // number, or T2 would stay unchecked.
    EXPECT_TRUE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(columnValues(ds, "ORG_TYPE_ID"), QStringList({"T2", "T4"}));
    EXPECT_EQ(columnValues(ds, "BUYER_FLAG"), QStringList({"1", "1"}));
    EXPECT_EQ(ds.asString("ORG_TYPE_ID"), "T2");
}

TEST(DataSetModel, DataSetChangesArriveAsFineGrainedSignals)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    ds.setFilter("LAST_OPERATE<> 'D' or LAST_OPERATE = NULL");
    ds.setFiltered(true);
    DataSetModel model(&ds, memberTypeColumns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The spies are attached after loading and filtering, so their counts start at zero.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    ds.append();
    ds.setValue("ORG_TYPE_NAME", "新");
    ds.post();
    ds.first();
    ds.setValue("LAST_OPERATE", "D"); // soft delete: the filter hides it on post
    ds.post();
    ds.last();
    ds.deleteCurrent();
    ds.append();
    ds.cancel();
    EXPECT_EQ(resets.count(), 0);
    // The two appends insert. The removals are the row the filter hides, the deleted last row and
    // the cancelled append. From three visible rows that leaves 3 + 2 - 3 = 2. The new row stays
    // visible although its LAST_OPERATE is null, through the "= NULL" half of the filter.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(removed.count(), 3);
    EXPECT_GE(changed.count(), 2);
    EXPECT_EQ(model.rowCount(), ds.recordCount());

    {
        // Changes made under the guard are not signalled row by row. The inner braces end its life
        // before the reset count is read.
        ClientDataSet::ControlsGuard guard(ds);
        ds.first();
        ds.deleteCurrent();
        ds.append();
        ds.post();
    }
    EXPECT_EQ(resets.count(), 1) << "one reset when the guard ends";
    EXPECT_EQ(model.rowCount(), ds.recordCount());

    loadMemberTypes(ds);
    EXPECT_EQ(resets.count(), 2);
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataSetModel, OutlivesItsDataSet)
{
    // Allocated without a parent so the test can delete it while the model, a local, is still
    // alive.
    auto* ds = new ClientDataSet;
    loadMemberTypes(*ds);
    DataSetModel model(ds, memberTypeColumns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.currentRow(), 0);
    delete ds; // a form frees its data sets before its grids
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.dataSet(), nullptr);
    EXPECT_EQ(model.currentRow(), -1);
}
