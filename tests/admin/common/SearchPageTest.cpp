// The search-and-page block: the page query, its clean-up and rows removed from a loaded page.

#include "admin/common/forms/SearchPage.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/PageGuide.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OperatorInput.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Five regions R1..R5; the statement filters on the code typed into edCode.
class SearchPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<travo::test::TestServer>();
        seed();
        session = std::make_unique<SoapCtrlSession>(
            server->signedInUrl(travo::test::TestServer::testOperator()));
        window.resize(400, 300);
        search = new SearchPage({.dataSet = &rows,
                                 .columns = {GridColumn::text("编码", "REGION_CODE")},
                                 .statement = [this] { return statement(); },
                                 .queryType = queryType},
                                &window);
        code = search->addTextFilter("编码", "edCode");
        search->setFocusAfterQuery(code);
        search->setAfterQuery([this] {
            ++afterQueries;
            queryEnabledAfter = search->queryAction()->isEnabled();
            controlsHeldAfter = rows.controlsDisabled();
        });
        window.show();
    }
    void TearDown() override
    {
        session.reset();
        server.reset();
    }
    void seed()
    {
        server->exec("DELETE FROM BAS_REGION;"
                     "INSERT INTO BAS_REGION (REGION_ID, REGION_CODE, PARENT_ID, REGION_NAME, "
                     "FULL_NAME, REGION_LEVEL, CHINA_FLAG, LAST_OPERATE) VALUES "
                     "('R1', '01', '-1', '一', '一', 1, '1', '1'),"
                     "('R2', '02', '-1', '二', '二', 1, '1', '1'),"
                     "('R3', '03', '-1', '三', '三', 1, '1', '1'),"
                     "('R4', '04', '-1', '四', '四', 1, '1', '1'),"
                     "('R5', '05', '-1', '五', '五', 1, '1', '1')");
    }
    QString statement() const
    {
        QString sql = "SELECT REGION_ID, REGION_CODE FROM BAS_REGION";
        if (!code->text().isEmpty())
            sql += " WHERE REGION_CODE >= '" + code->text() + "'";
        return sql + " ORDER BY REGION_CODE";
    }
    // The pager's "共N条 第x/y页".
    QString summaryText() const
    {
        for (const QLabel* label : search->pager()->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("共")))
                return label->text();
        }
        return {};
    }
    QStringList loaded() const
    {
        QStringList ids;
        for (int row = 0; row < rows.recordCount(); ++row)
            ids << rows.valueAt(row, rows.fieldIndex("REGION_ID")).toString();
        return ids;
    }
    // As a move does: the server drops the rows, the window deletes them from the loaded page
    // and tells the block.
    void moveAway(const QStringList& ids)
    {
        for (const QString& id : ids) {
            server->exec("DELETE FROM BAS_REGION WHERE REGION_ID = '" + id.toStdString() + "'");
            ASSERT_TRUE(rows.locate("REGION_ID", {id})) << id.toStdString();
            rows.deleteCurrent();
        }
        search->rowsRemoved(int(ids.size()));
    }

    std::unique_ptr<travo::test::TestServer> server;
    std::unique_ptr<SoapCtrlSession> session;
    MessageBoxRecorder boxes;
    ClientDataSet rows; // outlives the grids over it
    QWidget window;
    SearchPage* search = nullptr;
    QLineEdit* code = nullptr;
    int queryType = 2;
    int afterQueries = 0;
    // These two start at the opposite of what the tests expect, so a callback that never ran
    // cannot pass for one that saw the right state.
    bool queryEnabledAfter = false;
    bool controlsHeldAfter = true;
};

TEST_F(SearchPageTest, EnterInAFilterLoadsTheFirstPageOfTheStatementAsItIsThen)
{
    // Two rows to a page over the four matches R2 to R5: the page holds R2 and R3 while the pager
    // counts all 4.
    search->pager()->SetPageSize(2);
    code->setText("02");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(loaded(), QStringList({"R2", "R3"}));
    EXPECT_EQ(search->pager()->RecordCount(), 4);
    EXPECT_EQ(afterQueries, 1);
    EXPECT_TRUE(queryEnabledAfter);
    EXPECT_FALSE(controlsHeldAfter);
    EXPECT_EQ(window.focusWidget(), search->grid());

    // Only R5 matches now, so page 2 has no rows although the total is 1. The focus still goes to
    // the grid, since something matched; only a total of 0, as with "09" below, sends it back to
    // the filter.
    code->setText("05");
    search->pager()->pageButton(2)->click(); // the filter is read again for the new page
    EXPECT_TRUE(loaded().isEmpty());
    EXPECT_EQ(search->pager()->RecordCount(), 1);
    EXPECT_EQ(window.focusWidget(), search->grid());

    code->setText("09");
    search->query();
    EXPECT_EQ(search->pager()->RecordCount(), 0);
    EXPECT_EQ(window.focusWidget(), code); // nothing matched
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SearchPageTest, AFailedQueryIsReportedAndTheQueryAndControlsComeBack)
{
    // A good query comes first, so that there is a loaded page that the failing one has to clear.
    search->query();
    ASSERT_EQ(loaded().size(), 5);
    // Points later calls at an address where no answer is expected; the test server itself keeps
    // running.
    SoapCtrlSession::use("http://127.0.0.1:9");
    search->query();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    // The callback counts both queries, so it runs after a failure as well as after a success.
    EXPECT_EQ(afterQueries, 2);
    EXPECT_TRUE(queryEnabledAfter);
    EXPECT_FALSE(controlsHeldAfter);
    EXPECT_TRUE(search->queryAction()->isEnabled());
    EXPECT_TRUE(loaded().isEmpty()); // the old page is gone, not shown as the new one
}

// A new query the server refuses, by the button or by Enter, empties the list: the pager then
// shows what an empty answer shows, not the old total over no rows.
TEST_F(SearchPageTest, ARefusedNewQueryLeavesThePagerAsForAnEmptyAnswer)
{
    TPageGuide* pager = search->pager();
    pager->SetPageSize(2);
    OperatorInput::typeText(code, "09");
    OperatorInput::pressKey(code, Qt::Key_Return);
    ASSERT_TRUE(loaded().isEmpty());
    const QString emptySummary = summaryText();
    ASSERT_EQ(emptySummary.toStdString(), "共0条 第1/1页");
    OperatorInput::focusByClick(code);
    OperatorInput::pressKey(code, Qt::Key_A, Qt::ControlModifier);
    OperatorInput::pressKey(code, Qt::Key_Backspace);
    ASSERT_TRUE(code->text().isEmpty());

    struct Case {
        const char* name;
        std::function<void()> ask;
    };
    const QList<Case> cases{
        {"a click on the query button",
         [this] { OperatorInput::clickButton(search->queryButton()); }},
        {"Enter in the filter",
         [this] {
             OperatorInput::focusByClick(code);
             OperatorInput::pressKey(code, Qt::Key_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperatorInput::clickButton(search->queryButton());
        QCoreApplication::processEvents(); // the pager's new links show once events run
        OperatorInput::clickButton(pager->pageButton(2));
        QCoreApplication::processEvents();
        ASSERT_EQ(loaded(), QStringList({"R3", "R4"}));
        ASSERT_EQ(summaryText().toStdString(), "共5条 第2/3页");

        ScriptedServer scripted;
        scripted.enqueueJson("VelmoraSelectServlet", {{"error", "查询超时"}}, 422);
        {
            const SoapCtrlSession refusing(scripted.address());
            c.ask();
        }
        EXPECT_EQ(scripted.requestCount(), 1);
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(loaded().isEmpty());
        EXPECT_EQ(pager->RecordCount(), 0);
        EXPECT_EQ(pager->PageNum(), 1);
        EXPECT_EQ(summaryText().toStdString(), emptySummary.toStdString());
        EXPECT_FALSE(pager->nextButton()->isEnabled()) << "no page after the empty one";
        EXPECT_TRUE(search->queryAction()->isEnabled());
        boxes.clear();
    }
}

TEST_F(SearchPageTest, TheQueryTypeAndThePagersPageGoToTheServer)
{
    ScriptedServer scripted;
    SoapCtrlSession::use(scripted.address());
    // One column is described even though there are no rows, because an answer with an empty
    // column list is itself reported as an error.
    const auto answer = ScriptedServer::queryAnswer(
        0, nlohmann::json::array({{{"name", "REGION_ID"}, {"type", "string"}}}),
        nlohmann::json::array());
    // The values serve twice, as the query type and as the number of requests received so far, so
    // they have to stay 1 and 2 in this order.
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        SearchPage typed({.dataSet = &rows,
                          .columns = {},
                          .statement = [] { return QStringLiteral("SELECT 1"); },
                          .queryType = type},
                         &window);
        typed.pager()->SetPageSize(50);
        scripted.enqueueJson("VelmoraSelectServlet", answer);
        typed.query();
        ASSERT_EQ(scripted.requestCount(), type);
        const nlohmann::json sent = scripted.lastRequest().json();
        EXPECT_EQ(sent["queryType"], type);
        EXPECT_EQ(sent["pageNum"], 1);
        EXPECT_EQ(sent["pageSize"], 50);
    }
}

TEST_F(SearchPageTest, RowsRemovedFromTheLoadedPageKeepPagerAndGridInStep)
{
    struct Case {
        const char* name;
        int page; // loaded before the removal
        QStringList removed;
        int pageAfter;
        QStringList shownAfter;
    };
    // With two rows to a page the five regions lie as R1 R2, R3 R4 and R5. Without R5 there are
    // four rows and no page 3, so page 2 is shown. Without R1 the first page keeps R2 alone;
    // loading it again would have brought in R3. Without R3 and R4 the rows left are R1, R2 and
    // R5, so page 2 now holds R5.
    const QList<Case> cases{
        {"the last page runs empty: the one before is shown", 3, {"R5"}, 2, {"R3", "R4"}},
        {"rows go from the first page: it keeps what is left", 1, {"R1"}, 1, {"R2"}},
        {"a middle page runs empty: it is loaded again", 2, {"R3", "R4"}, 2, {"R5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search->pager()->SetPageSize(2);
        search->query();
        // `query()` has already loaded page 1, even when the case before ended on page 2, so only
        // a later page needs a click.
        if (c.page > 1)
            search->pager()->pageButton(c.page)->click();
        ASSERT_EQ(search->loadedPage(), c.page);
        moveAway(c.removed);
        // The total drops by the number of rows removed: 4 after one row, 3 after two.
        EXPECT_EQ(search->pager()->RecordCount(), 5 - c.removed.size());
        EXPECT_EQ(search->pager()->PageNum(), c.pageAfter);
        // The pager's number and the block's own note of the loaded page are read separately, and
        // both must name the same page.
        EXPECT_EQ(search->loadedPage(), c.pageAfter);
        EXPECT_EQ(loaded(), c.shownAfter);
        EXPECT_EQ(boxes.count(), 0);
        // Puts the five rows back for the next case, whose query then replaces the page still
        // loaded.
        seed();
    }
}

// A page the pager asks for that the server refuses, or any page the window's check refuses,
// leaves the page shown: its rows and the pager on it, at its size and total.
TEST_F(SearchPageTest, ARefusedPageChangeLeavesTheShownPageAndThePagerOnIt)
{
    bool checkPasses = true;
    QWidget checkedWindow;
    checkedWindow.resize(400, 300);
    auto* checked = new SearchPage({.dataSet = &rows,
                                    .columns = {GridColumn::text("编码", "REGION_CODE")},
                                    .statement = [this] { return statement(); },
                                    .canQuery = [&checkPasses] { return checkPasses; },
                                    .checkEveryPage = true},
                                   &checkedWindow);
    checkedWindow.show();
    enum class RefusedBy { Server, Check };
    struct Case {
        const char* name;
        RefusedBy refusedBy;
        std::function<QPushButton*(SearchPage*)> button;
    };
    const auto next = [](SearchPage* page) { return page->pager()->nextButton(); };
    const auto firstPage = [](SearchPage* page) { return page->pager()->pageButton(1); };
    const auto sizeTwenty = [](SearchPage* page) { return page->pager()->sizeButton(20); };
    const QList<Case> cases{
        {"the server refuses the next page", RefusedBy::Server, next},
        {"the server refuses a page link", RefusedBy::Server, firstPage},
        {"the server refuses a page size", RefusedBy::Server, sizeTwenty},
        {"the check refuses the next page", RefusedBy::Check, next},
        {"the check refuses a page size", RefusedBy::Check, sizeTwenty},
        {"the check refuses the query", RefusedBy::Check, &SearchPage::queryButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchPage* page = c.refusedBy == RefusedBy::Server ? search : checked;
        TPageGuide* pager = page->pager();
        pager->SetPageSize(2);
        OperatorInput::clickButton(page->queryButton());
        QCoreApplication::processEvents(); // the pager's new links show once events run
        OperatorInput::clickButton(pager->pageButton(2));
        QCoreApplication::processEvents();
        ASSERT_EQ(loaded(), QStringList({"R3", "R4"}));
        ASSERT_TRUE(rows.locate("REGION_ID", {"R4"}));

        ScriptedServer scripted;
        scripted.enqueueJson("VelmoraSelectServlet", {{"error", "查询超时"}}, 422);
        {
            const SoapCtrlSession refusing(scripted.address());
            checkPasses = c.refusedBy != RefusedBy::Check;
            OperatorInput::clickButton(c.button(page));
            checkPasses = true;
        }
        EXPECT_EQ(scripted.requestCount(), c.refusedBy == RefusedBy::Server ? 1 : 0);
        EXPECT_EQ(boxes.count(), c.refusedBy == RefusedBy::Server ? 1 : 0);
        EXPECT_EQ(loaded(), QStringList({"R3", "R4"}));
        EXPECT_EQ(rows.asString("REGION_ID"), "R4");
        EXPECT_EQ(page->loadedPage(), 2);
        EXPECT_EQ(pager->PageNum(), 2);
        EXPECT_EQ(pager->PageSize(), 2);
        EXPECT_EQ(pager->RecordCount(), 5);
        EXPECT_FALSE(pager->pageButton(2)->isEnabled()) << "the pager marks page 2 as shown";
        EXPECT_TRUE(page->queryAction()->isEnabled());
        boxes.clear();
    }
}

} // namespace
