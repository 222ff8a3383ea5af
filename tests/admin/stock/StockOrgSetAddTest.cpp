// The stock-open add dialog: the owner, the candidates of shared groups, the ticks of the
// loaded page and the post.

#include "tests/admin/stock/StockFixture.h"

#include "admin/common/data/ClientDataSet.h"
#include "admin/common/forms/FrmOrgSelect.h"
#include "admin/common/server/RunParam.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/common/views/ButtonEdit.h"
#include "admin/common/views/PageGuide.h"
#include "admin/stock/FrmStockOrgSetAdd.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the add dialog as an operator would and compares what it lists, asks and stores. A
// typical test chooses an owner, queries, ticks candidates and saves, then reads the message boxes
// and the live settings in the database. The owner must be set before the query, and ticks must
// follow it, since they are made on the loaded page's rows. The last test runs the same path
// against the demo database instead of the fixture's rows.
const QString kOwner = QStringLiteral("华东医药股份有限公司");

// Helpers that reach the dialog's controls by object name or caption, so renaming a control or
// changing the save button's text breaks them.
class StockOrgSetAdd : public StockFixture {
protected:
    // The key is written on each call, so a query without one also clears the filter left by an
    // earlier query.
    static void query(const TFrmStockOrgSetAdd& dialog, const QString& key = {})
    {
        child<QLineEdit>(&dialog, "edKey")->setText(key);
        child<QPushButton>(&dialog, "BtnQuery")->click();
    }
    static void save(const TFrmStockOrgSetAdd& dialog) { button(&dialog, "保存(&S)")->click(); }
    static TPageGuide* pager(const TFrmStockOrgSetAdd& dialog)
    {
        return child<TPageGuide>(&dialog, "PageGuide1");
    }
    static ButtonEdit* ownerBox(const TFrmStockOrgSetAdd& dialog)
    {
        return child<ButtonEdit>(&dialog, "edOwnerOrg");
    }
    // Ids of the fixture's pharmacies, both ends included and padded to two digits: pharmacies(1,
    // 3) gives P01, P02, P03.
    static QStringList pharmacies(int first, int last)
    {
        QStringList ids;
        for (int n = first; n <= last; ++n)
            ids << QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0'));
        return ids;
    }
};

TEST_F(StockOrgSetAdd, StartsWithoutOwnerOrListAndPagesByTwenty)
{
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "新增库存开放机构");
    EXPECT_TRUE(dialog.OwnerOrgId.isEmpty());
    EXPECT_TRUE(child<QRadioButton>(&dialog, "cbType1")->isChecked());
    EXPECT_EQ(child<QRadioButton>(&dialog, "cbType1")->text(), "显示有或无");
    EXPECT_EQ(child<QRadioButton>(&dialog, "cbType2")->text(), "显示具体数值");
    EXPECT_EQ(ownerBox(dialog)->button(0)->text(), "选择");
    EXPECT_EQ(ownerBox(dialog)->button(1)->text(), "清空");
    // The list is not even open before the first query, which candidates() reports as an empty
    // list.
    EXPECT_FALSE(child<ClientDataSet>(&dialog, "cdsStkOrg")->active());
    EXPECT_EQ(pager(dialog)->PageSize(), 20);
    EXPECT_EQ(pager(dialog)->PageSizeSet(), "20,50,100");
    EXPECT_EQ(pager(dialog)->ShowAllLimit(), -1);
    EXPECT_TRUE(pager(dialog)->ShowSelectAll());
    EXPECT_EQ(child<QPushButton>(&dialog, "BtnQuery")->text(), "查询(&Q)");
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(StockOrgSetAdd, ATypedOwnerNameIsNoChoiceSoTheNextQueryAsksForTheOwner)
{
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    query(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "info|请选择本机构！|提示");
    EXPECT_FALSE(child<ClientDataSet>(&dialog, "cdsStkOrg")->active());

    chooseOwner(dialog, "O1", kOwner);
    // Emptied before each step that may ask, so that the next check sees that step's boxes alone.
    boxes->clear();
    query(dialog);
    ASSERT_EQ(candidates(dialog).size(), 20);
    EXPECT_EQ(boxes->count(), 0);

    // One typed character is enough to drop the chosen id, although the box still holds most of
    // the owner's name.
    QTest::keyClicks(ownerBox(dialog)->lineEdit(), "x");
    EXPECT_TRUE(dialog.OwnerOrgId.isEmpty());
    query(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "info|请选择本机构！|提示");
    boxes->clear();
    pager(dialog)->pageButton(2)->click(); // paging asks too, and loads nothing
    EXPECT_EQ(OnlyBox(*boxes), "info|请选择本机构！|提示");
    EXPECT_EQ(candidates(dialog).first(), "O4"); // still page 1's rows
    // Saving the old owner's list without an owner posts nothing.
    tick(dialog, "O4");
    boxes->clear();
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "info|请选择本机构！|提示");
    // Five is the fixture's count of live settings; its other two are marked deleted.
    EXPECT_EQ(liveSettings().size(), 5);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(StockOrgSetAdd, ClearEmptiesTheOwnerAndItsBox)
{
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    chooseOwner(dialog, "O1", kOwner);
    ownerBox(dialog)->button(1)->click();
    EXPECT_TRUE(dialog.OwnerOrgId.isEmpty());
    EXPECT_TRUE(dialog.OwnerOrgName.isEmpty());
    EXPECT_TRUE(ownerBox(dialog)->text().isEmpty());
}

TEST_F(StockOrgSetAdd, EnterInTheOwnerBoxOpensThePickerWithItsTextAndTakesTheChoice)
{
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    // The text must be in the box before Enter is pressed, because the picker takes it over as its
    // search text.
    ownerBox(dialog)->lineEdit()->insert("华东"); // typed
    ASSERT_TRUE(DriveModal<TFrmOrgSelect>(
        [&] { QTest::keyClick(ownerBox(dialog)->lineEdit(), Qt::Key_Return); },
        [](TFrmOrgSelect* picker) {
            EXPECT_EQ(picker->searchText(), "华东");
            EXPECT_EQ(picker->BaseSql, "SELECT * FROM BAS_ORG ");
            auto* rows = picker->findChild<ClientDataSet*>("cdsQuery");
            ASSERT_NE(rows, nullptr);
            // O1 is the one fixture organisation whose name contains 华东; 上海华山医院 has just the first
            // character.
            ASSERT_EQ(rows->recordCount(), 1); // queried at once with the text
            picker->findChild<QPushButton*>("BtnSelect")->click();
        }));
    EXPECT_EQ(ownerBox(dialog)->text(), kOwner);
    EXPECT_EQ(dialog.OwnerOrgName, kOwner);
    EXPECT_EQ(dialog.OwnerOrgId, "O1");
    // After a choice the focus moves on to the search key, ready for the query.
    EXPECT_EQ(dialog.focusWidget(), child<QLineEdit>(&dialog, "edKey"));

    // Cancelling the picker changes nothing.
    ASSERT_TRUE(DriveModal<TFrmOrgSelect>([&] { ownerBox(dialog)->button(0)->click(); },
                                          [](TFrmOrgSelect* picker) { picker->reject(); }));
    EXPECT_EQ(dialog.OwnerOrgId, "O1");
    EXPECT_EQ(ownerBox(dialog)->text(), kOwner);
}

TEST_F(StockOrgSetAdd, ListsMembersOfTheOwnersGroupsWithoutALiveSettingPageByPage)
{
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    chooseOwner(dialog, "O1", kOwner);
    // O1 shares G1 with O2, O3 and O4, and G2 with O5 and 22 pharmacies. Without O3 that leaves 3
    // + 22 = 25 candidates, so pages of 20 and 5.
    query(dialog);
    // Never O1 itself, O3 (live setting), O6 (no shared group), O7 (membership deleted), O8
    // (only in a group O1 left). O4's setting was deleted: it is offered again.
    EXPECT_EQ(candidates(dialog), QStringList({"O4"}) + pharmacies(1, 19));
    EXPECT_EQ(pager(dialog)->RecordCount(), 25);
    EXPECT_EQ(candidates(dialog, "SELECTED"), QStringList(20, "0"));
    pager(dialog)->pageButton(2)->click();
    // Rows are sorted by name, not id: 宁波 (O4) comes first, then the 康民 pharmacies, 浙江 (O2) and 温州
    // (O5). O4 and P01 to P19 fill page 1, which leaves P20 to P22, O2 and O5.
    EXPECT_EQ(candidates(dialog), pharmacies(20, 22) + QStringList({"O2", "O5"}));
    EXPECT_EQ(candidates(dialog, "ORG_NAME").first(), "康民大药房第20店");
    EXPECT_EQ(candidates(dialog, "ORG_CODE").first(), "Y020");

    const struct {
        const char* key;
        QStringList ids;
    } filters[] = {{"医院", {"O4", "O2", "O5"}}, {"KMDYF2", pharmacies(20, 22)}, {"H004", {"O5"}}};
    // The keys match on name, ORG_NAME_PY and code in turn. KMDYF2 finds stores 20 to 22 but not
    // store 02, whose text is KMDYF02. O3 is a 医院 too, but its live setting keeps it out.
    for (const auto& f : filters) {
        SCOPED_TRACE(f.key);
        query(dialog, QString::fromUtf8(f.key));
        EXPECT_EQ(candidates(dialog), f.ids);
    }
}

TEST_F(StockOrgSetAdd, CandidateStatementQuotesTheOwnerAndTheKey)
{
    // The key has outer spaces and a lower-case quoted text: it is trimmed, put in upper case and
    // its quote doubled, so " a'b " becomes %A''B%.
    const QString sql = TFrmStockOrgSetAdd::CandidateSql(QStringLiteral("O'1"), " a'b ");
    EXPECT_EQ(sql.count("'O''1'"), 3);
    EXPECT_TRUE(sql.contains("%A''B%"));
    EXPECT_TRUE(sql.startsWith(" select '0' as selected,a.org_code,a.org_name,a.org_id  from "
                               "bas_org a, ( select * from stk_org_set where owner_orgid = "
                               "'O''1'    and last_operate<> 'D' ) b,"));
    // The (+) marks an outer join: an organisation without a live setting still gets a row, with
    // b.org_id null, and the null test keeps just those.
    EXPECT_TRUE(sql.contains(" where  d.org_id = a.org_id  and d.org_id = b.org_id(+)  and "
                             "b.org_id is null and d.org_id <> 'O''1' and "));
    EXPECT_TRUE(sql.endsWith(" order by a.org_name "));
    // Running the statement shows that the doubled quotes leave it valid; no organisation has the
    // id O'1, so it returns nothing.
    EXPECT_TRUE(storedRows(sql).isEmpty());
    // O6 shares G3 with O2, and its setting for O2 was deleted, so O2 is offered. The cells follow
    // the select list: tick, code, name, id.
    EXPECT_EQ(storedRows(TFrmStockOrgSetAdd::CandidateSql("O6", {})),
              QStringList({"0/H001/浙江省人民医院/O2"}));
}

TEST_F(StockOrgSetAdd, OnlyTheLoadedPagesTicksArePostedWithTheChosenDisplayType)
{
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    chooseOwner(dialog, "O1", kOwner);
    query(dialog);
    tick(dialog, "O4");
    tick(dialog, "P01");
    pager(dialog)->pageButton(2)->click(); // page 1's ticks go with its rows
    // Select-all reaches the five loaded rows of page 2, not all 25 candidates.
    pager(dialog)->selectAllBox()->click();
    EXPECT_EQ(candidates(dialog, "SELECTED"), QStringList(5, "1"));
    child<QRadioButton>(&dialog, "cbType2")->click();
    // The true answers the question asked after a successful save, so the dialog goes on with the
    // same owner.
    MessageBoxRecorder answers({true});
    save(dialog);
    EXPECT_EQ(answers.count(), 1);
    // O3 and O7 are the owner's settings from the fixture, which the post must leave as they were.
    // The new ones end in 1 because cbType2 is chosen.
    QStringList expected{"O1>O3:1", "O1>O7:0"};
    for (const QString& id : QStringList({"O2", "O5"}) + pharmacies(20, 22))
        expected << "O1>" + id + ":1";
    // liveSettings() orders by viewer id, while the list above starts with O3 and O7, so it is
    // sorted before the comparison.
    expected.sort();
    QStringList live = liveSettings().filter(QRegularExpression("^O1>"));
    EXPECT_EQ(live, expected);
    // The fixture's rows carry the same LAST_USER but are inserted without LAST_UPDATE, so that
    // condition singles out the posted ones.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM STK_ORG_SET WHERE OWNER_ORGID = 'O1' AND "
                     "LAST_USER = '营运管理中心' AND LAST_UPDATE IS NOT NULL"),
              "5"); // the five posted rows
    // Going on: the list empties; the owner and the search text stay.
    EXPECT_FALSE(child<ClientDataSet>(&dialog, "cdsStkOrg")->active());
    EXPECT_EQ(dialog.OwnerOrgId, "O1");
    query(dialog);
    // 25 candidates less the 5 just saved leave 20, which fit on one page.
    EXPECT_EQ(candidates(dialog), QStringList({"O4"}) + pharmacies(1, 19)); // the rest
    EXPECT_EQ(pager(dialog)->RecordCount(), 20);
}

TEST_F(StockOrgSetAdd, NothingTickedAsksForViewersAndPostsNothing)
{
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    chooseOwner(dialog, "O1", kOwner);
    save(dialog); // no list yet: nothing happens
    EXPECT_EQ(boxes->count(), 0);
    query(dialog);
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "info|请选择查看本机构库存的机构！|提示");
    EXPECT_EQ(liveSettings().size(), 5);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(StockOrgSetAdd, ARefusedSaveKeepsTheTicksAndTheCurrentRowAndStoresNothing)
{
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    chooseOwner(dialog, "O1", kOwner);
    // The filter loads O4, O2 and O5 in that order, which is why the ticks read 0, 1, 1 further
    // down.
    query(dialog, "医院");
    tick(dialog, "O2");
    tick(dialog, "O5");
    auto* rows = child<ClientDataSet>(&dialog, "cdsStkOrg");
    // Put on O2 after the ticks, so that the check at the end can tell whether the refused save
    // moved the current row.
    ASSERT_TRUE(rows->locate("ORG_ID", {"O2"}));
    // O5 leaves the platform while the dialog is open: the server refuses the whole post.
    exec("UPDATE BAS_ORG SET LAST_OPERATE = 'D' WHERE ORG_ID = 'O5'");
    save(dialog);
    EXPECT_EQ(OnlyBox(*boxes), "info|保存失败！|提示");
    // O2 alone would have been acceptable, yet it is not stored either: the count stays at the
    // fixture's five.
    EXPECT_EQ(liveSettings().size(), 5);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(candidates(dialog, "SELECTED"), QStringList({"0", "1", "1"}));
    EXPECT_EQ(rows->asString("ORG_ID"), "O2");
}

TEST_F(StockOrgSetAdd, SavingAndNotGoingOnEndsWithOk)
{
    TFrmStockOrgSetAdd dialog;
    const int result = [&] {
        // Neither Accepted nor Rejected, so a dialog that was never run cannot pass for either
        // result.
        int r = -1;
        DriveModal<TFrmStockOrgSetAdd>([&] { r = dialog.exec(); },
                                       [this](TFrmStockOrgSetAdd* shown) {
                                           chooseOwner(*shown, "O1", kOwner);
                                           query(*shown, "H003");
                                           tick(*shown, "O4");
                                           // Declining the question about going on is what closes
                                           // the dialog with Accepted.
                                           MessageBoxRecorder answers({false});
                                           save(*shown);
                                       });
        return r;
    }();
    EXPECT_EQ(result, QDialog::Accepted);
    // H003 is O4, whose earlier setting was deleted and is now live again; the 0 comes from
    // cbType1, which is checked from the start.
    EXPECT_TRUE(liveSettings().contains("O1>O4:0"));
}

TEST_F(StockOrgSetAdd, AServerDownAtQueryReachesTheErrorDisplayAndTheQueryComesBack)
{
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    chooseOwner(dialog, "O1", kOwner);
    // Switched after the window is up and the owner chosen, so the query is the step that meets
    // the dead address.
    useServer(QStringLiteral("http://127.0.0.1:9"));
    query(dialog);
    // Asserted rather than expected, because last() below needs a recorded box.
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().kind, MessageKind::Error);
    // The button must be usable again after the failure, so that the operator can retry.
    EXPECT_TRUE(child<QPushButton>(&dialog, "BtnQuery")->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace

namespace {

// The demo keeps a member of its first group that has left the platform: the dialog offers it
// to the group's owners and the server refuses to save it.
TEST(StockOrgSetAddOnDemo, OffersAMemberThatLeftThePlatformAndItsSaveIsRefused)
{
    travo::test::TestServer server("demo");
    const SoapCtrlSession session(
        server.signedInUrl({"1000", "admin", "系统管理员", "", "", "营运平台"}));
    MessageBoxRecorder boxes;
    RunParam.UserId = QStringLiteral("1000");
    RunParam.OrgName = QStringLiteral("营运平台");
    ClientDataSet left;
    // Looks for an organisation deleted in bas_org whose group membership is still live, together
    // with an owner in the same group that has stock settings.
    SoapCtrl->SQLQuery("select u.org_id, o.org_id as owner_id from uni_org u, bas_org b, "
                       "stk_org_set s, uni_org o where b.org_id = u.org_id and b.last_operate = "
                       "'D' and u.last_operate <> 'D' and o.union_id = u.union_id and o.org_id = "
                       "s.owner_orgid and o.last_operate <> 'D' order by o.org_id",
                       0, 0, &left, 2);
    // Without such a row in the demo data the rest would prove nothing, so the test stops here.
    ASSERT_FALSE(left.isEmpty());
    const QString gone = left.asString("ORG_ID");
    TFrmStockOrgSetAdd dialog;
    dialog.show();
    // The box text is set before the id, the same order as in chooseOwner. Its wording is free,
    // since the query goes by OwnerOrgId.
    dialog.findChild<ButtonEdit*>("edOwnerOrg")->setText("demo owner");
    dialog.OwnerOrgId = left.asString("OWNER_ID");
    auto* rows = dialog.findChild<ClientDataSet*>("cdsStkOrg");
    auto* pager = dialog.findChild<TPageGuide*>("PageGuide1");
    dialog.findChild<QPushButton*>("BtnQuery")->click();
    // Turns pages until the member is loaded or the last page is reached; the assertion after the
    // loop tells the two apart and leaves the cursor on its row.
    while (!rows->locate("ORG_ID", {gone}) && pager->PageNum() < pager->PageCount())
        pager->nextButton()->click();
    ASSERT_TRUE(rows->locate("ORG_ID", {gone}));
    // Ticks the row through the data set itself, and the post completes the edit before the save
    // reads the ticks.
    rows->edit();
    rows->setValue("selected", "1");
    rows->post();
    dialog.findChild<QPushButton*>("cxButton1")->click();
    EXPECT_EQ(OnlyBox(boxes), "info|保存失败！|提示");
}

} // namespace
