/*
 * Drives the form that moves products into and out of a group. It has two lists, one of the
 * products in the group and one of those outside, each with its own dataset, pager and query
 * action. A test queries a list, ticks rows through the SELECTED field and triggers a move, which
 * asks for confirmation and then follows the server's answer for each product. Products moved
 * successfully leave the loaded list and lower the pager's total. Tests that need particular
 * answers or inspect a request switch to a scripted server.
 */
#include "UnionFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/MrgUpdateLog.h"
#include "admin/common/look/DataModule.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/PageGuide.h"
#include "admin/union/FrmUniProduct.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SoapCtrlSession.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

using nlohmann::json;

// The form owns the datasets and pagers found here, so the raw pointers are valid only while the
// form exists. The In members serve the products of the group, the Out members those outside it.
class UniProductTest : public UnionFixture {
protected:
    void SetUp() override
    {
        UnionFixture::SetUp();
        form = std::make_unique<TFrmUniProduct>();
        // The group is set before the form is shown. Opening loads no products; a test has to
        // trigger a query first.
        form->UnionId = QStringLiteral("U1");
        form->show();
        cdsIn = form->findChild<ClientDataSet*>(QStringLiteral("cdsIn"));
        cdsOut = form->findChild<ClientDataSet*>(QStringLiteral("cdsOut"));
        pagerIn = form->findChild<TPageGuide*>(QStringLiteral("PageGuide1"));
        pagerOut = form->findChild<TPageGuide*>(QStringLiteral("PageGuide2"));
        ASSERT_TRUE(cdsIn && cdsOut && pagerIn && pagerOut);
    }
    void TearDown() override
    {
        form.reset();
        UnionFixture::TearDown();
    }

    // Locating the product makes its row current, and the edit then applies to that row, so the
    // ticked product stays current afterwards. It must be on the loaded page. A failed ASSERT
    // leaves this helper only, and the calling test goes on.
    static void tick(ClientDataSet* ds, const QString& productId)
    {
        ASSERT_TRUE(ds->locate(QStringLiteral("PRODUCT_ID"), {productId}))
            << productId.toStdString();
        ds->setValue(QStringLiteral("SELECTED"), QStringLiteral("1"));
        ds->post();
    }
    // The ids are sorted, so comparisons check which products are loaded and not the order in
    // which the server returned them.
    static QStringList products(ClientDataSet* ds)
    {
        QStringList ids;
        const int field = ds->fieldIndex(QStringLiteral("PRODUCT_ID"));
        for (int row = 0; row < ds->recordCount(); ++row)
            ids << ds->valueAt(row, field).toString();
        ids.sort();
        return ids;
    }
    // Triggering a QAction does nothing while it is disabled, so these helpers rely on the query
    // actions being enabled again after each query.
    void queryIn() { action(form.get(), "ActionQueryIn")->trigger(); }
    void queryOut() { action(form.get(), "ActionQueryOut")->trigger(); }

    std::unique_ptr<TFrmUniProduct> form;
    ClientDataSet* cdsIn = nullptr;
    ClientDataSet* cdsOut = nullptr;
    TPageGuide* pagerIn = nullptr;
    TPageGuide* pagerOut = nullptr;
};

TEST_F(UniProductTest, OpensEmptyAndListsOnlyEnabledProductsOutsideTheGroup)
{
    // Accepts both a dataset that was not opened yet and one that is open without rows.
    EXPECT_FALSE(cdsIn->active() && !cdsIn->isEmpty());
    EXPECT_FALSE(action(form.get(), "ActionDelete")->isEnabled());
    EXPECT_FALSE(action(form.get(), "ActionLog")->isEnabled());
    EXPECT_FALSE(action(form.get(), "ActionNew")->isEnabled());

    // P1 has a row for the group, but it is marked D, which counts as moved out, so P1 is offered
    // for moving in again. P2 and P5 are live members and appear in the other list. That list does
    // not test ENABLE_FLAG; the list of products outside does.
    exec(QStringLiteral("INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE) VALUES "
                        "('U1', 'P1', 'D'), ('U1', 'P5', '1'), ('U1', 'P2', '1')"));
    queryOut();
    EXPECT_EQ(products(cdsOut), (QStringList{"P1", "P3", "P4"}));
    EXPECT_EQ(pagerOut->RecordCount(), 3);
    queryIn();
    EXPECT_EQ(products(cdsIn), (QStringList{"P2", "P5"}));

    // The factory text narrows the list of products outside the group, and it takes effect with
    // the next query, not while typing.
    form->findChild<QLineEdit*>(QStringLiteral("cxFactory1"))->setText(QStringLiteral("联邦"));
    queryOut();
    EXPECT_EQ(products(cdsOut), (QStringList{"P1"}));
}

TEST_F(UniProductTest, BothProductGridsAreStyledAsBandedViews)
{
    // The group needs at least one product, because the header checks below read section 0, which
    // exists only when the grid has a row.
    exec(QStringLiteral("INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE) VALUES "
                        "('U1', 'P2', '1')"));
    queryIn();
    queryOut();
    for (const char* name : {"GridOrgInView", "GridOutView"}) {
        SCOPED_TRACE(name);
        auto* grid = form->findChild<DataGridView*>(QLatin1String(name));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->styleSheet(), Data_Module->BandTableSheet);
        ASSERT_GT(grid->model()->rowCount(), 0);
        EXPECT_EQ(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 20);
    }
}

TEST_F(UniProductTest, SelectAllTicksAndUnticksTheLoadedPageOfEitherList)
{
    // Two products in the group give each list more than one row. With a single row, ticking just
    // the current row would look the same as ticking the whole page.
    exec(QStringLiteral("INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE) VALUES "
                        "('U1', 'P2', '1'), ('U1', 'P5', '1')"));
    queryIn();
    queryOut();
    struct Case {
        const char* name;
        TPageGuide* pager;
        ClientDataSet* rows;
    };
    for (const Case& c :
         {Case{"in the group", pagerIn, cdsIn}, Case{"outside the group", pagerOut, cdsOut}}) {
        SCOPED_TRACE(c.name);
        const int count = c.rows->recordCount();
        ASSERT_GT(count, 1);
        ASSERT_TRUE(c.pager->ShowSelectAll());
        // The values are read again at each call, so the same lambda serves before and after the
        // second click.
        const auto ticks = [&] {
            QStringList values;
            const int field = c.rows->fieldIndex(QStringLiteral("SELECTED"));
            for (int row = 0; row < c.rows->recordCount(); ++row)
                values << c.rows->valueAt(row, field).toString();
            return values;
        };
        c.pager->selectAllBox()->click();
        EXPECT_EQ(ticks(), QStringList(count, QStringLiteral("1")));
        // The second click has to write "0" to every loaded row, the same value that the list
        // statements select for an unticked row.
        c.pager->selectAllBox()->click();
        EXPECT_EQ(ticks(), QStringList(count, QStringLiteral("0")));
    }
}

TEST_F(UniProductTest, MovesFollowTheServersPerProductAnswers)
{
    queryOut();
    ASSERT_EQ(pagerOut->RecordCount(), 4);

    {
        MessageBoxRecorder shownBoxes;
        // Nothing is ticked yet, so the form must show a hint instead of the confirmation.
        action(form.get(), "ActionNew")->trigger();
        ASSERT_EQ(shownBoxes.count(), 1);
        EXPECT_EQ(shownBoxes.last().text, QStringLiteral("请选择要移入的产品！"));
    }
    {
        tick(cdsOut, QStringLiteral("P1"));
        tick(cdsOut, QStringLiteral("P2"));
        // The list in the recorder answers the confirmation with yes. One box in total means that
        // a successful move adds no message of its own.
        MessageBoxRecorder shownBoxes({true});
        action(form.get(), "ActionNew")->trigger();
        ASSERT_EQ(shownBoxes.count(), 1);
        EXPECT_EQ(shownBoxes.last().text, QStringLiteral("是否真的要移入 2 条产品！"));
        EXPECT_EQ(shownBoxes.last().title, QStringLiteral("系统提示"));
        // No is the preset button, so pressing Enter without reading does not move anything.
        EXPECT_TRUE(shownBoxes.last().defaultNo);
        // The two moved products leave the list and the total follows, from 4 to 2.
        EXPECT_EQ(products(cdsOut), (QStringList{"P3", "P4"}));
        EXPECT_EQ(pagerOut->RecordCount(), 2);
    }
    {
        // Another operator moved P3 in meanwhile: the answer for it stops the handling.
        exec(QStringLiteral("INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE) "
                            "VALUES ('U1', 'P3', '1')"));
        tick(cdsOut, QStringLiteral("P3"));
        tick(cdsOut, QStringLiteral("P4"));
        MessageBoxRecorder shownBoxes({true});
        action(form.get(), "ActionNew")->trigger();
        // The first box is the confirmation, the second the warning for P3. P4 stays in the list
        // as well, because the answers after the one that stops the handling are not applied to
        // it.
        ASSERT_EQ(shownBoxes.count(), 2);
        EXPECT_EQ(shownBoxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(shownBoxes.last().text, QStringLiteral("该产品已存在！"));
        EXPECT_EQ(products(cdsOut), (QStringList{"P3", "P4"}));
        EXPECT_EQ(pagerOut->RecordCount(), 2);
    }

    queryIn();
    EXPECT_TRUE(products(cdsIn).contains(QStringLiteral("P1")));
    // The total is read here instead of being written as a number, because the list of the group
    // depends on what the server did with P4 in the stopped move. The check below needs only the
    // difference of one.
    const int inTotal = pagerIn->RecordCount();
    tick(cdsIn, QStringLiteral("P1"));
    {
        MessageBoxRecorder shownBoxes({true});
        action(form.get(), "ActionDelete")->trigger();
        ASSERT_EQ(shownBoxes.count(), 1);
        EXPECT_EQ(shownBoxes.last().text, QStringLiteral("是否真的要移出 1 条记录！"));
    }
    EXPECT_FALSE(products(cdsIn).contains(QStringLiteral("P1")));
    EXPECT_EQ(pagerIn->RecordCount(), inTotal - 1);
    // Moving a product out keeps its row and marks it D. Both list statements test for this mark,
    // which is why the product can be offered again.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT LAST_OPERATE FROM UNI_PRODUCT WHERE UNION_ID='U1' AND PRODUCT_ID='P1'")),
              QStringLiteral("D"));
}

TEST_F(UniProductTest, MovingAwayTheLastPagesRowsShowsTheEarlierPage)
{
    queryOut();
    // Four products in pages of three give pages of 3 and 1. The query is repeated after the size
    // is changed so that the list is loaded with it before the next button is used.
    pagerOut->SetPageSize(3);
    queryOut();
    pagerOut->nextButton()->click();
    ASSERT_EQ(pagerOut->PageNum(), 2);
    const QStringList lastPage = products(cdsOut);
    ASSERT_EQ(lastPage.size(), 1);
    // The last page has one row, so ticking the page and moving it empties that page completely.
    pagerOut->selectAllBox()->click();
    {
        MessageBoxRecorder shownBoxes({true});
        action(form.get(), "ActionNew")->trigger();
        ASSERT_EQ(shownBoxes.count(), 1);
    }
    // The pager is back on page 1 and the grid holds that page, not the emptied one.
    EXPECT_EQ(pagerOut->PageNum(), 1);
    // Three of the four products are left, which is exactly one page. Page 1 is therefore full and
    // there is no next page to go to.
    EXPECT_EQ(pagerOut->RecordCount(), 3);
    EXPECT_EQ(products(cdsOut).size(), 3);
    EXPECT_FALSE(products(cdsOut).contains(lastPage.first()));
    // The grid is checked besides the dataset, because reloading the data is of no use if the view
    // still shows the emptied page.
    EXPECT_EQ(form->findChild<DataGridView*>(QStringLiteral("GridOutView"))->model()->rowCount(),
              3);
    EXPECT_TRUE(action(form.get(), "ActionNew")->isEnabled());
    EXPECT_FALSE(pagerOut->nextButton()->isEnabled());
}

// The answers a real server does not give on demand: each code stops or passes the walk.
TEST_F(UniProductTest, ARefusedProductStopsTheWalkAndKeepsTheRestTicked)
{
    // One scripted move: the query that fills the list, the action to trigger, the server's codes
    // by position, the box expected after the confirmation and the products that must leave the
    // list. An empty box text means that the confirmation is the only box.
    struct Case {
        const char* name;
        const char* query;
        const char* move;
        QStringList codes; // for P1, P2, P3 in the order sent
        QString box; // "kind|text|title"
        QStringList moved; // gone from the list
    };
    // Code 1 takes the product off the list and goes on. Code 0 reports an error and stops, so 1,
    // 0, 1 moves P1 alone. Code -1 stops with a warning when moving in, but when moving out it is
    // passed over like an unknown code: -1, 1, 0 leaves P1 in place, moves P2 and stops at P3. A
    // product passed over stays in the list without a message, so 1, 9, 1 moves P1 and P3.
    const QList<Case> cases{
        {"move in, 0 after a success",
         "ActionQueryOut",
         "ActionNew",
         {"1", "0", "1"},
         "error|产品移入失败！|错误",
         {"P1"}},
        {"move in, -1 first",
         "ActionQueryOut",
         "ActionNew",
         {"-1", "1", "1"},
         "warning|该产品已存在！|警告",
         {}},
        {"move in, unknown codes pass",
         "ActionQueryOut",
         "ActionNew",
         {"1", "9", "1"},
         "",
         {"P1", "P3"}},
        {"move out, 0 first",
         "ActionQueryIn",
         "ActionDelete",
         {"0", "1", "1"},
         "error|产品移出失败！|错误",
         {}},
        {"move out, -1 is not special",
         "ActionQueryIn",
         "ActionDelete",
         {"-1", "1", "0"},
         "error|产品移出失败！|错误",
         {"P2"}},
    };
    const QString realServer = SoapCtrl->ServerAddress();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted server of the previous round went out of scope with that round. The
        // preparation and the query need the real one, so its address is restored first.
        SoapCtrlSession::use(realServer);
        // Clearing the table gives every case the same start. For a move in, the products are then
        // outside the group already; for a move out, they have to be inserted as members.
        exec(QStringLiteral("DELETE FROM UNI_PRODUCT"));
        const bool out = QLatin1String(c.move) == QLatin1String("ActionDelete");
        if (out)
            exec(QStringLiteral("INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE) "
                                "VALUES ('U1', 'P1', '1'), ('U1', 'P2', '1'), ('U1', 'P3', '1')"));
        ClientDataSet* rows = out ? cdsIn : cdsOut;
        TPageGuide* pager = out ? pagerIn : pagerOut;
        action(form.get(), c.query)->trigger();
        for (const char* id : {"P1", "P2", "P3"})
            tick(rows, QLatin1String(id));
        // The total and the ids are taken while the real data is loaded, and the results of the
        // move are compared with them.
        const int total = pager->RecordCount();
        const QStringList before = products(rows);

        ScriptedServer scripted;
        SoapCtrlSession::use(scripted.address());
        // The reply holds one row per product, each a list of name and value pairs. The codes 1
        // and 0 become [[["RESULT_CODE","1"]],[["RESULT_CODE","0"]]].
        json answer = json::array();
        for (const QString& code : c.codes)
            answer.push_back(json::array({json::array({"RESULT_CODE", code.toStdString()})}));
        scripted.enqueueJson("VelmoraServlet", {{"results", answer}});
        MessageBoxRecorder shownBoxes({true});
        action(form.get(), c.move)->trigger();
        // The whole move travels in a single request. It also shows that removing rows from a list
        // that is not emptied works on the loaded data, without another query.
        ASSERT_EQ(scripted.requestCount(), 1);
        QStringList sent;
        const json request = scripted.lastRequest().json();
        // Each row of params is a list of pairs, and the product id is the value of the second
        // pair. The order matters because the answers belong to the products by position.
        for (const json& row : request["params"])
            sent << QString::fromStdString(row[1][1].get<std::string>());
        ASSERT_EQ(sent, (QStringList{"P1", "P2", "P3"}));
        QString shown;
        // Two boxes mean the confirmation followed by a report. With the confirmation alone the
        // text stays empty, which is what the case with unknown codes expects.
        if (shownBoxes.count() == 2) {
            const MessageRequest& box = shownBoxes.boxes().back();
            shown = QString(MessageKindName(box.kind)) + '|' + box.text + '|' + box.title;
        }
        EXPECT_EQ(shown, c.box);
        EXPECT_EQ(pager->RecordCount(), total - c.moved.size());
        // The ids taken before the move are sorted, and removing some keeps them sorted, so the
        // result can be compared with products() directly.
        QStringList left = before;
        for (const QString& id : c.moved)
            left.removeOne(id);
        EXPECT_EQ(products(rows), left);
        for (const char* id : {"P1", "P2", "P3"}) { // the ticks of the rest stay
            if (c.moved.contains(QLatin1String(id)))
                continue;
            ASSERT_TRUE(rows->locate(QStringLiteral("PRODUCT_ID"), {QLatin1String(id)}));
            EXPECT_EQ(rows->asString(QStringLiteral("SELECTED")), QStringLiteral("1"));
        }
        // A walk that stops early must also switch the dataset's controls back on, or the grid
        // would no longer follow the data.
        EXPECT_FALSE(rows->controlsDisabled());
    }
}

TEST_F(UniProductTest, BothPagesQueryWithTheirPagersPageAndQueryTypeTwo)
{
    ScriptedServer scripted;
    SoapCtrlSession::use(scripted.address());
    for (const char* query : {"ActionQueryIn", "ActionQueryOut"}) {
        SCOPED_TRACE(query);
        // An empty answer is enough here, since the checks concern the request. It has to be
        // queued again for each query.
        scripted.enqueueJson(
            "VelmoraSelectServlet",
            ScriptedServer::queryAnswer(
                0, json::array({{{"name", "PRODUCT_ID"}, {"type", "string"}}}), json::array()));
        // Both queries go to the same server, so the count is compared with its value just before
        // the trigger.
        const int before = scripted.requestCount();
        action(form.get(), query)->trigger();
        ASSERT_EQ(scripted.requestCount(), before + 1);
        const json sent = scripted.lastRequest().json();
        EXPECT_EQ(sent["queryType"], 2);
        EXPECT_EQ(sent["pageNum"], 1);
        EXPECT_EQ(sent["pageSize"], 50); // the uniform look's page size
        // The query action must be available again once the answer has arrived.
        EXPECT_TRUE(action(form.get(), query)->isEnabled());
    }
}

TEST_F(UniProductTest, ChangeLogOfTheCurrentProductShowsItsMoves)
{
    // P2 is moved in, out and in again, with a fresh query before each move because the product is
    // then in the other list. This gives the three log entries expected below.
    queryOut();
    tick(cdsOut, QStringLiteral("P2"));
    {
        MessageBoxRecorder shownBoxes({true});
        action(form.get(), "ActionNew")->trigger();
    }
    queryIn();
    tick(cdsIn, QStringLiteral("P2"));
    {
        MessageBoxRecorder shownBoxes({true});
        action(form.get(), "ActionDelete")->trigger();
    }
    queryOut();
    tick(cdsOut, QStringLiteral("P2"));
    {
        MessageBoxRecorder shownBoxes({true});
        action(form.get(), "ActionNew")->trigger();
    }
    queryIn();
    // The log opens for the current row of the group's list, so P2 is made current after the
    // query.
    ASSERT_TRUE(cdsIn->locate(QStringLiteral("PRODUCT_ID"), {QStringLiteral("P2")}));

    QStringList kinds;
    QStringList users;
    QStringList revived; // the changed fields of the last move in, as the pane shows them
    // Runs while the viewer is open as a modal dialog. It has to close the viewer itself, since
    // the call that opened it does not return before that.
    const auto readLog = [&](TFrmMrgUpdateLog* log) {
        auto* cdsLog = log->findChild<ClientDataSet*>(QStringLiteral("cdsLog"));
        ASSERT_NE(cdsLog, nullptr);
        for (cdsLog->first(); !cdsLog->eof(); cdsLog->next()) {
            kinds << cdsLog->asString(QStringLiteral("OPTION_TYPE"));
            users << cdsLog->asString(QStringLiteral("USER_NAME"));
        }
        // The button opens the pane with the changed fields. The pane follows the current log
        // entry, so moving to the last one makes it describe the final move in.
        log->findChild<QToolButton*>(QStringLiteral("BtnFields"))->click();
        cdsLog->last();
        auto* fields = log->findChild<ClientDataSet*>(QStringLiteral("cdsFieldRows"));
        // Each changed field becomes caption:old>new, which lets one string check the caption and
        // both values.
        for (fields->first(); !fields->eof(); fields->next())
            revived << fields->asString(QStringLiteral("CAPTION")) + ':'
                           + fields->asString(QStringLiteral("OLD_VALUE")) + '>'
                           + fields->asString(QStringLiteral("NEW_VALUE"));
        log->reject();
    };
    EXPECT_TRUE(
        DriveModal<TFrmMrgUpdateLog>([&] { action(form.get(), "ActionLog")->trigger(); }, readLog));
    EXPECT_EQ(kinds.size(), 3);
    EXPECT_EQ(users, QStringList(3, QStringLiteral("张三")));
    EXPECT_FALSE(kinds.contains(QString()));
    // The row of P2 still existed, marked as moved out, so the last move in changes its state
    // instead of adding a product row. The state is the one field the pane lists.
    EXPECT_EQ(revived, QStringList{QStringLiteral("状态:未维护>已维护")});
}

TEST_F(UniProductTest, ListStatementsHaveTheirText)
{
    struct Statement {
        const char* name;
        QString built;
        QString expected;
    };
    // Filters made of blanks, or null ones, add no condition. " ab " is trimmed and put in upper
    // case, giving '%AB%', and is compared with upper-cased columns. Within one filter a match in
    // any column is enough; the product and factory filters must both hold. For the products
    // outside, the outer join marked (+) together with IS NULL keeps those without a live row in
    // the group.
    const QList<Statement> statements{
        {"in the group", TFrmUniProduct::InSql("U1", " ", " "),
         " SELECT A.*,    '0' AS SELECTED,    B.PRODUCT_SERIAL,    B.PRODUCT_NAME,   "
         " B.DOSE_NAME,    B.FULL_SPEC,    B.WRAP_NAME,    B.TRADE_NAME,   "
         " B.FACTORY_NAME,    B.FACTORY_ABBR  FROM UNI_PRODUCT A,    BAS_PRODUCT B  WHERE"
         " A.Union_ID='U1'   AND A.PRODUCT_ID=B.PRODUCT_ID    AND"
         " nvl(A.LAST_OPERATE,'null') <> 'D' "},
        {"in the group, both filters", TFrmUniProduct::InSql("U1", " ab ", " cd "),
         " SELECT A.*,    '0' AS SELECTED,    B.PRODUCT_SERIAL,    B.PRODUCT_NAME,   "
         " B.DOSE_NAME,    B.FULL_SPEC,    B.WRAP_NAME,    B.TRADE_NAME,   "
         " B.FACTORY_NAME,    B.FACTORY_ABBR  FROM UNI_PRODUCT A,    BAS_PRODUCT B  WHERE"
         " A.Union_ID='U1'   AND A.PRODUCT_ID=B.PRODUCT_ID    AND"
         " nvl(A.LAST_OPERATE,'null') <> 'D'  AND ((UPPER(B.PRODUCT_SERIAL) like '%AB%')"
         " or (UPPER(B.PRODUCT_NAME) like '%AB%') or (UPPER(B.PRODUCT_NAME_PY) like"
         " '%AB%') or (UPPER(B.PRODUCT_NAME_WB) like '%AB%') or (UPPER(B.TRADE_NAME) like"
         " '%AB%') or (UPPER(B.TRADE_NAME_PY) like '%AB%') or (UPPER(B.TRADE_NAME_WB)"
         " like '%AB%')) AND ((UPPER(B.FACTORY_NAME) like '%CD%') or"
         " (UPPER(B.FACTORY_ABBR) like '%CD%') or (UPPER(B.FACTORY_NAME_PY) like '%CD%'))"},
        {"outside the group", TFrmUniProduct::OutSql("U1", {}, {}),
         " SELECT '0' AS SELECTED,A.* FROM BAS_PRODUCT A,    ( SELECT A.PRODUCT_ID       "
         " FROM UNI_PRODUCT A        WHERE A.UNION_ID='U1'         AND"
         " nvl(A.LAST_OPERATE,'null') <> 'D'        ) B  WHERE"
         " NVL(A.LAST_OPERATE,'NULL')<>'D'    AND A.PRODUCT_ID=B.PRODUCT_ID(+)    AND"
         " A.ENABLE_FLAG='1'    AND B.PRODUCT_ID IS  NULL "},
        {"outside the group, both filters", TFrmUniProduct::OutSql("U1", "ab", "cd"),
         " SELECT '0' AS SELECTED,A.* FROM BAS_PRODUCT A,    ( SELECT A.PRODUCT_ID       "
         " FROM UNI_PRODUCT A        WHERE A.UNION_ID='U1'         AND"
         " nvl(A.LAST_OPERATE,'null') <> 'D'        ) B  WHERE"
         " NVL(A.LAST_OPERATE,'NULL')<>'D'    AND A.PRODUCT_ID=B.PRODUCT_ID(+)    AND"
         " A.ENABLE_FLAG='1'    AND B.PRODUCT_ID IS  NULL  AND ((UPPER(A.PRODUCT_SERIAL)"
         " like '%AB%') or (UPPER(A.PRODUCT_NAME) like '%AB%') or"
         " (UPPER(A.PRODUCT_NAME_PY) like '%AB%') or (UPPER(A.PRODUCT_NAME_WB) like"
         " '%AB%') or (UPPER(A.TRADE_NAME) like '%AB%') or (UPPER(A.TRADE_NAME_PY) like"
         " '%AB%') or (UPPER(A.TRADE_NAME_WB) like '%AB%')) AND ((UPPER(A.FACTORY_NAME)"
         " like '%CD%') or (UPPER(A.FACTORY_ABBR) like '%CD%') or"
         " (UPPER(A.FACTORY_NAME_PY) like '%CD%'))"},
    };
    // The name goes into the trace, so a mismatch shows which statement it belongs to.
    for (const Statement& s : statements) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.built, s.expected);
    }
}

} // namespace
