// A query that runs long offers 取消 in a box; a click on it stops the statement on the server
// and leaves the list as it was before: its rows, its current row, its pager. The server then
// answers the next query. Against a real server, through input events.

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/SearchPage.h"
#include "admin/common/server/LongWork.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/PageGuide.h"
#include "tests/admin/common/LongWorkCancel.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/NoteLog.h"
#include "tests/support/OperatorInput.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace OperatorInput;

// The demo's few thousand regions; with 全组合 ticked the statement pairs every region with
// every pair of regions, a count that runs until it is stopped.
class QueryCancelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        travo::test::TestServer::Options options;
        options.seed = "demo";
        options.statementTimeout = std::chrono::seconds(60); // 取消 must be what stops it
        server = std::make_unique<travo::test::TestServer>(options);
        session = std::make_unique<SoapCtrlSession>(
            server->signedInUrl(travo::test::TestServer::testOperator()));
        window.setWindowTitle(QStringLiteral("地区"));
        window.resize(600, 500);
        search = new SearchPage({.dataSet = &rows,
                                 .columns = {GridColumn::text("编码", "REGION_CODE")},
                                 .statement = [this] { return statement(); }},
                                &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(search);
        everyCombination = new QCheckBox(QStringLiteral("全组合"));
        search->addFilter(QString(), everyCombination, 0);
        window.show();
        QApplication::setActiveWindow(&window); // as on the operator's screen
    }
    // The pager's new page links show once the events queued for them have run.
    static void settle() { QCoreApplication::processEvents(); }
    void TearDown() override
    {
        session.reset();
        server.reset();
    }

    QString statement() const
    {
        if (everyCombination->isChecked())
            return "SELECT A.REGION_ID, A.REGION_CODE FROM BAS_REGION A, BAS_REGION B,"
                   " BAS_REGION C ORDER BY A.REGION_CODE";
        return "SELECT REGION_ID, REGION_CODE FROM BAS_REGION ORDER BY REGION_CODE";
    }
    QStringList loaded() const
    {
        QStringList ids;
        for (int row = 0; row < rows.recordCount(); ++row)
            ids << rows.valueAt(row, rows.fieldIndex("REGION_ID")).toString();
        return ids;
    }

    std::unique_ptr<travo::test::TestServer> server;
    std::unique_ptr<SoapCtrlSession> session;
    MessageBoxRecorder boxes;
    QWidget window;
    ClientDataSet rows;
    SearchPage* search = nullptr;
    QCheckBox* everyCombination = nullptr;
};

TEST_F(QueryCancelTest, CancelLeavesRowsCurrentRowAndPagerAndTheNextQueryAnswers)
{
    clickButton(search->findChild<QPushButton*>(QStringLiteral("BtnQuery")));
    ASSERT_EQ(rows.recordCount(), 20);
    settle();
    const int total = search->pager()->RecordCount();
    clickButton(search->pager()->pageButton(2));
    ASSERT_EQ(search->pager()->PageNum(), 2);
    settle();
    const QStringList pageTwo = loaded();
    clickCell(search->grid(), cellAt(search->grid(), 3, 0));
    ASSERT_EQ(rows.recNo(), 4);

    clickButton(everyCombination);
    const NoteLog notes;
    const CancelBoxSeen seen =
        CancelWhenAsked([&] { clickButton(search->pager()->pageButton(3)); });

    EXPECT_EQ(seen.title, QStringLiteral("提示"));
    EXPECT_TRUE(seen.text.contains(QStringLiteral("正在查询“地区”"))) << seen.text.toStdString();
    EXPECT_EQ(loaded(), pageTwo);
    EXPECT_EQ(rows.recNo(), 4);
    EXPECT_EQ(search->pager()->PageNum(), 2);
    EXPECT_EQ(search->pager()->RecordCount(), total);
    EXPECT_TRUE(search->pager()->pageButton(2)->isChecked()
                || !search->pager()->pageButton(2)->isEnabled())
        << "the pager marks page 2 as the one shown";
    EXPECT_EQ(boxes.count(), 0) << "the operator's own 取消 is no error";
    EXPECT_TRUE(notes.notes().join('|').contains(QStringLiteral("已取消查询")))
        << notes.notes().join('|').toStdString();
    EXPECT_TRUE(search->queryAction()->isEnabled());

    clickButton(everyCombination);
    clickButton(search->findChild<QPushButton*>(QStringLiteral("BtnQuery")));
    EXPECT_EQ(rows.recordCount(), 20);
    EXPECT_EQ(search->pager()->PageNum(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
