// The member add dialog: candidates that are not live members, ticks, types, the post.

#include "tests/admin/union/DialogFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/data/DataSetModel.h"
#include "admin/common/forms/FrmRegionSelect.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/DataGridView.h"
#include "admin/common/views/ImageComboBox.h"
#include "admin/common/views/PageGuide.h"
#include "admin/union/FrmUniUnionOrgNew.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using nlohmann::json;

// Works the member add dialog for group U1: it opens the dialog, queries candidates, edits grid
// cells and saves. The helpers address a candidate by its ORG_ID, not by its row, and see only the
// page that is loaded. Stored memberships are read separately from the database, so a test can
// compare what the dialog shows with what was really saved.
class UniUnionOrgNew : public DialogFixture {
protected:
    void open(TFrmUniUnionOrgNew& dialog)
    {
        dialog.UnionId = QStringLiteral("U1");
        dialog.show();
    }
    static ClientDataSet* rows(const TFrmUniUnionOrgNew& dialog)
    {
        return child<ClientDataSet>(&dialog, "cdsQuery");
    }
    // Returns one field of every loaded row in grid order, read by row number without moving the
    // data set's cursor. Before the first query there are no rows and the list is empty.
    static QStringList column(const TFrmUniUnionOrgNew& dialog, const char* field)
    {
        ClientDataSet* data = rows(dialog);
        QStringList values;
        for (int row = 0; row < data->recordCount(); ++row)
            values << data->valueAt(row, data->fieldIndex(field)).toString();
        return values;
    }
    // Gives -1 when the organisation is not on the loaded page; setCell turns that into a failure.
    static int rowOf(const TFrmUniUnionOrgNew& dialog, const QString& orgId)
    {
        return column(dialog, "ORG_ID").indexOf(orgId);
    }
    // Edits a cell as the grid does: through the model, which posts at once.
    static void setCell(const TFrmUniUnionOrgNew& dialog, const QString& orgId, const char* field,
                        const QVariant& value, int role = Qt::EditRole)
    {
        // Ticks go in with CheckStateRole and types with the default EditRole. A failed ASSERT
        // here returns from setCell only, so the calling test continues.
        DataSetModel* model = child<DataGridView>(&dialog, "GridQueryView")->dataModel();
        const int row = rowOf(dialog, orgId);
        ASSERT_GE(row, 0) << orgId.toStdString();
        ASSERT_TRUE(model->setData(model->index(row, model->columnByField(field)), value, role));
    }
    static void query(const TFrmUniUnionOrgNew& dialog)
    {
        child<QPushButton>(&dialog, "BtnQuery")->click();
    }
    static void save(const TFrmUniUnionOrgNew& dialog)
    {
        child<QPushButton>(&dialog, "BtnSave")->click();
    }
    static QStringList liveMembers()
    {
        // LAST_OPERATE 'D' marks a deleted membership. SQL's comparison also leaves out rows where
        // it is NULL. The sorting makes the result comparable with a fixed list.
        return storedRows("SELECT ORG_ID FROM UNI_ORG WHERE UNION_ID='U1' AND LAST_OPERATE<>'D' "
                          "ORDER BY ORG_ID");
    }
};

TEST_F(UniUnionOrgNew, OffersEnabledOrganisationsWithoutALiveMembership)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    EXPECT_EQ(dialog.windowTitle(), "新增成员");
    query(dialog);
    // O1 is a live member, O3's membership was deleted, O6 is disabled.
    EXPECT_EQ(column(dialog, "ORG_ID"), QStringList({"O7", "O3", "O2", "O4", "O5"}));
    EXPECT_TRUE(child<QPushButton>(&dialog, "BtnSave")->isEnabled());
    // The type column's choices are filled from the server's member types, so both value and text
    // are checked.
    const GridColumn* types = child<DataGridView>(&dialog, "GridQueryView")->dataModel()->column(2);
    ASSERT_EQ(types->items.size(), 2);
    EXPECT_EQ(types->items[1].value, "T2");
    EXPECT_EQ(types->items[1].text, "供货方");
}

TEST_F(UniUnionOrgNew, ChoosingATypeTicksTheRowAndShowsTheTypesRoles)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    query(dialog);
    // Ticking and unticking must leave the role flags alone; only choosing a type fills them.
    setCell(dialog, "O4", "SELECTED", Qt::Checked, Qt::CheckStateRole);
    setCell(dialog, "O4", "SELECTED", Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(column(dialog, "SALER_FLAG")[rowOf(dialog, "O4")], "0"); // ticks copy nothing
    // This single edit has to change the whole row: it ticks it and copies the flags and the
    // remark of type T2.
    setCell(dialog, "O4", "ORG_TYPE_ID", "T2");
    const int row = rowOf(dialog, "O4");
    EXPECT_EQ(column(dialog, "SELECTED")[row], "1");
    EXPECT_EQ(column(dialog, "BUYER_FLAG")[row], "0");
    EXPECT_EQ(column(dialog, "SALER_FLAG")[row], "1");
    EXPECT_EQ(column(dialog, "SENDER_FLAG")[row], "1");
    EXPECT_EQ(column(dialog, "REMARK")[row], "生产和商业企业");
    // Browse means the edit has been posted, so no half-finished change is left for a later save
    // to trip over.
    EXPECT_EQ(rows(dialog)->state(), ClientDataSet::State::Browse);
}

TEST_F(UniUnionOrgNew, ATypeChosenInTheCellTakesEffectBeforeTheCellIsLeft)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    query(dialog);
    auto* grid = child<DataGridView>(&dialog, "GridQueryView");
    const int row = rowOf(dialog, "O4");
    const QModelIndex cell = grid->model()->index(row, grid->columnByField("ORG_TYPE_ID"));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // While a cell is being edited, indexWidget returns its editor. The assertion stops the test
    // if the cell opened no combo box.
    auto* editor = qobject_cast<QComboBox*>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    // Starts from the first item so that one Down always lands on the second. Setting the index in
    // code does not emit activated, while the key press does, as it would for a user.
    editor->setCurrentIndex(0);
    QTest::keyClick(editor, Qt::Key_Down); // the user picks the second type, 供货方
    // The editor is still open, so the values below cannot come from the commit that happens on
    // leaving the cell.
    ASSERT_EQ(grid->indexWidget(cell), editor); // still in the cell
    EXPECT_EQ(column(dialog, "ORG_TYPE_ID")[row], "T2");
    EXPECT_EQ(column(dialog, "SELECTED")[row], "1");
    EXPECT_EQ(column(dialog, "SALER_FLAG")[row], "1");
    EXPECT_EQ(column(dialog, "REMARK")[row], "生产和商业企业");
}

TEST_F(UniUnionOrgNew, TypesLoadUnpagedAndCandidatesByThePagersPageWithQueryTypeTwo)
{
    ScriptedServer scripted;
    useServer(scripted.address());
    const auto answer = ScriptedServer::queryAnswer(
        0, json::array({{{"name", "ORG_ID"}, {"type", "string"}}}), json::array());
    // One answer for each of the two expected requests. Both are empty, with just an ORG_ID field,
    // because this test looks only at what is sent.
    scripted.enqueueJson("VelmoraSelectServlet", answer);
    scripted.enqueueJson("VelmoraSelectServlet", answer);
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    query(dialog);
    ASSERT_EQ(scripted.requestCount(), 2);
    const struct {
        const char* what;
        int pageNum;
        int pageSize;
    } expected[] = {{"member types", 0, 0}, {"candidates", 1, 50}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].what);
        const json sent = scripted.requests()[i].json();
        EXPECT_EQ(sent["queryType"], 2);
        EXPECT_EQ(sent["pageNum"], expected[i].pageNum);
        EXPECT_EQ(sent["pageSize"], expected[i].pageSize);
    }
    // An empty answer is a normal result and must not raise a message.
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(UniUnionOrgNew, TheCursorSkipsOnlyTheBuyerColumn)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    query(dialog);
    auto* grid = child<DataGridView>(&dialog, "GridQueryView");
    DataSetModel* model = grid->dataModel();
    // A starting column, the key pressed there and the column the cursor should reach. The first
    // two cases cross the buyer column in both directions, and the others show that the following
    // columns are still visited one by one.
    struct Case {
        const char* from;
        Qt::Key key;
        const char* to;
    };
    for (const Case& c : {Case{"ORG_TYPE_ID", Qt::Key_Right, "SALER_FLAG"},
                          Case{"SALER_FLAG", Qt::Key_Left, "ORG_TYPE_ID"},
                          Case{"SALER_FLAG", Qt::Key_Right, "SENDER_FLAG"},
                          Case{"SENDER_FLAG", Qt::Key_Right, "admin_flag"},
                          Case{"admin_flag", Qt::Key_Right, "REMARK"}}) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        grid->setCurrentIndex(model->index(0, model->columnByField(c.from)));
        QTest::keyClick(grid, c.key);
        EXPECT_EQ(grid->currentIndex().column(), model->columnByField(c.to));
    }
}

TEST_F(UniUnionOrgNew, SaveAsksWithTheCountAndAddsTheTickedMembers)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    query(dialog);
    setCell(dialog, "O3", "ORG_TYPE_ID", "T2"); // a member once: offered again
    setCell(dialog, "O2", "ORG_TYPE_ID", "T1");

    // The reply has to be set before the save, because the question is asked and answered inside
    // the click.
    boxes->answerNext(false);
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "question|是否要新增[2]个成员|系统提示");
    EXPECT_FALSE(boxes->last().defaultNo);
    // Declining sends nothing: O1 is still the only live member, and the ticks remain, so the
    // second save counts two again.
    EXPECT_EQ(liveMembers(), QStringList({"O1"}));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    boxes->clear();
    boxes->answerNext(true);
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "question|是否要新增[2]个成员|系统提示");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(liveMembers(), QStringList({"O1", "O2", "O3"}));
    // Checked after a save and again after a refused one below, because the grid would stop
    // following the data if the controls were left disabled.
    EXPECT_FALSE(rows(dialog)->controlsDisabled());
}

TEST_F(UniUnionOrgNew, NothingIsSentWithoutTicksOrWithATickedRowWithoutAType)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    query(dialog);
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "info|请选择机构！|提示");

    boxes->clear();
    // O2 is complete and O5 has a tick but no type. The one incomplete row stops the whole save
    // before the question, so O2 is not added either.
    setCell(dialog, "O2", "ORG_TYPE_ID", "T1");
    setCell(dialog, "O5", "SELECTED", Qt::Checked, Qt::CheckStateRole);
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "info|请选择成员机构类型！|提示");
    EXPECT_EQ(liveMembers(), QStringList({"O1"}));
    EXPECT_FALSE(rows(dialog)->controlsDisabled());
}

TEST_F(UniUnionOrgNew, OnlyTheLoadedPagesTicksAreSaved)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    auto* pager = child<TPageGuide>(&dialog, "PageGuide1");
    // Set before the query, so that the five candidates are split into pages of two: O7 and O3,
    // then O2 and O4.
    pager->SetPageSize(2);
    query(dialog);
    ASSERT_EQ(column(dialog, "ORG_ID"), QStringList({"O7", "O3"}));
    setCell(dialog, "O7", "ORG_TYPE_ID", "T1");
    // Changing the page loads new rows, and the tick on O7 is lost with the old ones. The count in
    // the question is therefore 1 and only O4 is added.
    pager->pageButton(2)->click();
    ASSERT_EQ(column(dialog, "ORG_ID"), QStringList({"O2", "O4"}));
    setCell(dialog, "O4", "ORG_TYPE_ID", "T2");
    boxes->answerNext(true);
    save(dialog);
    EXPECT_EQ(boxes->last().text, "是否要新增[1]个成员");
    EXPECT_EQ(liveMembers(), QStringList({"O1", "O4"}));
}

TEST_F(UniUnionOrgNew, SelectAllTicksTheLoadedPage)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    query(dialog);
    auto* pager = child<TPageGuide>(&dialog, "PageGuide1");
    ASSERT_TRUE(pager->ShowSelectAll());
    // The box works as a toggle: the first click ticks all five loaded rows and the second unticks
    // them.
    pager->selectAllBox()->click();
    EXPECT_EQ(column(dialog, "SELECTED"), QStringList(5, "1"));
    pager->selectAllBox()->click();
    EXPECT_EQ(column(dialog, "SELECTED"), QStringList(5, "0"));
}

TEST_F(UniUnionOrgNew, TheRegionBoxPicksOnEnterThenFiltersAndClears)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    auto* region = child<QLineEdit>(&dialog, "bdRegion");
    const auto pickHuangpu = [&](TFrmRegionSelect* picker) {
        ASSERT_TRUE(child<ClientDataSet>(picker, "cdsQuery")->locate("REGION_ID", {"R3101"}));
        child<QPushButton>(picker, "btnSelect")->click();
    };
    DriveModal<TFrmRegionSelect>([&] { QTest::keyClick(region, Qt::Key_Return); }, pickHuangpu);
    EXPECT_EQ(region->text(), "上海市黄浦区");
    // Picking a region only fills the box; no query runs until the next Enter.
    EXPECT_TRUE(column(dialog, "ORG_ID").isEmpty());

    QTest::keyClick(region, Qt::Key_Return); // a region is chosen: Enter queries
    EXPECT_EQ(column(dialog, "ORG_ID"), QStringList({"O3", "O4"}));
    // The grid shows the region's own name, 黄浦区, while the box shows it with the city in front.
    EXPECT_EQ(column(dialog, "REGION_NAME"), QStringList({"黄浦区", "黄浦区"}));

    child<QToolButton>(&dialog, "bdRegionClear")->click();
    EXPECT_TRUE(region->text().isEmpty());
    // Clearing the region must also drop its filter. With the type filter alone, O4 is the only
    // match.
    child<ImageComboBox>(&dialog, "cbType")->setValue("3");
    query(dialog);
    EXPECT_EQ(column(dialog, "ORG_ID"), QStringList({"O4"}));
    // REGION_NAME was there for the query with a region and is gone now, so the data set's fields
    // change with the query. Code that reads this field has to check for it first.
    EXPECT_FALSE(rows(dialog)->hasField("REGION_NAME"));
}

TEST_F(UniUnionOrgNew, NoCandidatesDisablesSaveAndFocusesTheNameBox)
{
    TFrmUniUnionOrgNew dialog;
    open(dialog);
    child<QLineEdit>(&dialog, "edOrg")->setText(QStringLiteral("没有这家"));
    // Enter in the name box runs the query, just as the button does.
    QTest::keyClick(child<QLineEdit>(&dialog, "edOrg"), Qt::Key_Return);
    EXPECT_TRUE(column(dialog, "ORG_ID").isEmpty());
    EXPECT_FALSE(child<QPushButton>(&dialog, "BtnSave")->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), child<QLineEdit>(&dialog, "edOrg"));
}

// Has no set-up of its own that switches servers, because its test needs the ordinary server for
// the candidates before the scripted one takes the post.
class UniUnionOrgNewPost : public UniUnionOrgNew { };

TEST_F(UniUnionOrgNewPost, PostsOneRowPerTickedOrganisationAndMapsTheAnswer)
{
    // Only 1 closes the dialog. The other codes tried here, including the unknown 9, all end in
    // the same failure box.
    const struct {
        const char* code;
        const char* box;
        bool accepted;
    } cases[] = {{"1", "", true},
                 {"0", "info|保存失败！|提示", false},
                 {"-1", "info|保存失败！|提示", false},
                 {"9", "info|保存失败！|提示", false}};
    // Kept so that each round can return to the ordinary server after using its own scripted one.
    const QString realServer = SoapCtrl->ServerAddress();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        useServer(realServer);
        TFrmUniUnionOrgNew dialog;
        open(dialog);
        query(dialog);
        // O5 is chosen before O7, yet the post is expected to list O7 first: rows are sent in grid
        // order, not in the order of ticking.
        setCell(dialog, "O5", "ORG_TYPE_ID", "T2");
        setCell(dialog, "O7", "ORG_TYPE_ID", "T1");

        // Started after the query, so the post is the only request it receives and the count of
        // one is exact.
        ScriptedServer scripted;
        useServer(scripted.address());
        scripted.enqueueJson(
            "VelmoraServlet",
            {{"results", json::array({json::array({json::array({"RESULT_CODE", c.code})})})}});
        boxes->clear();
        boxes->answerNext(true);
        save(dialog);
        ASSERT_EQ(scripted.requestCount(), 1);
        const json sent = scripted.lastRequest().json();
        EXPECT_EQ(sent["className"], "com.business.admin.UniUnionOrg");
        EXPECT_EQ(sent["methodName"], "insert_update_UniUnionOrg");
        // Builds one expected row. The group and the signed-in user are repeated in each row, and
        // the order of the fields counts in the comparison.
        const auto row = [](const char* org, const char* type) {
            return json::array({json::array({"UNION_ID", "U1"}), json::array({"ORG_ID", org}),
                                json::array({"ORG_TYPE_ID", type}),
                                json::array({"LOG_USER_ID", "U001"}),
                                json::array({"LOG_USER_NAME", "张三"})});
        };
        EXPECT_EQ(sent["params"], json::array({row("O7", "T1"), row("O5", "T2")}));
        ASSERT_GE(boxes->count(), 1);
        EXPECT_EQ(boxes->boxes().front().kind, MessageKind::Question);
        QString answerBox;
        // OnlyBox does not fit here, because the question comes first. A second box, if there is
        // one, is the answer's; without it the string stays empty, as expected for code 1.
        if (boxes->count() == 2) {
            const MessageRequest& box = boxes->boxes().back();
            answerBox = QString(MessageKindName(box.kind)) + '|' + box.text + '|' + box.title;
        }
        EXPECT_EQ(answerBox, c.box);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) { // the ticks stay for another try
            EXPECT_EQ(column(dialog, "SELECTED")[rowOf(dialog, "O5")], "1");
        }
        // Switches back before the scripted server goes out of scope at the end of the round, so
        // that no later call is sent to a server that is gone.
        useServer(realServer);
    }
}

} // namespace
