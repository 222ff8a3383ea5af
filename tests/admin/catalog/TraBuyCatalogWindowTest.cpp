// The drug-store window: a page of organisations with their stores and users in one grid,
// the focus rules and the store actions with their dialogs.

#include "CatalogFixture.h"

#include "admin/catalog/FrmTraBuyCatalog.h"
#include "admin/catalog/FrmTraBuyCatalogEdit.h"
#include "admin/catalog/FrmTraBuyCatalogUser.h"
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/MasterDetailView.h"
#include "admin/common/views/PageGuide.h"
#include "tests/support/ScriptedServer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// Keeps one open window and plain pointers to the widgets and data sets found in it by object
// name. The window owns these objects, so the pointers are valid only between SetUp and TearDown.
// The three data sets match the grid's levels: 0 for organisations, 1 for stores, 2 for users. The
// helpers below take the level and the data set as a pair, and the two must agree.
class TraBuyCatalogWindow : public CatalogFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the window is built and, in TearDown, outlives it.
        CatalogFixture::SetUp();
        window = std::make_unique<TFrmTraBuyCatalog>();
        // The unique_ptr owns the window. If closing it also deleted it, the reset in TearDown
        // would delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        // Several tests compare QApplication::focusWidget(), which is null while no window of the
        // application is active.
        QApplication::setActiveWindow(window.get());
        edOrg = child<QLineEdit>(window.get(), "edOrg");
        grid = child<MasterDetailView>(window.get(), "Grid");
        cdsOrg = child<ClientDataSet>(window.get(), "cdsOrg");
        cdsCatalog = child<ClientDataSet>(window.get(), "cdsCatalog");
        cdsUser = child<ClientDataSet>(window.get(), "cdsUser");
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
        // null pointer.
        ASSERT_TRUE(edOrg && grid && cdsOrg && cdsCatalog && cdsUser);
    }
    void TearDown() override
    {
        window.reset();
        CatalogFixture::TearDown();
    }

    // Runs a query as a user would, through the filter box and the action. The tests read the data
    // sets directly after it, so they rely on the query being finished when trigger() returns.
    void query(const QString& text)
    {
        edOrg->setText(text);
        action(window.get(), "ActionQuery")->trigger();
    }
    bool enabled(const char* name) const { return action(window.get(), name)->isEnabled(); }
    // Every loaded row of a level whose field has the value, whatever row is current.
    static QList<ClientDataSet::Bookmark> rowsWith(ClientDataSet* ds, const QString& field,
                                                   const QString& value)
    {
        return ds->matchingRows({ds->fieldIndex(field)}, {value});
    }
    // Turns a field value into a tree index by way of the row's bookmark, so it doesn't depend on
    // the current row or on the order in which the server returned the rows. With several matches
    // the first one is taken, and with none the index is invalid.
    QModelIndex rowOf(int level, ClientDataSet* ds, const QString& field, const QString& value)
    {
        const QList<ClientDataSet::Bookmark> rows = rowsWith(ds, field, value);
        return rows.isEmpty() ? QModelIndex() : grid->levelsModel()->indexOf(level, rows.first());
    }
    // Moves the grid's current row, not the data set's cursor, so the window's own handling has to
    // bring the data sets along. The ASSERT leaves only this helper when the row is missing; the
    // calling test goes on with the old row.
    void focusRow(int level, ClientDataSet* ds, const QString& field, const QString& value)
    {
        const QModelIndex at = rowOf(level, ds, field, value);
        ASSERT_TRUE(at.isValid()) << value.toStdString();
        grid->setCurrentIndex(at);
    }
    void focusStore(const QString& id) { focusRow(1, cdsCatalog, "CATALOG_ID", id); }
    // Runs open, which should bring up a modal Dialog, and hands that dialog to act for checks and
    // input. The template argument can't be deduced from the lambdas, so each caller names the
    // dialog class.
    template <class Dialog>
    void openWith(const std::function<void()>& open, const std::function<void(Dialog*)>& act)
    {
        EXPECT_TRUE(DriveModal<Dialog>(open, act));
    }
    // The key goes straight to the grid, whichever widget has the focus at that moment.
    void pressEnter() { QTest::keyClick(grid, Qt::Key_Return); }

    std::unique_ptr<TFrmTraBuyCatalog> window;
    QLineEdit* edOrg = nullptr;
    MasterDetailView* grid = nullptr;
    ClientDataSet* cdsOrg = nullptr;
    ClientDataSet* cdsCatalog = nullptr;
    ClientDataSet* cdsUser = nullptr;
};

TEST_F(TraBuyCatalogWindow, StatementsAsSentQuoteEveryKey)
{
    // The key list is built from a data set like the one a page of organisations fills. The second
    // key holds a quote, which must be doubled inside the literal: O'3 becomes 'O''3'.
    ClientDataSet ids;
    ids.createDataSet({{"BUY_ORGID"}});
    for (const char* id : {"O1", "O'3"}) {
        ids.append();
        ids.setValue("BUY_ORGID", QString::fromUtf8(id));
        ids.post();
    }
    EXPECT_EQ(TFrmTraBuyCatalog::QuotedKeyList(ids, "BUY_ORGID"), "'O1','O''3'");
    // The list goes between the brackets as it is, so the quoting has to be done before this call.
    // The text is compared to the last blank, and any change in spacing fails here.
    EXPECT_EQ(TFrmTraBuyCatalog::CatalogSql("'O1','O''3'"),
              " SELECT CATALOG_ID, CATALOG_NAME, BUY_ORGID, LAST_USER, LAST_UPDATE     FROM "
              "TRA_BUY_CATALOG  WHERE BUY_ORGID IN ('O1','O''3') AND LAST_OPERATE <> 'D' ");
    // A filter of blanks counts as no filter, so both calls give the statement without a name
    // condition.
    EXPECT_EQ(TFrmTraBuyCatalog::OrgSql("  "), TFrmTraBuyCatalog::OrgSql(""));
    EXPECT_EQ(TFrmTraBuyCatalog::OrgSql(""),
              " SELECT ORG_ID AS BUY_ORGID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, ORG_KIND, "
              "ORG_ADDRESS    FROM BAS_ORG  WHERE (ORG_TYPE = '4' OR ORG_TYPE = '5')  AND "
              "LAST_OPERATE <> 'D' ");
}

TEST_F(TraBuyCatalogWindow, APageLoadsItsStoresAndUsersWithQuotedKeysAndShowsCollapsed)
{
    // Before the first query the filter box has the focus, and the store and expand actions are
    // off because there is no row to act on.
    EXPECT_EQ(QApplication::focusWidget(), edOrg);
    for (const char* name : {"ActionNewCatalog", "ActionEditCatalog", "ActionDelCatalog",
                             "ActionFullExpand", "ActionFullCollapse"})
        EXPECT_FALSE(enabled(name)) << name;

    query("  ");
    ASSERT_EQ(cdsOrg->recordCount(), 3); // the trader and the deleted hospital are not buyers
    EXPECT_EQ(child<TPageGuide>(window.get(), "PageGuide1")->RecordCount(), 3);
    // O1 keeps C1 and C2, O2 has no store and O'3 has one. Other tests build on these numbers, for
    // instance by using O2 as the organisation that starts empty.
    EXPECT_EQ(rowsWith(cdsCatalog, "BUY_ORGID", "O1").size(), 2); // C9 is deleted
    EXPECT_EQ(rowsWith(cdsCatalog, "BUY_ORGID", "O2").size(), 0);
    EXPECT_EQ(rowsWith(cdsCatalog, "BUY_ORGID", "O'3").size(), 1);
    EXPECT_EQ(rowsWith(cdsUser, "CATALOG_ID", "C1").size(), 2); // U3's assignment is deleted
    // The quote in the store key C'3 has to survive the statement that fetches the users, just as
    // O'3 does in the one for the stores.
    EXPECT_EQ(rowsWith(cdsUser, "CATALOG_ID", "C'3").size(), 1);
    EXPECT_EQ(rowsWith(cdsUser, "CATALOG_ID", "C2").size(), 1);

    MasterDetailTreeModel* model = grid->levelsModel();
    ASSERT_EQ(model->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(grid->isExpanded(model->index(r, 0))) << r;
    // After loading, grid and data set must agree on the first organisation: index 0 in the tree
    // is record number 1 in the data set.
    EXPECT_EQ(grid->currentIndex(), model->index(0, 0));
    EXPECT_EQ(cdsOrg->recNo(), 1);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // The list has no order of its own: the server pages it in key order, O'3 (a pharmacy)
    // first, and the type column shows the type's name.
    EXPECT_EQ(cdsOrg->asString("BUY_ORGID"), "O'3");
    EXPECT_EQ(model->index(0, 3).data().toString(), "药房");
    for (const char* name :
         {"ActionNewCatalog", "ActionFullExpand", "ActionFullCollapse", "ActionQuery"})
        EXPECT_TRUE(enabled(name)) << name;
    // The current row is an organisation, so there is no focused store to edit or delete, although
    // a new one can be added.
    EXPECT_FALSE(enabled("ActionEditCatalog"));
    EXPECT_FALSE(enabled("ActionDelCatalog"));

    action(window.get(), "ActionFullExpand")->trigger();
    // The store's parent in the tree is its organisation, so the next two checks cover an expanded
    // row on each of the two upper levels.
    const QModelIndex store = rowOf(1, cdsCatalog, "CATALOG_ID", "C1");
    EXPECT_TRUE(grid->isExpanded(store.parent()));
    EXPECT_TRUE(grid->isExpanded(store));
    action(window.get(), "ActionFullCollapse")->trigger();
    EXPECT_FALSE(grid->isExpanded(store.parent()));
}

TEST_F(TraBuyCatalogWindow, PagesWithoutOrganisationsOrStoresSendOnlyWhatTheyNeed)
{
    // This query leaves the user set open. Only then does finding it closed after the next query
    // show that the old users were dropped.
    query("");
    ASSERT_TRUE(cdsUser->active());

    query("仁济"); // a hospital without stores: the user statement is not sent
    EXPECT_EQ(cdsOrg->recordCount(), 1);
    // An open set without rows means the store statement was sent and found nothing. The user set
    // below is closed instead, since there were no store keys to ask for.
    EXPECT_TRUE(cdsCatalog->active());
    EXPECT_EQ(cdsCatalog->recordCount(), 0);
    EXPECT_FALSE(cdsUser->active());

    edOrg->setText("rjyy"); // by the name's letters, any case, with Enter in the filter
    QTest::keyClick(edOrg, Qt::Key_Return);
    EXPECT_EQ(cdsOrg->recordCount(), 1);
    EXPECT_EQ(cdsOrg->asString("BUY_ORGID"), "O2");

    // Without organisations there are no keys for the stores either, so both lower sets end up
    // closed. The focus returns to the filter box, where the next attempt starts.
    query("没有这家");
    EXPECT_EQ(cdsOrg->recordCount(), 0);
    EXPECT_FALSE(cdsCatalog->active());
    EXPECT_FALSE(cdsUser->active());
    EXPECT_EQ(QApplication::focusWidget(), edOrg);
    for (const char* name : {"ActionNewCatalog", "ActionFullExpand", "ActionFullCollapse",
                             "ActionEditCatalog", "ActionDelCatalog"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("ActionQuery"));
}

TEST_F(TraBuyCatalogWindow, AFailedQueryStillCleansUpAndPassesItsError)
{
    // A good query comes first, so that the failing one has loaded rows to clear away.
    query("");
    ScriptedServer scripted;
    // The next request gets this prepared answer, an error text with status 422, in place of real
    // data.
    scripted.enqueueJson("VelmoraSelectServlet", {{"error", "查询超时"}}, 422);
    useServer(scripted.address());
    query("华山");
    // The recorded box reads as kind, text and title joined by bars. The text is the server's own
    // message, passed on unchanged.
    EXPECT_EQ(OnlyBox(*boxes), "error|查询超时|错误");
    EXPECT_TRUE(enabled("ActionQuery"));
    // The organisations of the first query must not stay on show under a filter they don't belong
    // to, so the set is closed and the actions that need a row go off with it.
    EXPECT_FALSE(cdsOrg->active());
    EXPECT_FALSE(enabled("ActionNewCatalog"));
    EXPECT_EQ(QApplication::focusWidget(), edOrg);
}

TEST_F(TraBuyCatalogWindow, FocusedLevelDecidesEditDeleteEnterAndDoubleClick)
{
    query("");
    focusStore("C2");
    // Focusing a store also moves the level above it. C2 belongs to O1, so the organisation cursor
    // leaves the first row, O'3, for O1.
    EXPECT_EQ(cdsOrg->asString("BUY_ORGID"), "O1");
    EXPECT_EQ(cdsCatalog->asString("CATALOG_ID"), "C2");
    EXPECT_TRUE(enabled("ActionEditCatalog"));
    EXPECT_TRUE(enabled("ActionDelCatalog"));
    focusRow(0, cdsOrg, "BUY_ORGID", "O'3");
    EXPECT_FALSE(enabled("ActionEditCatalog"));
    EXPECT_FALSE(enabled("ActionDelCatalog"));
    // A user row counts as part of its store: the store cursor follows to C'3, and the store can
    // be edited from here.
    focusRow(2, cdsUser, "CATALOG_ID", "C'3");
    EXPECT_EQ(cdsCatalog->asString("CATALOG_ID"), "C'3");
    EXPECT_TRUE(enabled("ActionEditCatalog"));

    // Enter on each level runs that level's action with the focused rows.
    focusRow(0, cdsOrg, "BUY_ORGID", "O2");
    // On an organisation Enter means a new store, so the dialog opens with IsEdit off and takes
    // the key of the focused organisation.
    openWith<TFrmTraBuyCatalogEdit>([&] { pressEnter(); },
                                    [](TFrmTraBuyCatalogEdit* d) {
                                        EXPECT_FALSE(d->IsEdit);
                                        EXPECT_EQ(d->BuyOrgId, "O2");
                                        d->reject();
                                    });
    focusStore("C2");
    // On a store the same key edits it, and the dialog starts with the present name in its box.
    openWith<TFrmTraBuyCatalogEdit>([&] { pressEnter(); },
                                    [](TFrmTraBuyCatalogEdit* d) {
                                        EXPECT_TRUE(d->IsEdit);
                                        EXPECT_EQ(d->CatalogId, "C2");
                                        EXPECT_EQ(d->edName->text(), "住院药房");
                                        d->reject();
                                    });
    EXPECT_EQ(cdsCatalog->asString("CATALOG_NAME"), "住院药房") << "cancelled: unchanged";
    focusRow(2, cdsUser, "USER_ID", "U7");
    // On a user row the dialog is opened for the store above it. U7 is assigned to C2, which
    // belongs to O1, and all three values come from those parent rows.
    openWith<TFrmTraBuyCatalogUser>([&] { pressEnter(); },
                                    [](TFrmTraBuyCatalogUser* d) {
                                        EXPECT_EQ(d->CatalogId, "C2");
                                        EXPECT_EQ(d->CatalogName, "住院药房");
                                        EXPECT_EQ(d->BuyOrgId, "O1");
                                        d->reject();
                                    });
    // The signal is emitted directly, so the test needs no mouse position and no visible cell.
    openWith<TFrmTraBuyCatalogUser>([&] { emit grid->doubleClicked(grid->currentIndex()); },
                                    [](TFrmTraBuyCatalogUser* d) { d->reject(); });

    // A store's own row opens its users too (a new store has no user rows); an
    // organisation's opens nothing.
    focusStore("C1");
    openWith<TFrmTraBuyCatalogUser>([&] { emit grid->doubleClicked(grid->currentIndex()); },
                                    [](TFrmTraBuyCatalogUser* d) {
                                        EXPECT_EQ(d->CatalogId, "C1");
                                        d->reject();
                                    });
    focusRow(0, cdsOrg, "BUY_ORGID", "O1");
    EXPECT_FALSE(enabled("ActionCatalogUser"));
    emit grid->doubleClicked(grid->currentIndex());
    // Gives a dialog opened through a queued call the chance to appear; without it the next check
    // could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TraBuyCatalogWindow, PopupMenusOfferEachLevelsActions)
{
    const auto captions = [&](const char* name) {
        QStringList out;
        // Separators have no useful text, so they are listed as a dash and their position is
        // checked along with the captions.
        for (QAction* a : child<QMenu>(window.get(), name)->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    const QStringList storeActions{"新增药库", "修改药库", "删除药库", "-"};
    EXPECT_EQ(captions("PopupOrg"), storeActions);
    // The store menu is the organisation menu with one more entry after the separator, so a change
    // to the shared entries has to be made in both menus.
    EXPECT_EQ(captions("PopupCatalog"), storeActions + QStringList{"设置用户"});
    EXPECT_EQ(captions("PopupUser"), QStringList({"设置用户"}));
}

TEST_F(TraBuyCatalogWindow, NewStoresAppearUnderTheOrganisationAndCanBeRenamedAndDeleted)
{
    query("");
    focusRow(0, cdsOrg, "BUY_ORGID", "O2");
    openWith<TFrmTraBuyCatalogEdit>([&] { action(window.get(), "ActionNewCatalog")->trigger(); },
                                    [](TFrmTraBuyCatalogEdit* d) {
                                        // In new mode the dialog stays open after a save, so two
                                        // stores can be entered in one go. The closing reject()
                                        // doesn't take back what has been saved.
                                        for (const char* name : {"急诊药房", "西药库"}) {
                                            d->edName->setText(QString::fromUtf8(name));
                                            action(d, "ActionSave")->trigger();
                                        }
                                        d->reject();
                                    });
    const QList<ClientDataSet::Bookmark> added = rowsWith(cdsCatalog, "BUY_ORGID", "O2");
    ASSERT_EQ(added.size(), 2);
    const QModelIndex org = rowOf(0, cdsOrg, "BUY_ORGID", "O2");
    EXPECT_EQ(grid->levelsModel()->rowCount(org), 3); // the level's caption row and the two
    const int idField = cdsCatalog->fieldIndex("CATALOG_ID");
    // The matching rows come in the order they were added, so index 1 is the second name entered.
    // Its key isn't known beforehand and is read from the row.
    const QString newId = cdsCatalog->valueOf(added[1], idField).toString();
    EXPECT_EQ(scalar("SELECT CATALOG_NAME FROM TRA_BUY_CATALOG WHERE CATALOG_ID = '" + newId + "'"),
              "西药库");

    focusStore(newId);
    openWith<TFrmTraBuyCatalogEdit>([&] { action(window.get(), "ActionEditCatalog")->trigger(); },
                                    [](TFrmTraBuyCatalogEdit* d) {
                                        // The blanks around the name are there on purpose: the
                                        // checks below expect it stored without them.
                                        d->edName->setText(" 西药二库 ");
                                        action(d, "ActionSave")->trigger();
                                    });
    // The edited store must still be the current row after the dialog, since asString() reads the
    // current record.
    EXPECT_EQ(cdsCatalog->asString("CATALOG_ID"), newId);
    EXPECT_EQ(cdsCatalog->asString("CATALOG_NAME"), "西药二库");
    EXPECT_EQ(cdsCatalog->asString("LAST_USER"), "张三");
    // The tree must show the new name without another query.
    EXPECT_EQ(rowOf(1, cdsCatalog, "CATALOG_ID", newId).data().toString(), "西药二库");

    // The answers are used up in order: No for the first question, Yes for the second.
    MessageBoxRecorder answers({false, true});
    focusStore(newId);
    action(window.get(), "ActionDelCatalog")->trigger();
    // The question names both the organisation and the store, so it depends on both cursors
    // standing on the focused row's chain.
    EXPECT_EQ(answers.last().text, "确定删除“仁济医院”的“西药二库”吗？ ");
    EXPECT_EQ(rowsWith(cdsCatalog, "BUY_ORGID", "O2").size(), 2) << "answered No";
    action(window.get(), "ActionDelCatalog")->trigger();
    EXPECT_EQ(answers.count(), 2);
    EXPECT_EQ(rowsWith(cdsCatalog, "BUY_ORGID", "O2").size(), 1);
    // Deleting only marks the record with D in the table. The row leaves the data set but can
    // still be read from the database.
    EXPECT_EQ(scalar("SELECT LAST_OPERATE FROM TRA_BUY_CATALOG WHERE CATALOG_ID = '" + newId + "'"),
              "D");
    // One caption row and the one store that is left, 急诊药房.
    EXPECT_EQ(grid->levelsModel()->rowCount(rowOf(0, cdsOrg, "BUY_ORGID", "O2")), 2);
}

TEST_F(TraBuyCatalogWindow, DeletingAStoreKeepsItsUserRowsOutOfSight)
{
    query("");
    focusStore("C1");
    MessageBoxRecorder answers({true});
    action(window.get(), "ActionDelCatalog")->trigger();
    EXPECT_TRUE(rowsWith(cdsCatalog, "CATALOG_ID", "C1").isEmpty());
    // The users of the deleted store remain in their data set. They vanish from the grid because
    // their parent row is gone, so counting cdsUser doesn't tell what is on screen.
    EXPECT_EQ(rowsWith(cdsUser, "CATALOG_ID", "C1").size(), 2);
    const QModelIndex org = rowOf(0, cdsOrg, "BUY_ORGID", "O1");
    EXPECT_EQ(grid->levelsModel()->rowCount(org), 2); // caption row and C2
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST_F(TraBuyCatalogWindow, AStoreGoneOnTheServerIsReportedAndStays)
{
    query("");
    // The record is changed behind the window's back after loading, so the grid still shows a
    // store that the server regards as deleted.
    exec("UPDATE TRA_BUY_CATALOG SET LAST_OPERATE = 'D' WHERE CATALOG_ID = 'C2'");
    focusStore("C2");
    MessageBoxRecorder answers({true});
    action(window.get(), "ActionDelCatalog")->trigger();
    // Two boxes: the question, answered with Yes, and then the error.
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.last().kind, MessageKind::Error);
    EXPECT_EQ(answers.last().text, "删除药库失败！");
    EXPECT_EQ(answers.last().title, "错误");
    // As the server didn't delete anything, the row stays and the action remains available on it.
    EXPECT_EQ(rowsWith(cdsCatalog, "CATALOG_ID", "C2").size(), 1);
    EXPECT_TRUE(enabled("ActionDelCatalog"));
}

TEST_F(TraBuyCatalogWindow, AssignedUsersShowUnderTheStoreAfterASubmit)
{
    query("");
    focusStore("C2");
    MessageBoxRecorder answers({true});
    openWith<TFrmTraBuyCatalogUser>([&] { action(window.get(), "ActionCatalogUser")->trigger(); },
                                    [](TFrmTraBuyCatalogUser* d) {
                                        auto* slave = d->findChild<ClientDataSet*>("cdsSlave");
                                        // ActionMove works on the current row, so the cursor has
                                        // to stand on U1 first. A failed ASSERT leaves only this
                                        // lambda.
                                        ASSERT_TRUE(slave->locate("USER_ID", {"U1"}));
                                        action(d, "ActionMove")->trigger();
                                        // The assignment is submitted with this action, after the
                                        // move.
                                        action(d, "ActionUpdate")->trigger();
                                    });
    // The index is looked up again after the dialog, because an index taken earlier may be stale
    // once rows have been added.
    const QModelIndex store = rowOf(1, cdsCatalog, "CATALOG_ID", "C2");
    EXPECT_EQ(grid->levelsModel()->rowCount(store), 3); // caption row, U7 and U1
    EXPECT_EQ(rowsWith(cdsUser, "CATALOG_ID", "C2").size(), 2);
}

} // namespace
