// The user add dialog: the paged candidates and their filters, ticks, the move-in post with
// its per-row answers appended to the opener's list.

#include "UsersFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "admin/users/FrmUniUser.h"
#include "admin/users/FrmUniUserAdd.h"
#include "tests/support/ScriptedServer.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

namespace {

using nlohmann::json;

const QString kUserId = QStringLiteral("USER_ID");

// Tests the dialog in two ways: opened directly, with opener in the role of the calling window's
// user list, or started from the window's ActionNew, where the window's own cdsUser takes the new
// rows. The helpers get the dialog as an argument because a test may have more than one.
class UniUserAdd : public UsersFixture {
protected:
    using UsersFixture::query; // the window's group query beside the dialog's
    // Creates opener with its USER_ID field up front, so that it is a usable empty list before a
    // dialog refers to it.
    void SetUp() override
    {
        UsersFixture::SetUp();
        opener.createDataSet({{kUserId, FieldType::String, 10}});
    }
    // The dialog for a group, shown without a modal loop, appending to `opener`.
    void open(TFrmUniUserAdd& dialog, const char* unionId, const char* unionName)
    {
        // Group, name and target list are all set before show(). UserDataSet is a plain pointer,
        // so opener has to outlive the dialog; it does, being a fixture member while the dialogs
        // are locals of the tests.
        dialog.UnionId = QLatin1String(unionId);
        dialog.UnionName = QString::fromUtf8(unionName);
        dialog.UserDataSet = &opener;
        dialog.show();
    }
    static ClientDataSet* rows(const TFrmUniUserAdd& dialog)
    {
        return child<ClientDataSet>(&dialog, "cdsQuery");
    }
    static QStringList candidates(const TFrmUniUserAdd& dialog)
    {
        return column(rows(dialog), kUserId);
    }
    // Sorts its own copy, for checks in which the order of the users does not matter.
    static QStringList sorted(QStringList texts)
    {
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    static void query(const TFrmUniUserAdd& dialog)
    {
        child<QPushButton>(&dialog, "BtnQuery")->click();
    }
    // Ticks a row through the grid's check box, which posts at once.
    static void tick(const TFrmUniUserAdd& dialog, const QString& userId)
    {
        // The position in candidates() serves as the row of the grid's model, so both have to list
        // the users in the same order. The column is found by field name and does not depend on
        // the grid's layout. An unknown user gives -1 and stops at the assertion.
        DataSetModel* model = child<DataGridView>(&dialog, "GridQueryView")->dataModel();
        const int row = candidates(dialog).indexOf(userId);
        ASSERT_GE(row, 0) << userId.toStdString();
        ASSERT_TRUE(model->setData(model->index(row, model->columnByField("SELECTED")), Qt::Checked,
                                   Qt::CheckStateRole));
    }
    // The button asks for confirmation first, so an answer has to be queued with answerNext before
    // this call.
    static void moveIn(const TFrmUniUserAdd& dialog)
    {
        child<QPushButton>(&dialog, "btnSelect")->click();
    }

    ClientDataSet opener;
};

// Membership is judged per group. For U2 its live members 1001 and 1003 are left out; for U3 they
// are offered as well, which gives four candidates instead of two.
TEST_F(UniUserAdd, OffersActiveUsersWithoutALiveMembership)
{
    TFrmUniUserAdd dialog;
    open(dialog, "U2", "华东一组");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择用户"));
    EXPECT_EQ(child<QTabWidget>(&dialog, "PageControl")->tabText(0), QStringLiteral("企业选择"));
    EXPECT_EQ(dialog.focusWidget(), child<QLineEdit>(&dialog, "edUser"));
    EXPECT_FALSE(rows(dialog)->active()); // nothing before the operator asks
    query(dialog);
    // 王芳's ended membership is offered again; 李伟, 张敏 and 吴军 are live members (吴军
    // disabled too); 陈静 is disabled, 赵丽's pharmacy disabled, 黄强's company deleted.
    EXPECT_EQ(sorted(candidates(dialog)), QStringList({"1002", "1007"}));
    EXPECT_EQ(column(rows(dialog), "SELECTED"), QStringList({"0", "0"}));
    EXPECT_EQ(child<TPageGuide>(&dialog, "PageGuide1")->RecordCount(), 2);

    TFrmUniUserAdd empty;
    open(empty, "U3", "浦东组");
    query(empty);
    EXPECT_EQ(sorted(candidates(empty)), QStringList({"1001", "1002", "1003", "1007"}));
}

// Type 0 and an empty type have to give the same statement without a type condition, kept here in
// all. For type 2 the statement is all followed by AND C.ORG_TYPE = '2', and the other types in
// the table work alike.
TEST_F(UniUserAdd, TheTypeChoiceAddsExactlyOneConditionWithItsValue)
{
    const QString all = TFrmUniUserAdd::CandidateSql("U3", {}, {}, QStringLiteral("0"));
    EXPECT_FALSE(all.contains(QStringLiteral("C.ORG_TYPE =")));
    EXPECT_EQ(TFrmUniUserAdd::CandidateSql("U3", {}, {}, {}), all);

    TFrmUniUserAdd dialog;
    open(dialog, "U3", "浦东组");
    auto* edType = child<ImageComboBox>(&dialog, "edType");
    ASSERT_EQ(edType->count(), 7);
    EXPECT_EQ(edType->currentText(), QStringLiteral("全部"));
    // The expected users split the four of type 0: one for type 2, two for type 4 and one for type
    // 6. Types without users matter too, because an empty result has to replace the rows of the
    // query before.
    const struct {
        const char* value;
        const char* text;
        QStringList users;
    } cases[] = {{"0", "全部", {"1001", "1002", "1003", "1007"}},
                 {"1", "生产企业", {}},
                 {"2", "商业企业", {"1003"}},
                 {"3", "物流企业", {}},
                 {"4", "医院", {"1001", "1002"}},
                 {"5", "药房", {}}, // the pharmacy is disabled
                 {"6", "营运", {"1007"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        edType->setValue(QLatin1String(c.value));
        EXPECT_EQ(edType->currentText(), QString::fromUtf8(c.text));
        if (QLatin1String(c.value) != QLatin1String("0")) {
            EXPECT_EQ(TFrmUniUserAdd::CandidateSql("U3", {}, {}, QLatin1String(c.value)),
                      all + QStringLiteral(" AND C.ORG_TYPE = '") + QLatin1String(c.value)
                          + QLatin1Char('\''));
        }
        QTest::keyClick(edType, Qt::Key_Return); // Enter in the type box queries too
        EXPECT_EQ(sorted(candidates(dialog)), c.users);
    }
}

// " O'BRIEN " has to be trimmed, matched without regard to case and quoted so that it does not
// break the statement. When both texts are given, both have to match: zhou fits 1007, whose code
// is yy_zhou, but not together with 华山.
TEST_F(UniUserAdd, UserAndOrganisationTextsFilterCaseInsensitivelyAndQuoted)
{
    exec(QStringLiteral("UPDATE USR_USER SET USER_NAME = 'o''brien' WHERE USER_ID = '1003'"));
    TFrmUniUserAdd dialog;
    open(dialog, "U3", "浦东组");
    auto* edUser = child<QLineEdit>(&dialog, "edUser");
    auto* edOrg = child<QLineEdit>(&dialog, "edOrg");
    const struct {
        const char* user;
        const char* org;
        QStringList users;
    } cases[] = {{"HS_", "", {"1001", "1002"}},  {" O'BRIEN ", "", {"1003"}},
                 {"", "hsyy", {"1001", "1002"}}, {"", "运营", {"1007"}},
                 {"zhou", "华山", {}},           {"王", "华山", {"1002"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "|" + c.org);
        edUser->setText(QString::fromUtf8(c.user));
        edOrg->setText(QString::fromUtf8(c.org));
        QTest::keyClick(edOrg, Qt::Key_Return);
        EXPECT_EQ(sorted(candidates(dialog)), c.users);
    }
    // A statement broken by the quote would have been reported in a box.
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(UniUserAdd, TicksAndSelectAllCoverTheLoadedPageAndDoNotSurvivePaging)
{
    TFrmUniUserAdd dialog;
    open(dialog, "U3", "浦东组");
    auto* pager = child<TPageGuide>(&dialog, "PageGuide1");
    // Set before the query so that the first load already uses it: four candidates then make two
    // pages, where the usual size of 50 would give one.
    pager->SetPageSize(2);
    query(dialog);
    ASSERT_EQ(pager->RecordCount(), 4);
    const QStringList firstPage = candidates(dialog);
    ASSERT_EQ(firstPage.size(), 2);
    tick(dialog, firstPage[0]);
    EXPECT_EQ(column(rows(dialog), "SELECTED"), QStringList({"1", "0"}));

    pager->pageButton(2)->click();
    const QStringList secondPage = candidates(dialog);
    ASSERT_EQ(secondPage.size(), 2);
    // The pages must not overlap, and the first has to come back in the same order, or users could
    // be missed or offered twice while paging.
    EXPECT_TRUE(std::none_of(secondPage.begin(), secondPage.end(),
                             [&](const QString& id) { return firstPage.contains(id); }));
    pager->selectAllBox()->click();
    EXPECT_EQ(column(rows(dialog), "SELECTED"), QStringList({"1", "1"}));

    pager->pageButton(1)->click();
    EXPECT_EQ(candidates(dialog), firstPage);
    EXPECT_EQ(column(rows(dialog), "SELECTED"), QStringList({"0", "0"}));

    // Only the page on screen is posted: the first page's single tick.
    tick(dialog, firstPage[1]);
    boxes->answerNext(true);
    moveIn(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Of the four ticks made in this test only the last is still set when the post is sent.
    EXPECT_EQ(liveMembers("U3"), QStringList({firstPage[1]}));
}

// The question comes before the look at the ticks, so with nothing ticked there are two boxes: the
// confirmation and then the request to choose users. With a tick and the answer no, the question
// is the only box and the database stays unchanged.
TEST_F(UniUserAdd, NothingTickedOrNoSendsNothingAndKeepsTheTicks)
{
    TFrmUniUserAdd dialog;
    open(dialog, "U3", "浦东组");
    query(dialog);
    boxes->answerNext(true);
    moveIn(dialog);
    ASSERT_EQ(boxes->count(), 2);
    EXPECT_EQ(boxes->boxes()[0].text, QStringLiteral("确定将用户移入到“浦东组”中吗？"));
    EXPECT_EQ(boxes->boxes()[0].title, QStringLiteral("提示"));
    EXPECT_FALSE(boxes->boxes()[0].defaultNo);
    EXPECT_EQ(boxes->last().kind, MessageKind::Info);
    EXPECT_EQ(boxes->last().text, QStringLiteral("请选择要加入的用户！"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("提示"));
    EXPECT_EQ(dialog.focusWidget(), child<DataGridView>(&dialog, "GridQueryView"));

    boxes->clear();
    tick(dialog, QStringLiteral("1003"));
    boxes->answerNext(false);
    moveIn(dialog);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_TRUE(liveMembers("U3").isEmpty());
    EXPECT_EQ(column(rows(dialog), "SELECTED")[candidates(dialog).indexOf("1003")], "1");
    // 0 is the result of a dialog that is still open and also of a rejected one, so isVisible()
    // has to tell them apart.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(opener.recordCount(), 0);
}

// Goes through the window, so the dialog takes its group from the current row, where 000102 is U3.
// The user list is active but empty, and after the move it has to have exactly the fields listed
// below, in that order and with those sizes.
TEST_F(UniUserAdd, MovingIntoAGroupWithoutMembersGivesTheOpenersEmptyListTheSevenFields)
{
    query(QString());
    focusGroup(QStringLiteral("000102"));
    ASSERT_TRUE(cdsUser->active());
    ASSERT_EQ(cdsUser->recordCount(), 0);
    EXPECT_FALSE(enabled("ActionDelete"));
    const bool driven =
        DriveModal<TFrmUniUserAdd>([&] { action(window.get(), "ActionNew")->trigger(); },
                                   [&](TFrmUniUserAdd* dialog) {
                                       EXPECT_EQ(dialog->UnionId, QStringLiteral("U3"));
                                       EXPECT_EQ(dialog->UnionName, QStringLiteral("浦东组"));
                                       query(*dialog);
                                       tick(*dialog, QStringLiteral("1003"));
                                       tick(*dialog, QStringLiteral("1007"));
                                       boxes->answerNext(true);
                                       moveIn(*dialog);
                                       // A successful move has closed the dialog. If it is still
                                       // open, rejecting it ends the modal loop, so the test
                                       // reaches its checks and does not hang.
                                       if (dialog->isVisible())
                                           dialog->reject();
                                   });
    ASSERT_TRUE(driven);
    const struct {
        const char* name;
        int size;
    } expected[] = {{"USER_ID", 10},    {"UNION_ID", 10}, {"USER_CODE", 20}, {"USER_NAME", 50},
                    {"ENABLE_FLAG", 1}, {"REMARK", 100},  {"ORG_NAME", 100}};
    ASSERT_EQ(cdsUser->fields().size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(cdsUser->fields()[i].name, QLatin1String(expected[i].name));
        EXPECT_EQ(cdsUser->fields()[i].type, FieldType::String);
        EXPECT_EQ(cdsUser->fields()[i].size, expected[i].size);
    }
    QStringList shown;
    // Joins the values of each row in field order, so a value put into the wrong field is noticed.
    // The loop leaves the dataset past its last row.
    for (cdsUser->first(); !cdsUser->eof(); cdsUser->next()) {
        QStringList values;
        for (const FieldDef& field : cdsUser->fields())
            values << cdsUser->asString(field.name);
        shown << values.join('/');
    }
    EXPECT_EQ(sorted(shown), QStringList({"1003/U3/gy_zhang/张敏/1/采购员/国药控股",
                                          "1007/U3/yy_zhou/周磊/1/运营/运营中心"}));
    EXPECT_EQ(liveMembers("U3"), QStringList({"1003", "1007"}));
    // The one box is the confirmation; success is not announced.
    EXPECT_EQ(boxes->count(), 1);

    // The new rows are the window's own now: the current one can be moved out at once.
    EXPECT_TRUE(enabled("ActionDelete"));
    // Removal works on the current row, so a row is chosen again after the loop above.
    ASSERT_TRUE(cdsUser->locate(kUserId, {"1007"}));
    boxes->answerNext(true);
    action(window.get(), "ActionDelete")->trigger();
    EXPECT_EQ(boxes->last().text, QStringLiteral("确定将用户“周磊”移出“浦东组”吗？"));
    EXPECT_EQ(liveMembers("U3"), QStringList({"1003"}));
    EXPECT_EQ(column(cdsUser, kUserId), QStringList({"1003"}));
}

// The list already holds three users of 000101. They have to stay, with the new one appended as
// the last of four; a list built anew would lose them.
TEST_F(UniUserAdd, AppendsToAnOpenersListThatHasRowsWithoutRebuildingIt)
{
    query(QString());
    focusGroup(QStringLiteral("000101"));
    ASSERT_EQ(cdsUser->recordCount(), 3);
    ASSERT_TRUE(DriveModal<TFrmUniUserAdd>([&] { action(window.get(), "ActionNew")->trigger(); },
                                           [&](TFrmUniUserAdd* dialog) {
                                               query(*dialog);
                                               tick(*dialog, QStringLiteral("1002"));
                                               boxes->answerNext(true);
                                               moveIn(*dialog);
                                               if (dialog->isVisible())
                                                   dialog->reject();
                                           }));
    EXPECT_EQ(column(cdsUser, kUserId).size(), 4);
    EXPECT_EQ(column(cdsUser, kUserId).last(), QStringLiteral("1002"));
    EXPECT_EQ(liveMembers("U2"), QStringList({"1001", "1002", "1003", "1008"}));
}

// All four candidates are ticked, but the second has become a member in the meantime. The walk
// follows the order of the page: the first user goes to opener and the second ends the walk, so
// one row is in opener and three stay on the page.
TEST_F(UniUserAdd, ARefusedUserStopsTheWalkWithTheUsersBeforeItMoved)
{
    TFrmUniUserAdd dialog;
    open(dialog, "U3", "浦东组");
    query(dialog);
    const QStringList page = candidates(dialog);
    ASSERT_EQ(page.size(), 4);
    for (const QString& id : page)
        tick(dialog, id);
    // Another operator moves the second user in first: the server refuses that one only.
    exec(QStringLiteral("INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_OPERATE) VALUES ('")
         + page[1] + QStringLiteral("', 'U3', '1')"));
    boxes->answerNext(true);
    moveIn(dialog);

    ASSERT_EQ(boxes->count(), 2);
    EXPECT_EQ(boxes->last().kind, MessageKind::Error);
    EXPECT_EQ(boxes->last().text, QStringLiteral("将用户移入“浦东组”失败！"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("错误"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    // The first is in the opener's list and gone from the page; the refused one is current;
    // the rest were not looked at, though the server took them.
    EXPECT_EQ(column(&opener, kUserId), QStringList({page[0]}));
    EXPECT_EQ(candidates(dialog), page.mid(1));
    EXPECT_EQ(rows(dialog)->asString(kUserId), page[1]);
    EXPECT_EQ(column(rows(dialog), "SELECTED"), QStringList({"1", "1", "1"}));
    // The total follows the removed row from four to three without a new query.
    EXPECT_EQ(child<TPageGuide>(&dialog, "PageGuide1")->RecordCount(), 3);
    // The walk ended early, and this checks that the dataset's views were not left switched off on
    // that path.
    EXPECT_FALSE(rows(dialog)->controlsDisabled());
    // All four are members now: the second through the insert above, the others through the
    // request.
    EXPECT_EQ(liveMembers("U3"), sorted(page));

    // A new query shows the true state: nobody is left to offer.
    query(dialog);
    EXPECT_TRUE(candidates(dialog).isEmpty());
}

// Looks at the requests themselves. Both ticked users go out in one request with one row each, in
// the order of the page and not in that of the ticks.
TEST_F(UniUserAdd, PostsOneRowPerTickedUserAndQueriesPagedWithTypeTwo)
{
    TFrmUniUserAdd dialog;
    open(dialog, "U3", "浦东组");
    query(dialog);
    tick(dialog, QStringLiteral("1007"));
    tick(dialog, QStringLiteral("1001"));
    const QStringList order = candidates(dialog);

    // The scripted server takes over only after the page was loaded and ticked, so the post works
    // on candidates from the real one.
    ScriptedServer scripted;
    useServer(scripted.address());
    // Builds one answer row as a list of name and value pairs; json::array keeps nlohmann from
    // reading them as an object.
    const auto answer = [](const char* code, const QString& id) {
        return json::array(
            {json::array({"RESULT_CODE", code}), json::array({"USER_ID", id.toStdString()})});
    };
    // Answered out of order: each answer finds its own candidate by USER_ID.
    const QString first = order.indexOf("1001") < order.indexOf("1007") ? "1001" : "1007";
    const QString second = first == "1001" ? "1007" : "1001";
    scripted.enqueueJson("VelmoraServlet",
                         {{"results", json::array({answer("1", second), answer("1", first)})}});
    boxes->answerNext(true);
    moveIn(dialog);
    ASSERT_EQ(scripted.requestCount(), 1);
    const json sent = scripted.lastRequest().json();
    EXPECT_EQ(sent["className"], "com.business.admin.UniUser");
    EXPECT_EQ(sent["methodName"], "insertUniUser");
    const auto row = [](const QString& id) {
        return json::array({json::array({"USER_ID", id.toStdString()}),
                            json::array({"UNION_ID", "U3"}), json::array({"LAST_USER", "张三"}),
                            json::array({"LAST_USER_ID", "U001"})});
    };
    // Comparing the whole array also fixes the order of the fields within a row. LAST_USER and
    // LAST_USER_ID are sent along without being set in this test.
    EXPECT_EQ(sent["params"], json::array({row(first), row(second)}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(sorted(column(&opener, kUserId)), QStringList({"1001", "1007"}));

    // One field and no rows are enough for this answer, because only the request is looked at.
    scripted.enqueueJson(
        "VelmoraSelectServlet",
        ScriptedServer::queryAnswer(0, json::array({{{"name", "USER_ID"}, {"type", "string"}}}),
                                    json::array()));
    query(dialog);
    const json paged = scripted.lastRequest().json();
    EXPECT_EQ(paged["queryType"], 2);
    EXPECT_EQ(paged["pageNum"], 1);
    EXPECT_EQ(paged["pageSize"], 50);
    // The statement goes out exactly as CandidateSql builds it; page number and page size travel
    // beside it and are not written into the SQL.
    EXPECT_EQ(QString::fromStdString(paged["sql"].get<std::string>()),
              TFrmUniUserAdd::CandidateSql("U3", {}, {}, {}));
}

// The server stops after the page was loaded and a user ticked. A failed post has to leave the
// four candidates, the tick, the empty opener and the open dialog as they were, so that the
// operator can repeat it.
TEST_F(UniUserAdd, WithTheServerDownQueriesAndPostsReportAndLoseNothing)
{
    TFrmUniUserAdd dialog;
    open(dialog, "U3", "浦东组");
    query(dialog);
    tick(dialog, QStringLiteral("1003"));
    server.reset();

    boxes->answerNext(true);
    moveIn(dialog);
    // The confirmation is asked before anything is sent, so the error is the second box.
    ASSERT_EQ(boxes->count(), 2);
    EXPECT_EQ(boxes->last().kind, MessageKind::Error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(candidates(dialog).size(), 4);
    EXPECT_EQ(column(rows(dialog), "SELECTED")[candidates(dialog).indexOf("1003")], "1");
    EXPECT_FALSE(rows(dialog)->controlsDisabled());
    EXPECT_EQ(opener.recordCount(), 0);

    boxes->clear();
    // A query asks nothing first, so its failure shows a single box, and the button has to be
    // usable again for another try.
    query(dialog);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().kind, MessageKind::Error);
    EXPECT_TRUE(child<QPushButton>(&dialog, "BtnQuery")->isEnabled());
}

} // namespace
