/*
 * Checks a tree built from three linked data sets: organisations, their drug stores and the
 * stores' users. The fixture loads the rows, links each detail set to its master and describes the
 * levels; one test then reads the tree model directly and the other drives the view. Cursor moves
 * are followed both ways, from the tree to the data sets and back. The sets belong to the fixture
 * and are passed by pointer, so they must outlive the model and view built on them.
 */
#include "DataSetFixture.h"

#include "admin/common/views/MasterDetailView.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// organisations -> drug stores -> users
class DrugStoreLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // O1 gets two stores, O2 one and O3 none, so the rows cover several details, a single one
        // and an empty branch.
        org.loadRows({{"BUY_ORGID"}, {"ORG_NAME"}},
                     {{"O1", "一院"}, {"O2", "二院"}, {"O3", "三院"}});
        catalog.loadRows({{"CATALOG_ID"}, {"BUY_ORGID"}, {"CATALOG_NAME"}},
                         {{"C1", "O1", "西药库"}, {"C2", "O2", "中药库"}, {"C3", "O1", "器械库"}});
        // Two users hang under C3 and one under C1. The last flag is null rather than "0", so a
        // row without a value is in the tree as well.
        user.loadRows(
            {{"KEY_ID", FieldType::Integer}, {"CATALOG_ID"}, {"USER_NAME"}, {"RELATION_FLAG"}},
            {{1, "C1", "张三", "1"}, {2, "C3", "李四", "0"}, {3, "C3", "王五", QVariant()}});
        catalog.setMasterSource(&org, "BUY_ORGID", "BUY_ORGID");
        user.setMasterSource(&catalog, "CATALOG_ID", "CATALOG_ID");
    }
    QList<DetailLevel> levels()
    {
        return {{&org, {GridColumn::text("机构全称", "ORG_NAME")}, {}, {}},
                {&catalog, {GridColumn::text("药库名称", "CATALOG_NAME")}, {}, {}},
                {&user,
                 {GridColumn::text("用户名", "USER_NAME"),
                  GridColumn::checkBox("是否关联药库产品", "RELATION_FLAG")},
                 {},
                 {}}};
    }
    // Collects the first column of the rows directly under one parent, caption row included; an
    // invalid parent gives the top level.
    static QStringList texts(const QAbstractItemModel& m, const QModelIndex& parent)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(parent); ++r)
            out << m.index(r, 0, parent).data().toString();
        return out;
    }
    ClientDataSet org, catalog, user;
};

} // namespace

TEST_F(DrugStoreLevels, EveryLevelHangsUnderItsMasterRowWithItsCaptions)
{
    MasterDetailTreeModel model(levels());
    // The tester stays attached and rechecks the model's consistency on every change it signals,
    // so the later delete is covered too. Fatal stops the run at the first breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(texts(model, {}), QStringList({"一院", "二院", "三院"}));
    const QModelIndex o1 = model.index(0, 0);
    // Row 0 under a master holds the captions and the data starts at row 1. That is why C3, the
    // second store of O1, is found at row 2 below.
    EXPECT_EQ(texts(model, o1), QStringList({"药库名称", "西药库", "器械库"}));
    EXPECT_TRUE(model.isCaptionRow(model.index(0, 0, o1)));
    const QModelIndex c3 = model.index(2, 0, o1);
    EXPECT_EQ(texts(model, c3), QStringList({"用户名", "李四", "王五"}));
    EXPECT_EQ(model.index(0, 1, c3).data().toString(), "是否关联药库产品");
    // Row 1 under C3 is the user whose flag is "0".
    EXPECT_EQ(model.index(1, 1, c3).data(Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(model.rowCount(model.index(2, 0)), 0) << "no details, no children";
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "机构全称");

    // the detail sets show only the current master's rows, the tree shows them all
    EXPECT_EQ(catalog.recordCount(), 2);
    // Row 2 under C3 is its second user. Going there has to move all three sets, masters included,
    // or the detail sets would be showing another master's rows.
    model.moveCursorsTo(model.index(2, 0, c3));
    EXPECT_EQ(org.asString("BUY_ORGID"), "O1");
    EXPECT_EQ(catalog.asString("CATALOG_ID"), "C3");
    EXPECT_EQ(user.asString("USER_NAME"), "王五");

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Moves from O1 to O2, which also brings C2 into the store set for the locate below.
    org.next(); // details follow, contents do not change
    EXPECT_EQ(resets.count(), 0);
    ASSERT_TRUE(catalog.locate("CATALOG_ID", {"C2"}));
    catalog.deleteCurrent();
    EXPECT_EQ(resets.count(), 1);
    // C2 was the only store of O2, so the caption row goes with it and no children remain.
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 0);
}

TEST_F(DrugStoreLevels, ViewKeepsCursorsAndOpenBranches)
{
    MasterDetailView view;
    view.setLevels(levels());
    view.setRowHeight(21);
    view.setHeaderHeight(22);
    view.resize(500, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    MasterDetailTreeModel* model = view.levelsModel();
    EXPECT_EQ(view.currentLevel(), 0);

    view.fullExpand();
    // indexOf wants a level and a bookmark, so the cursor is put on C3 first. This works because
    // the organisation set still stands on O1, whose stores include C3.
    const QModelIndex c3 = model->indexOf(1, [&] {
        catalog.locate("CATALOG_ID", {"C3"});
        return catalog.bookmark();
    }());
    view.setCurrentIndex(c3); // click a drug store: its organisation becomes current too
    EXPECT_EQ(org.asString("BUY_ORGID"), "O1");
    EXPECT_EQ(catalog.asString("CATALOG_ID"), "C3");

    catalog.edit(); // a rename in the data set keeps the tree open and the row current
    catalog.setValue("CATALOG_NAME", "器械二库");
    catalog.post();
    // A rebuilt tree that forgot its open branches would fail here, and one that lost the current
    // row would fail on the next line.
    EXPECT_TRUE(view.isExpanded(model->indexOf(0, org.bookmark())));
    EXPECT_EQ(view.currentIndex().data().toString(), "器械二库");

    // O3 is the last organisation, so the current row leaves the store level and returns to the
    // top one.
    org.last(); // moving the top level from code moves the view
    EXPECT_EQ(view.currentIndex().data().toString(), "三院");
    view.fullCollapse();
    EXPECT_FALSE(view.isExpanded(model->index(0, 0)));
}
