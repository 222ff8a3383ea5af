/*
 * Drives the grid and the tree view over an in-memory ClientDataSet, together with the free
 * functions that mark rows and change captions. The tests work from both ends: a move or a load in
 * the data set is read back from the view's current index, and a simulated click or key press is
 * read back from the data set. Record numbers count from 1 and model rows from 0, so recNo 3 pairs
 * with row 2. A view is shown and waited for before a test uses its geometry or clicks in it,
 * because cell rectangles and column widths depend on the laid-out viewport.
 */
#include "DataSetFixture.h"

#include "admin/common/data/DataSetModel.h"
#include "admin/common/data/DataSetOperate.h"
#include "admin/common/data/DataSetTreeModel.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/GridFunctions.h"
#include "admin/common/views/TreeListView.h"

#include "admin/common/data/FieldValue.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The hidden SORT_NO column still occupies model index 2, so hiding changes no column numbers.
// BUYER_FLAG has to stay at index 1, where the check box test addresses it.
QList<GridColumn> memberTypeColumns()
{
    return {GridColumn::text("成员类型名称", "ORG_TYPE_NAME", 120).setEditable(),
            GridColumn::checkBox("买方", "BUYER_FLAG", 40).setEditable(),
            GridColumn::text("序号", "SORT_NO").setVisible(false)};
}

// Every column starts with the same caption, which none of the expected captions equals, so a
// caption that was left unset fails its comparison.
QList<GridColumn> productColumns()
{
    QList<GridColumn> columns;
    for (const char* f : {"PRODUCT_NAME", "TRADE_NAME", "DOSE_NAME", "FULL_SPEC", "WRAP_NAME",
                          "PRODUCT_LEVEL", "FACTORY_NAME", "COST_PRICE", "HIT_PRICE"})
        columns << GridColumn::text(QStringLiteral("原"), QString::fromLatin1(f));
    return columns; // SPEC deliberately absent: missing columns are skipped
}

} // namespace

// Follows the link between cursor and current row in both directions, then through a reload, an
// append and a cancel. The steps build on each other: each expected row depends on where the step
// before left the cursor.
TEST(DataGridView, CursorAndCurrentRowMoveTogether)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    DataGridView grid;
    grid.setDataSet(&ds, memberTypeColumns());
    grid.setHeaderHeight(22);
    grid.setRowHeight(20);
    grid.setGroupByBox(false);
    grid.setCellHints(true);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Nothing has moved the cursor yet, so attaching the loaded set must itself make its first
    // record current.
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_EQ(grid.horizontalHeader()->height(), 22);

    ds.setRecNo(3); // data set -> view
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(2, {}));

    const QRect cell = grid.visualRect(grid.dataModel()->index(1, 0)); // view -> data set
    // visualRect() gives viewport coordinates, so the click goes to the viewport; sent to the grid
    // itself it would be off by the height of the header.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(ds.recNo(), 2);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(ds.recNo(), 3);

    QSignalSpy enter(&grid, &DataGridView::enterPressed);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);

    loadMemberTypes(ds); // a reload starts at the first row
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // The appended record comes after the four loaded ones, at row 4. Cancelling removes it and
    // returns to row 0, which was current before the append.
    ds.append();
    EXPECT_EQ(grid.currentIndex().row(), 4);
    ds.cancel();
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

// Toggles one flag by keyboard and then by mouse, going through null, "1", "0" and "1" again. The
// stored value is text, not a boolean.
TEST(DataGridView, ClickingAnEditableCheckBoxStoresTheFlagText)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    DataGridView grid;
    grid.setDataSet(&ds, memberTypeColumns());
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QModelIndex cell = grid.dataModel()->index(3, 1); // BUYER_FLAG null
    // The key press acts on the current cell, so the cell has to be made current first. Its null
    // counts as unchecked, which is why the first toggle stores "1".
    grid.setCurrentIndex(cell);
    QTest::keyClick(&grid, Qt::Key_Space); // toggles the check box through the delegate
    EXPECT_EQ(ds.valueAt(3, ds.fieldIndex("BUYER_FLAG")).toString(), "1");
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(ds.valueAt(3, ds.fieldIndex("BUYER_FLAG")).toString(), "0");
    // A toggle leaves no edit pending: the value is already posted, without the cursor having to
    // leave the row.
    EXPECT_EQ(ds.state(), ClientDataSet::State::Browse);
    // the box is drawn centred, so a click in the middle of the cell ticks it
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
    EXPECT_EQ(ds.valueAt(3, ds.fieldIndex("BUYER_FLAG")).toString(), "1");
    const QModelIndex readOnly = grid.dataModel()->index(0, 0);
    // The cursor stood on record 4, so a click on a text cell in the top row has to bring it back
    // to record 1.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(readOnly).center());
    EXPECT_EQ(ds.recNo(), 1);
}

// Checks the same two-way link on a tree, where a record may sit inside a closed branch and its
// data row differs from its row under the parent.
TEST(TreeListView, CursorOpensBranchesAndFollowsClicks)
{
    ClientDataSet ds;
    ds.loadRows({{"ID"}, {"PID"}, {"NAME"}},
                {{"1", "", "一"}, {"11", "1", "一一"}, {"111", "11", "一一一"}, {"2", "", "二"}});
    TreeListView tree;
    tree.setDataSet(&ds, "ID", "PID", "", {GridColumn::text("名称", "NAME")});
    tree.resize(300, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // Record 3 is the node "111", two levels down the path 1, 11, 111. It can only become visible
    // if its ancestors are opened, so moving the cursor has to expand them.
    ds.setRecNo(3);
    EXPECT_EQ(tree.currentIndex().data().toString(), "一一一");
    EXPECT_TRUE(tree.isExpanded(tree.currentIndex().parent()));
    // Row 1 at the top level is the node "2", although its record is the fourth in the data set.
    // The view must translate the tree position into a record number.
    tree.setCurrentIndex(tree.treeModel()->index(1, 0));
    EXPECT_EQ(ds.asString("NAME"), "二");
}

// Runs the marking over a plain set, an unknown field, a filtered set and an empty set. The phases
// share one data set, so the flags written by one are the starting values of the next.
TEST(MarkAllRows, MarksEveryRowAndRestoresTheCurrentOne)
{
    ClientDataSet ds;
    loadMemberTypes(ds);
    ds.setRecNo(3);
    // Created after the load and the cursor move, so the count covers the marking alone.
    QSignalSpy resets(&ds, &ClientDataSet::dataReset);
    // The field name is given in lower case on purpose: the lookup has to ignore case. With no
    // filter on, the soft-deleted third row is marked as well.
    MarkAllRows(ds, true, "buyer_flag", "1", "0");
    EXPECT_EQ(columnValues(ds, "BUYER_FLAG"), QStringList({"1", "1", "1", "1"}));
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(resets.count(), 1) << "updates held back during the walk";
    MarkAllRows(ds, false, "BUYER_FLAG", "1", "0");
    EXPECT_EQ(columnValues(ds, "BUYER_FLAG"), QStringList({"0", "0", "0", "0"}));

    MarkAllRows(ds, true, "NO_SUCH_FIELD", "1", "0"); // nothing, no error
    EXPECT_EQ(ds.recNo(), 3);

    // a filter that the marking itself defeats must not loop or skip rows
    ds.setFilter("BUYER_FLAG = '0'");
    // All four rows hold "0" at this point, so all are shown at first. Writing "1" to the first
    // row hides it and the second slides into its place; a walk that then stepped forward would
    // leave that row at "0". The unfiltered check below would reveal it.
    ds.setFiltered(true);
    MarkAllRows(ds, true, "BUYER_FLAG", "1", "0");
    EXPECT_TRUE(ds.isEmpty());
    ds.setFiltered(false);
    EXPECT_EQ(columnValues(ds, "BUYER_FLAG"), QStringList({"1", "1", "1", "1"}));

    ClientDataSet empty;
    // This set has fields but no records. Marking must not append one or leave the set in an edit
    // state, and recNo stays 0 because there is no current record.
    empty.createDataSet(memberTypeFields());
    MarkAllRows(empty, true, "BUYER_FLAG", "1", "0");
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_EQ(empty.state(), ClientDataSet::State::Browse);
}

// Checks that only the exact text "02" selects the second set of captions. "2" and "002" are the
// same number but count as other kinds, so the comparison has to be made on text.
TEST(GridFunctions, ProductCaptionsByKind)
{
    struct Expect {
        const char* kind;
        bool kind02;
    };
    for (const Expect& e : {Expect{"02", true}, Expect{"2", false}, Expect{"002", false},
                            Expect{"", false}, Expect{"01", false}}) {
        SCOPED_TRACE(e.kind);
        ClientDataSet ds;
        DataGridView grid;
        // The data set is never loaded, so captions and visibility have to work from the column
        // declarations alone.
        grid.setDataSet(&ds, productColumns());
        grid.setColumnVisible("DOSE_NAME", !e.kind02); // start opposite to the outcome
        SetProductColumnCaptions(QString::fromLatin1(e.kind), &grid);
        const auto caption = [&](const char* f) { return grid.columnCaption(f); };
        EXPECT_EQ(caption("PRODUCT_NAME"), e.kind02 ? "品 名" : "通用名");
        EXPECT_EQ(caption("TRADE_NAME"), e.kind02 ? "产 地" : "商品名");
        EXPECT_EQ(caption("FACTORY_NAME"), e.kind02 ? "厂家" : "生产企业");
        EXPECT_EQ(caption("FULL_SPEC"), e.kind02 ? "规 格" : "规格包装");
        EXPECT_EQ(caption("COST_PRICE"), e.kind02 ? "十克零售价" : "成本价");
        EXPECT_EQ(caption("HIT_PRICE"), e.kind02 ? "批发价" : "成交价");
        for (const char* f : {"DOSE_NAME", "WRAP_NAME", "PRODUCT_LEVEL"})
            EXPECT_EQ(grid.isColumnVisible(f), !e.kind02) << f;
        // A field without a column is reported as -1. The caption function has to get past such a
        // field and still set the others.
        EXPECT_EQ(grid.columnByField("SPEC"), -1);
    }
    SetColumnCaption(nullptr, "PRODUCT_NAME", "x"); // no grid, no column: nothing
    DataGridView grid;
    // Columns can be declared with no data set at all, and the calls below still find them by
    // field name.
    grid.setDataSet(nullptr, productColumns());
    SetColumnCaption(&grid, "NOPE", "x");
    // The name differs in case from the declaration, and the column must still be found.
    SetColumnVisible(&grid, "product_name", false);
    EXPECT_FALSE(grid.isColumnVisible("PRODUCT_NAME"));
}

// Takes each kind of editor through the delegate's full cycle: create, fill from the model,
// change, write back. The order matters, since filling the editor after the change would overwrite
// it with the stored value.
TEST(DataGridView, EditorsByColumnKindWriteTypedValues)
{
    ClientDataSet ds;
    ds.loadRows({{"ENABLE_FLAG"},
                 {"PRICE", FieldType::Number},
                 {"DAYS", FieldType::Integer},
                 {"START_DATE", FieldType::DateTime},
                 {"REMARK"}},
                {{"0", 1.5, 6, "2026-12-01 00:00:00", "x"}});
    DataGridView grid;
    grid.setDataSet(
        &ds,
        {GridColumn::imageCombo("启用标志", "ENABLE_FLAG", {{"0", "禁用", {}}, {"1", "启用", {}}})
             .setEditable(),
         GridColumn::ofKind(GridColumn::Kind::Currency, "价格", "PRICE")
             .setDisplayFormat("0.00")
             .setRange(0, 99999999)
             .setEditable(),
         GridColumn::ofKind(GridColumn::Kind::Spin, "天数", "DAYS").setRange(1, 30).setEditable(),
         GridColumn::ofKind(GridColumn::Kind::Date, "开始", "START_DATE").setEditable(),
         GridColumn::text("备注", "REMARK").setMaxLength(3).setEditable()});
    // Cells show the formatted text, not the raw value: "0" appears as its item's caption, and 1.5
    // gets the two decimals of "0.00".
    EXPECT_EQ(grid.dataModel()->index(0, 0).data().toString(), "禁用");
    EXPECT_EQ(grid.dataModel()->index(0, 1).data().toString(), "1.50");

    // each editor: what it shows first, the text typed into it, the value stored
    const std::tuple<int, const char*, const char*, QVariant> cases[] = {
        {0, "禁用", "启用", QVariant("1")},
        {1, "1.50", "12.345", QVariant(12.35)},
        {2, "6", "45", QVariant(qlonglong(30))},
        {3, "2026-12-01", "2027-01-31", QVariant(QDateTime(QDate(2027, 1, 31), QTime(0, 0)))},
        {4, "x", "abcdef", QVariant("abc")},
    };
    // Three cases store something other than what was entered: 12.345 is rounded to 12.35 by the
    // two decimals, 45 is held to the upper bound 30, and "abcdef" is cut to "abc" by the maximum
    // length of 3.
    for (const auto& [column, shown, typed, stored] : cases) {
        SCOPED_TRACE(column);
        const QModelIndex index = grid.dataModel()->index(0, column);
        QStyleOptionViewItem option;
        // The editor is made directly through the delegate, so the test owns it and frees it at
        // the end of each pass, before the grid goes.
        std::unique_ptr<QWidget> editor(
            grid.itemDelegate()->createEditor(grid.viewport(), option, index));
        ASSERT_NE(editor, nullptr);
        grid.itemDelegate()->setEditorData(editor.get(), index);
        // Qt marks one property of an editor class as its user property, the one holding the
        // edited value. Setting it by name lets one branch below serve integer and decimal spin
        // boxes.
        const QByteArray property = editor->metaObject()->userProperty().name();
        if (auto* combo = qobject_cast<QComboBox*>(editor.get())) {
            EXPECT_EQ(combo->currentText(), QString::fromUtf8(shown));
            combo->setCurrentText(QString::fromUtf8(typed));
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor.get())) {
            // QDateEdit is itself a QAbstractSpinBox, so dates arrive in this branch too and are
            // told apart inside it.
            EXPECT_EQ(spin->text(), QString::fromUtf8(shown));
            if (auto* date = qobject_cast<QDateEdit*>(spin))
                date->setDate(QDate::fromString(QString::fromUtf8(typed), Qt::ISODate));
            else // the editor's range and decimals apply
                editor->setProperty(property, QString::fromUtf8(typed).toDouble());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor.get())) {
            EXPECT_EQ(line->text(), QString::fromUtf8(shown));
            line->selectAll();
            // With everything selected, the first key replaces the old text, so the result is
            // "abc" and not "x" followed by new letters.
            QTest::keyClicks(line, QString::fromUtf8(typed));
        }
        grid.itemDelegate()->setModelData(editor.get(), grid.dataModel(), index);
        const QString field = grid.dataModel()->column(column)->field;
        const QVariant value = ds.valueAt(0, ds.fieldIndex(field));
        // Doubles are compared within a tolerance because 12.35 has no exact binary form. Dates
        // are compared as text, against the one date among the cases.
        if (stored.typeId() == QMetaType::Double)
            EXPECT_NEAR(value.toDouble(), stored.toDouble(), 1e-9);
        else if (stored.typeId() == QMetaType::QDateTime)
            EXPECT_EQ(FieldValue::toText(value), "2027-01-31 00:00:00");
        else
            EXPECT_EQ(value, stored);
        EXPECT_EQ(ds.state(), ClientDataSet::State::Browse);
    }
}

namespace {

// Whether the delegate draws text whole in a cell of that width.
bool showsWhole(const QAbstractItemView& view, const QString& text, int width)
{
    // Qt's common style pads item text on each side by the focus frame margin plus one pixel.
    // Leaving that out would accept widths at which the text is already shortened with an
    // ellipsis.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return view.fontMetrics().horizontalAdvance(text) + 2 * margin <= width;
}

QList<FieldDef> memberFields()
{
    return {{"ORG_NAME", FieldType::String, 400},
            {"ORG_CODE", FieldType::String, 20},
            {"REMARK", FieldType::String, 100}};
}

} // namespace

// Reloads the same set with names of different lengths and measures the columns after each load,
// without asking the grid to refit. The three columns stand for three rules: fit to content, keep
// a declared width, fill the rest.
TEST(DataGridView, ColumnsFitTheirContentOnEveryLoadAndTheLastFillsTheView)
{
    const QString longName = QStringLiteral("长春天元医药有限公司第一分公司");
    ClientDataSet ds;
    ds.loadRows(memberFields(), {{QStringLiteral("华东"), "01", ""}});
    DataGridView grid;
    grid.setDataSet(&ds, {GridColumn::text(QStringLiteral("机构名称"), "ORG_NAME"),
                          GridColumn::text(QStringLiteral("编码"), "ORG_CODE", 120),
                          GridColumn::text(QStringLiteral("备注"), "REMARK")});
    grid.setColumnAutoWidth(true);
    grid.resize(700, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    struct Case {
        QString name;
        bool whole; // else capped
    };
    // The second name is one wide character repeated 60 times, too long for the limit of 300
    // pixels, so that case expects exactly the limit.
    for (const Case& c : {Case{longName, true}, Case{QString(60, QChar(0x957F)), false},
                          Case{QStringLiteral("华东"), true}}) {
        // The name under test is in the second row and the first row stays short, so measuring the
        // first row alone would not be enough.
        ds.loadRows(memberFields(), {{QStringLiteral("华东"), "01", ""}, {c.name, "02", ""}});
        const int nameWidth = grid.columnWidth(0);
        if (c.whole)
            EXPECT_TRUE(showsWhole(grid, c.name, nameWidth)) << nameWidth;
        else
            EXPECT_EQ(nameWidth, 300);
        EXPECT_GE(nameWidth, grid.horizontalHeader()->sectionSizeHint(0)) << "caption whole";
        // The codes "01" and "02" need far less than 120 pixels, so fitting to content must not
        // shrink this column.
        EXPECT_EQ(grid.columnWidth(1), 120) << "a declared width is the least";
        EXPECT_EQ(grid.columnViewportPosition(2) + grid.columnWidth(2), grid.viewport()->width())
            << "the last column reaches the right edge";
    }
}

// In a tree the width needed depends on which branches are open. The codes grow by four digits per
// level, so the deepest node has both the longest text and the largest indent.
TEST(TreeListView, ColumnsFitTheOpenedNodesAndTheLastFillsTheView)
{
    const auto load = [](ClientDataSet& ds) {
        ds.loadRows({{"ID"}, {"PID"}, {"CODE"}, {"NAME"}},
                    {{"1", "", "0001", QStringLiteral("全国")},
                     {"2", "1", "00010001", QStringLiteral("华东")},
                     {"3", "2", "000100010001", QStringLiteral("上海")},
                     {"4", "3", "0001000100010001", QStringLiteral("黄浦")}});
    };
    ClientDataSet ds;
    load(ds);
    TreeListView tree;
    tree.setDataSet(&ds, "ID", "PID", "",
                    {GridColumn::text(QStringLiteral("编码"), "CODE", 60),
                     GridColumn::text(QStringLiteral("名称"), "NAME")});
    tree.resize(500, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));

    // The second pass replaces all rows, after which the branches have to be opened and the column
    // fitted afresh.
    for (const char* step : {"opened by the cursor", "after a reload"}) {
        if (std::string(step) == "after a reload")
            load(ds);
        ds.setRecNo(4);
        const QModelIndex deepest = tree.treeModel()->indexForRow(3, 0);
        ASSERT_TRUE(tree.isExpanded(deepest.parent())) << step;
        // For the tree column visualRect() leaves out the indentation, so this is the width the
        // text really gets, smaller than the column's width.
        EXPECT_TRUE(showsWhole(tree, "0001000100010001", tree.visualRect(deepest).width()))
            << step << ' ' << tree.visualRect(deepest).width();
        EXPECT_EQ(tree.columnViewportPosition(1) + tree.columnWidth(1), tree.viewport()->width())
            << step;
    }
}
