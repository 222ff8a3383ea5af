// The drug-store window in the operator's hands, on the demo platform, through input events.
#include "admin/catalog/FrmTraBuyCatalog.h"
#include "admin/catalog/FrmTraBuyCatalogEdit.h"
#include "admin/catalog/FrmTraBuyCatalogUser.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FormWidgets.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/MasterDetailView.h"
#include "admin/common/views/PageGuide.h"
#include "tests/admin/common/LongWorkCancel.h"
#include "tests/support/OperatorFixture.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

using namespace OperatorInput;

enum Level { OrgLevel = 0, StoreLevel = 1, UserLevel = 2 };
constexpr int kOrgNameColumn = 1;

const QString kQuery = QStringLiteral("查询(&Q)");
const QString kUsersEntry = QStringLiteral("设置用户");

// Fixture for the tests below. openWindow shows a new window and points the shared members at its
// widgets, so it comes before any helper that reads the grid. One group of helpers walks the
// grid's model to tell what the operator sees; the other reads the database through text() to tell
// what was stored. The tests act by clicks and keys, then compare both sides, and boxes holds the
// messages that came up meanwhile.
class CatalogTasks : public OperatorFixture {
protected:
    TFrmTraBuyCatalog* openWindow()
    {
        // The form is handed over with its unique_ptr, so tests hold only a plain pointer. The
        // members follow the latest window; pointers from an earlier pass of a loop must not be
        // kept.
        auto* form = show(std::make_unique<TFrmTraBuyCatalog>());
        grid = child<MasterDetailView>(form, "Grid");
        cdsCatalog = child<ClientDataSet>(form, "cdsCatalog");
        pager = child<TPageGuide>(form, "PageGuide1");
        edOrg = child<QLineEdit>(form, "edOrg");
        return form;
    }
    // Types the organisation's name into the filter and presses Enter.
    void search(const QString& name)
    {
        typeText(edOrg, name);
        pressKey(edOrg, Qt::Key_Return);
    }
    MasterDetailTreeModel* levels() const { return grid->levelsModel(); }

    // The store rows of the loaded page in the order the grid shows them.
    QList<QModelIndex> storeRows() const
    {
        QList<QModelIndex> stores;
        for (int org = 0; org < levels()->rowCount(); ++org) {
            const QModelIndex parent = levels()->index(org, 0);
            for (int row = 0; row < levels()->rowCount(parent); ++row) {
                const QModelIndex at = levels()->index(row, 0, parent);
                // The tree also holds caption rows among the children of a row; they carry no
                // record, so counting them would shift each position a test picks.
                if (!levels()->isCaptionRow(at))
                    stores << at;
            }
        }
        return stores;
    }
    QString storeId(const QModelIndex& store) const
    {
        // The grid row leads by its bookmark to the record in cdsCatalog, which gives the id even
        // though the row's first column shows the store's name.
        return cdsCatalog
            ->valueOf(levels()->bookmarkOf(store), cdsCatalog->fieldIndex("CATALOG_ID"))
            .toString();
    }
    QStringList storeIds() const
    {
        QStringList ids;
        for (const QModelIndex& store : storeRows())
            ids << storeId(store);
        return ids;
    }
    QModelIndex storeRow(const QString& id) const
    {
        // Walks the model afresh at each call, so it also finds the store after a reload. A store
        // that is not on the loaded page gives an invalid index, which callers check with
        // isValid().
        for (const QModelIndex& store : storeRows())
            if (storeId(store) == id)
                return store;
        return {};
    }
    // The user codes the grid shows under a store.
    QStringList usersShownUnder(const QModelIndex& store) const
    {
        QStringList codes;
        for (int row = 0; row < levels()->rowCount(store); ++row) {
            const QModelIndex at = levels()->index(row, 0, store);
            if (!levels()->isCaptionRow(at))
                codes << at.data().toString();
        }
        return codes;
    }
    QString storeField(const QString& id, const QString& field) const
    {
        return text(QStringLiteral("SELECT %1 FROM TRA_BUY_CATALOG WHERE CATALOG_ID = '%2'")
                        .arg(field, id));
    }
    // The users a store has in the database, by code, ordered.
    QStringList assignedUsers(const QString& catalogId) const
    {
        // The inner SELECT sorts before group_concat joins, so the list comes out by user code.
        // Ended assignments stay in the table with LAST_OPERATE 'D' and are left out.
        // SkipEmptyParts turns an empty answer into an empty list instead of a list with one empty
        // code.
        return text(QStringLiteral("SELECT group_concat(USER_CODE, ',') FROM (SELECT U.USER_CODE"
                                   " FROM TRA_USER_BUY_CATALOG A, USR_USER U"
                                   " WHERE A.USER_ID = U.USER_ID AND A.CATALOG_ID = '%1'"
                                   " AND A.LAST_OPERATE <> 'D' ORDER BY U.USER_CODE)")
                        .arg(catalogId))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    int liveStores() const
    {
        return text(
                   QStringLiteral("SELECT COUNT(*) FROM TRA_BUY_CATALOG WHERE LAST_OPERATE <> 'D'"))
            .toInt();
    }

    // Null until openWindow has run, and owned by the window they were found in.
    MasterDetailView* grid = nullptr;
    ClientDataSet* cdsCatalog = nullptr;
    TPageGuide* pager = nullptr;
    QLineEdit* edOrg = nullptr;
};

// In the open users dialog: moves the first unassigned user in and submits.
QString assignFirstUnassigned(TFrmTraBuyCatalogUser* dialog, MessageBoxRecorder& boxes)
{
    auto* pages = dialog->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    auto* unassigned = dialog->findChild<DataGridView*>(QStringLiteral("GridModuleView"));
    // The helper returns a value, so it can use only the EXPECT forms; the ASSERT forms need a
    // void function. A failure here is still counted against the running test.
    EXPECT_TRUE(clickTab(pages, QStringLiteral("未分配用户")));
    EXPECT_GT(unassigned->model()->rowCount(), 0);
    // Read before the double click, which moves the user out of this list and would leave another
    // row, or none, at position 0.
    const QString code = cellAt(unassigned, 0, 0).data().toString();
    doubleClickCell(unassigned, cellAt(unassigned, 0, 0));
    EXPECT_TRUE(clickTab(pages, QStringLiteral("已分配用户")));
    // The answer is queued before the click because the question comes up while the click is still
    // being handled.
    boxes.answerNext(true);
    clickButton(dialog->findChild<QPushButton*>(QStringLiteral("btnSave")));
    return code;
}

// The ways to open the users dialog with a store row current.
using OpenUsers = std::function<void(MasterDetailView*, const QModelIndex&)>;

// Each way of opening the users dialog gets an organisation of its own, since a pass leaves its
// organisation with a store and the query below picks only those without one. The list is read
// once, before the first pass changes anything.
TEST_F(CatalogTasks, ANewStoreGetsItsFirstUserFromItsOwnRow)
{
    // Organisations without a drug store, each with enabled users of its own.
    const QStringList orgs =
        text(QStringLiteral(
                 "SELECT group_concat(ORG_ID, ',') FROM (SELECT O.ORG_ID FROM BAS_ORG O"
                 " WHERE O.ORG_TYPE IN ('4', '5') AND O.LAST_OPERATE <> 'D'"
                 " AND NOT EXISTS (SELECT 1 FROM TRA_BUY_CATALOG C WHERE C.BUY_ORGID = O.ORG_ID"
                 " AND C.LAST_OPERATE <> 'D') AND EXISTS (SELECT 1 FROM USR_USER U"
                 " WHERE U.ORG_ID = O.ORG_ID AND U.ENABLE_FLAG = '1') ORDER BY O.ORG_ID)"))
            .split(QLatin1Char(','));
    const QList<QPair<const char*, OpenUsers>> ways{
        {"its pop-up",
         [](MasterDetailView* view, const QModelIndex& store) {
             EXPECT_TRUE(chooseFromContextMenu(view, store, kUsersEntry));
         }},
        {"a double click",
         [](MasterDetailView* view, const QModelIndex& store) { doubleClickCell(view, store); }},
        {"the menu key", [](MasterDetailView* view, const QModelIndex& store) {
             // The menu key works on the current row, so the store is clicked first.
             clickCell(view, store);
             EXPECT_TRUE(chooseMenuEntry(pressMenuKey(view), kUsersEntry));
         }}};
    // One organisation for each of the three ways. If the query finds none, split still gives one
    // empty entry, so the size is 1 and the test stops here, before it uses an empty id.
    ASSERT_GE(orgs.size(), ways.size());
    const QString storeName = QStringLiteral("夜间药房");
    for (qsizetype way = 0; way < ways.size(); ++way) {
        SCOPED_TRACE(ways[way].first);
        const QString orgId = orgs[way];
        const QString orgName =
            text(QStringLiteral("SELECT ORG_NAME FROM BAS_ORG WHERE ORG_ID = '%1'").arg(orgId));
        TFrmTraBuyCatalog* form = openWindow();
        search(orgName);
        const QModelIndex org = findCell(grid, kOrgNameColumn, orgName);
        clickCell(grid, org);
        // The first function opens the dialog and the second works in it while it is open. Saving
        // keeps the dialog up, so the cancel button is what ends it, after the store is already
        // stored.
        ASSERT_TRUE(DriveModal<TFrmTraBuyCatalogEdit>(
            [&] { clickButton(button(form, QStringLiteral("新增药库"))); },
            [&](TFrmTraBuyCatalogEdit* dialog) {
                typeText(dialog->edName, storeName);
                clickButton(button(dialog, QStringLiteral("保存")));
                EXPECT_TRUE(dialog->isVisible()); // ready for the next name
                clickButton(button(dialog, QStringLiteral("取消")));
            }));
        // The test does not know the new id beforehand. The organisation had no live store when it
        // was picked, so its id and the store name lead to this one record.
        const QString catalogId = text(QStringLiteral("SELECT CATALOG_ID FROM TRA_BUY_CATALOG"
                                                      " WHERE BUY_ORGID = '%1' AND"
                                                      " CATALOG_NAME = '%2' AND LAST_OPERATE = '1'")
                                           .arg(orgId, storeName));
        ASSERT_FALSE(catalogId.isEmpty());
        const QModelIndex store = storeRow(catalogId);
        ASSERT_TRUE(store.isValid()) << "the new store is not shown";
        EXPECT_EQ(store.data().toString(), storeName);

        QString code;
        ASSERT_TRUE(DriveModal<TFrmTraBuyCatalogUser>(
            [&] { ways[way].second(grid, store); },
            [&](TFrmTraBuyCatalogUser* dialog) {
                EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lbRoleName"))->text(),
                          QStringLiteral("当前药库：") + storeName);
                code = assignFirstUnassigned(dialog, *boxes);
            }));
        EXPECT_EQ(assignedUsers(catalogId), QStringList{code});
        // The row is looked up again because a model index taken before the dialog need not
        // outlive a reload of the grid.
        EXPECT_EQ(usersShownUnder(storeRow(catalogId)), QStringList{code});
        // OnlyBox stands for the whole pass, so this also checks that adding the store raised no
        // message of its own.
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|是否真的要提交该数据？|提示"));
        // Without this the next pass would find this pass's question among its messages.
        boxes->clear();
        form->close();
    }
}

TEST_F(CatalogTasks, AStoreRowOffersItsUsersButAnOrganisationRowDoesNot)
{
    TFrmTraBuyCatalog* form = openWindow();
    clickButton(button(form, kQuery));
    const QList<QModelIndex> stores = storeRows();
    ASSERT_FALSE(stores.isEmpty());
    QMenu* menu = openContextMenu(grid, stores.first());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menuEntries(menu).contains(kUsersEntry))
        << menuEntries(menu).join('|').toStdString();
    menu->close();
    // The parent of a store row is its organisation's row. It has a menu too, only without the
    // users entry, hence the check for a menu before the check of its entries.
    menu = openContextMenu(grid, stores.first().parent());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menuEntries(menu).contains(kUsersEntry));
    menu->close();
}

TEST_F(CatalogTasks, DeletingEachPositionOfAPageDeletesTheClickedStore)
{
    const int live = liveStores();
    // Negative positions count from the end, so the first two and the last two stores are tried,
    // where a row mix-up after a removal is likeliest to show.
    for (int position : {0, 1, -2, -1}) {
        SCOPED_TRACE(position);
        TFrmTraBuyCatalog* form = openWindow();
        clickButton(button(form, kQuery));
        const QList<QModelIndex> stores = storeRows();
        ASSERT_GT(stores.size(), 4);
        // With 10 stores shown, -2 becomes row 8 and -1 row 9. The count is taken anew in each
        // pass, as the pass before deleted a store.
        const int row = position >= 0 ? position : int(stores.size()) + position;
        const QModelIndex store = stores[row];
        const QString id = storeId(store);
        // Both names are read before the delete, while the index still points at the row; the
        // expected question is built from them afterwards.
        const QString orgName = store.parent().siblingAtColumn(kOrgNameColumn).data().toString();
        const QString storeName = store.data().toString();
        // The expected list is the whole page in its order less the clicked id, so a wrong row
        // removed, a second one lost or a changed order all fail the comparison.
        QStringList remaining = storeIds();
        remaining.removeOne(id);

        clickCell(grid, store);
        boxes->answerNext(true);
        clickButton(button(form, QStringLiteral("删除药库")));
        // A deleted store keeps its record and is only marked 'D', which is why the counts and
        // queries here filter on LAST_OPERATE.
        EXPECT_EQ(storeField(id, QStringLiteral("LAST_OPERATE")), QStringLiteral("D"));
        EXPECT_EQ(storeIds(), remaining);
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("question|确定删除“") + orgName
                                       + QStringLiteral("”的“") + storeName
                                       + QStringLiteral("”吗？ |提示"));
        boxes->clear();
        form->close();
    }
    // Four positions, one store each. The count covers the whole table, so it would also reveal a
    // delete that hit a store outside the loaded page.
    EXPECT_EQ(liveStores(), live - 4);
}

TEST_F(CatalogTasks, AnOtherAnswerToADeleteChangesNothing)
{
    for (const char* code : {"7", "-1"}) {
        SCOPED_TRACE(code);
        TFrmTraBuyCatalog* form = openWindow();
        clickButton(button(form, kQuery));
        const QStringList before = storeIds();
        ASSERT_GT(before.size(), 1);
        const QModelIndex store = storeRows()[1];
        clickCell(grid, store);

        // The scripted server takes over only after the page has loaded from the demo platform, so
        // the list is real and just the delete meets the prepared answer.
        ScriptedServer scripted;
        useServer(scripted.address());
        // The reply for code 7 is {"results": [[["RESULT_CODE", "7"]]]}. The arrays are spelled
        // out because nlohmann::json would turn a bare braced list of such a pair into an object.
        scripted.enqueueJson("VelmoraServlet",
                             {{"results", nlohmann::json::array({nlohmann::json::array(
                                              {nlohmann::json::array({"RESULT_CODE", code})})})}});
        boxes->answerNext(true);
        clickButton(button(form, QStringLiteral("删除药库")));
        // Shows that the delete did reach the server, so the unchanged list below is the effect of
        // the answer and not of a request that was never sent.
        EXPECT_EQ(scripted.lastRequest().json()["methodName"], "deleteBuyCatalog");
        EXPECT_EQ(storeIds(), before);
        // storeRow gives an index in column 0, while the click may have left another column
        // current, so both are brought to the same column.
        EXPECT_EQ(grid->currentIndex().siblingAtColumn(0), storeRow(before[1]));
        EXPECT_TRUE(button(form, QStringLiteral("删除药库"))->isEnabled());
        EXPECT_TRUE(OnlyBox(*boxes).startsWith(QStringLiteral("question|确定删除")));
        EXPECT_EQ(storeField(before[1], QStringLiteral("LAST_OPERATE")), QStringLiteral("1"));
        boxes->clear();
        form->close();
        // The scripted server ends with this pass, so the session goes back to the demo platform
        // before the next window queries its page.
        signInAsRunParam();
    }
}

TEST_F(CatalogTasks, MovingOutEachPositionOfTheAssignedUsersEndsThatUsersAssignment)
{
    // One store with more users than the demo gives any: seven more of its organisation.
    const QString catalogId = text(
        QStringLiteral("SELECT MIN(CATALOG_ID) FROM TRA_BUY_CATALOG WHERE LAST_OPERATE <> 'D'"));
    const QString orgId = storeField(catalogId, QStringLiteral("BUY_ORGID"));
    // Each of the four passes takes one user away. Seven added users leave at least 7, 6, 5 and 4
    // rows as the passes begin, so the last one still meets the check for four rows.
    for (int n = 1; n <= 7; ++n) {
        // The first arg fills each %1 with the number, giving T1, yk1 and so on; the second then
        // fills %2 with the organisation and %3 with the store. The user and the assignment share
        // the id T%1.
        exec(QStringLiteral("INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID,"
                            " ENABLE_FLAG, LAST_OPERATE) VALUES ('T%1', 'yk%1', '药库员%1',"
                            " '%2', '1', '1');"
                            "INSERT INTO TRA_USER_BUY_CATALOG (CATALOG_ID, USER_ID, BUY_ORGID,"
                            " RELATION_FLAG, LAST_OPERATE) VALUES ('%3', 'T%1', '%2', '1', '1')")
                 .arg(n)
                 .arg(orgId, catalogId));
    }
    const QString orgName =
        text(QStringLiteral("SELECT ORG_NAME FROM BAS_ORG WHERE ORG_ID = '%1'").arg(orgId));
    for (int position : {0, 1, -2, -1}) {
        SCOPED_TRACE(position);
        TFrmTraBuyCatalog* form = openWindow();
        // Filtering by the organisation's name brings the store onto the loaded page, wherever the
        // organisation stands in the full list.
        search(orgName);
        const QModelIndex store = storeRow(catalogId);
        ASSERT_TRUE(store.isValid());
        // Read again in each pass, since the pass before has already ended one assignment.
        QStringList kept = assignedUsers(catalogId);
        QString removed;
        ASSERT_TRUE(DriveModal<TFrmTraBuyCatalogUser>(
            [&] { EXPECT_TRUE(chooseFromContextMenu(grid, store, kUsersEntry)); },
            [&](TFrmTraBuyCatalogUser* dialog) {
                auto* assigned = dialog->findChild<DataGridView*>("GridRolePurviewView");
                const int rows = assigned->model()->rowCount();
                ASSERT_GE(rows, 4);
                // With 7 rows, -2 becomes row 5 and -1 row 6.
                const int row = position >= 0 ? position : rows + position;
                removed = cellAt(assigned, row, 0).data().toString();
                clickCell(assigned, cellAt(assigned, row, 0));
                // Moving a user out and submitting each ask a question of their own, so one answer
                // is queued before each of the two clicks.
                boxes->answerNext(true);
                clickButton(dialog->findChild<QPushButton*>(QStringLiteral("btnDel")));
                // The user leaves the dialog's list before anything is submitted; the database is
                // compared only after the save button.
                EXPECT_EQ(assigned->model()->rowCount(), rows - 1);
                boxes->answerNext(true);
                clickButton(dialog->findChild<QPushButton*>(QStringLiteral("btnSave")));
            }));
        kept.removeOne(removed);
        EXPECT_EQ(assignedUsers(catalogId), kept);
        QStringList shown = usersShownUnder(storeRow(catalogId));
        // kept comes from the database ordered by user code, while the grid has an order of its
        // own, so the shown codes are sorted before the comparison.
        shown.sort();
        EXPECT_EQ(shown, kept);
        boxes->clear();
        form->close();
    }
}

TEST_F(CatalogTasks, ThePagerShowsTwentyOrganisationsAndOffersAllOfThem)
{
    // The same two conditions as for an organisation the window lists: a hospital or pharmacy type
    // and not deleted.
    const int buyers = text(QStringLiteral("SELECT COUNT(*) FROM BAS_ORG WHERE ORG_TYPE IN"
                                           " ('4', '5') AND LAST_OPERATE <> 'D'"))
                           .toInt();
    // With more than 100 organisations, none of the page sizes 20, 50 and 100 can hold them all,
    // so showing all differs from each of them.
    ASSERT_GT(buyers, 100);
    TFrmTraBuyCatalog* form = openWindow();
    EXPECT_EQ(pager->PageSizeSet(), QStringLiteral("20,50,100"));
    clickButton(button(form, kQuery));
    EXPECT_EQ(levels()->rowCount(), 20);
    // The pager counts all matching organisations, not the 20 rows loaded.
    EXPECT_EQ(pager->RecordCount(), buyers);
    QApplication::processEvents(); // the new links show
    clickButton(pager->sizeButton(50));
    QApplication::processEvents();
    EXPECT_EQ(levels()->rowCount(), 50);
    clickButton(pager->showAllButton());
    EXPECT_EQ(levels()->rowCount(), buyers);
    // Only now, with each organisation loaded, can the stores in the grid be compared with those
    // of the whole table.
    EXPECT_EQ(storeRows().size(), liveStores());
    EXPECT_EQ(pager->RecordCount(), buyers);
    EXPECT_EQ(OnlyBox(*boxes), QString());
}

TEST_F(CatalogTasks, ALongFilterIsHeldToWhatTheServerTakes)
{
    TFrmTraBuyCatalog* form = openWindow();
    // Three hundred characters are typed to run past the limit. The text that remains matches no
    // organisation, so the list is empty, with no message, and the focus stays in the filter for a
    // correction.
    search(QString(300, QChar(u'药')));
    EXPECT_EQ(edOrg->text().size(), kMaxSearchTextLength);
    EXPECT_EQ(levels()->rowCount(), 0);
    EXPECT_EQ(OnlyBox(*boxes), QString());
    EXPECT_EQ(QApplication::focusWidget(), edOrg);
    form->close();
}

// Tab walks the window as it reads: the filter, its query button, the list, then the store
// buttons; Shift+Tab walks back.
TEST_F(CatalogTasks, TabWalksFromTheFilterToTheQueryTheListAndTheStoreButtons)
{
    TFrmTraBuyCatalog* form = openWindow();
    // The walk is tested with a filled list, as the operator would meet it after a query.
    clickButton(button(form, kQuery));
    ASSERT_GT(levels()->rowCount(), 0);
    focusByClick(edOrg);
    const QList<QWidget*> walk{edOrg, button(form, kQuery), grid,
                               button(form, QStringLiteral("新增药库"))};
    for (int step = 1; step < walk.size(); ++step) {
        // The key goes to whatever has the focus, as on a real keyboard, and not to the widget the
        // walk expects.
        pressKey(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), walk[step]) << "Tab " << step;
    }
    // The way down ends on the last of the four widgets, index 3, so the way back begins at index
    // 2 and finishes on the filter at index 0.
    for (int step = walk.size() - 2; step >= 0; --step) {
        pressKey(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), walk[step]) << "Shift+Tab " << step;
    }
    form->close();
}

// A page query the operator stops leaves the page shown: its rows, the open organisation, the
// current store and the pager; the next query loads again.
TEST_F(CatalogTasks, StoppingAPageQueryKeepsThePageShown)
{
    TFrmTraBuyCatalog* form = openWindow();
    clickButton(button(form, kQuery));
    // At 20 organisations a page, 41 are enough: the third page then holds the 41st. The test
    // stands on page 2 and asks for page 3.
    ASSERT_GT(pager->RecordCount(), 40) << "three pages of organisations";
    QCoreApplication::processEvents(); // the pager's page links
    clickButton(pager->pageButton(2));
    ASSERT_EQ(pager->PageNum(), 2);
    QCoreApplication::processEvents();
    const QList<QModelIndex> stores = storeRows();
    // The second store is used, so that a current row falling back to the first store would be
    // noticed.
    ASSERT_GT(stores.size(), 1);
    const QModelIndex store = stores[1];
    // The organisation is opened first, since its store rows can be clicked only while they are
    // unfolded.
    clickBranch(grid, store.parent());
    clickCell(grid, store);
    ASSERT_EQ(grid->currentIndex(), store);
    const QStringList pageTwo = storeIds();
    const int total = pager->RecordCount();

    const EndlessTable orgs{QStringLiteral("BAS_ORG")};
    // Put in place only after page 2 has loaded, so the request for page 3 is the first to meet
    // it. It is undone straight after the stop because the later query reads the same table.
    exec(orgs.sql());
    CancelWhenAsked([&] { clickButton(pager->pageButton(3)); });
    exec(orgs.undo());

    EXPECT_EQ(storeIds(), pageTwo);
    // Compared with the index taken before the stop and not with a newly found one: the row must
    // have stayed where it was.
    EXPECT_EQ(grid->currentIndex(), store);
    EXPECT_TRUE(grid->isExpanded(store.parent()));
    // Page 3 was asked for but never came, so the pager must still name the page whose rows are
    // shown.
    EXPECT_EQ(pager->PageNum(), 2);
    EXPECT_EQ(pager->RecordCount(), total);
    EXPECT_EQ(OnlyBox(*boxes), QString());

    // A fresh query goes back to page 1, and its rows show that the stopped request did not block
    // the next one.
    clickButton(button(form, kQuery));
    EXPECT_EQ(pager->PageNum(), 1);
    EXPECT_FALSE(storeRows().isEmpty());
    EXPECT_EQ(OnlyBox(*boxes), QString());
    form->close();
}

} // namespace
