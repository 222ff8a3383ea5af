/*
 * Drives the organisation rule window the way an operator does and compares what it shows, what it
 * stores and which messages it raises. The fixture text fills the database, open() builds the
 * window and finds its widgets, query() loads the list and clickOrg() makes one organisation
 * current. Saves run through the window's own action, after which stored() reads the rules back
 * from the database. Message boxes collect in the shared recorder, so a test clears it before the
 * next step whose single box it wants to check. Where exact result codes matter, scriptSave() puts
 * a scripted server in place of the database-backed one.
 */
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/views/DataGridView.h"
#include "admin/orgrules/FrmOrgRuleSet.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

using json = nlohmann::json;

// H1 has every rule (review by P1, 7 days, goods with invoice); H2 none, below P1 in the
// affiliation tree; H3 none and no node; H4's node below P2 was deleted and it is a top node
// now; H5 has validity without a count and goods apart from the invoice. X1 is disabled and
// X2 deleted: the list leaves them out. The list has no order, so it keeps insertion order.
const char* const kFixture = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_NAME_PY, ORG_TYPE, ENABLE_FLAG,
                     LAST_OPERATE) VALUES
  ('H1', 'YY001', '北京协和医院', '协和', 'BJXHYY', '4', '1', '1'),
  ('H2', 'YY002', '上海瑞金医院', '瑞金', 'SHRJYY', '4', '1', '1'),
  ('H3', 'YY003', '广州中山医院', '中山', 'GZZSYY', '4', '1', '1'),
  ('H4', 'YY004', '武汉同济医院', '同济', 'WHTJYY', '4', '1', '1'),
  ('H5', 'YY005', '天津医科大学总医院', '天医总院', 'TJYKDX', '4', '1', '1'),
  ('P1', 'PT001', '华东医药采购平台', '华东平台', 'HDYYCG', '6', '1', '1'),
  ('P2', 'PT002', '华中医药采购平台', '华中平台', 'HZYYCG', '6', '1', '1'),
  ('X1', 'YY091', '停用的社区医院', '停用', 'TYDSQ', '4', '0', '1'),
  ('X2', 'YY092', '已删除的卫生院', '删除', 'YSCDW', '4', '1', 'D');
INSERT INTO BAS_ORG_AFFILIATION (AFFILIATION_ID, ORG_ID, PARENT_ORGID, TREE_CODE, TREE_LEVEL,
                                 ENABLE_FLAG) VALUES
  ('A1', 'P1', NULL, '0001', '1', '1'),
  ('A2', 'P2', NULL, '0002', '1', '1'),
  ('A3', 'H1', 'P1', '000101', '2', '1'),
  ('A4', 'H2', 'P1', '000102', '2', '1'),
  ('A5', 'H4', 'P2', '000201', '2', 'D'),
  ('A6', 'H4', NULL, '0003', '1', '1');
INSERT INTO UNI_ORG_RULE (ORG_ID, RULE_CODE, RULE_NAME, RULE_VALUE, VALUE_TYPE, ENABLE_FLAG,
                          LAST_OPERATE) VALUES
  ('H1', 'ORG_SJJGSH', '是否启用上级机构审核！', '1', 'B', '1', '1'),
  ('H1', 'ORG_SJJGSH_ORGID', '上级审核机构ID', 'P1', 'S', '1', '1'),
  ('H1', 'ORG_DDYXQ', '启用订单有效期', '1', 'B', '1', '1'),
  ('H1', 'ORG_DDYXQ_TS', '订单有效期天数', '7', 'S', '1', '1'),
  ('H1', 'ORG_HPTX', '货票同行', '1', 'B', '1', '1'),
  ('H5', 'ORG_DDYXQ', '启用订单有效期', '1', 'B', '1', '1'),
  ('H5', 'ORG_DDYXQ_TS', '订单有效期天数', NULL, 'S', '1', '1'),
  ('H5', 'ORG_HPTX', '货票同行', '0', 'B', '1', '1');
)SQL";

// Flattens a rule to code=value/name/type, so H1's day count reads "ORG_DDYXQ_TS=7/订单有效期天数/S".
// COALESCE turns a NULL value into "-"; without it the whole concatenation would be NULL. The
// ordering by code lets tests compare complete lists.
const QString kStoredRules = QStringLiteral(
    "SELECT RULE_CODE || '=' || COALESCE(RULE_VALUE, '-') || '/' || RULE_NAME || '/' ||"
    " VALUE_TYPE FROM UNI_ORG_RULE WHERE ORG_ID = '%1' ORDER BY RULE_CODE");

// The widget pointers are null until open() has run, and they dangle after window.reset() until
// open() runs again. Helpers that touch widgets depend on that order.
class OrgRuleSetTest : public WindowFixture {
protected:
    OrgRuleSetTest() : WindowFixture(kFixture) { }

    void TearDown() override
    {
        // The window is destroyed before the base class takes down the surroundings it was working
        // with.
        window.reset();
        WindowFixture::TearDown();
    }

    // Assigning to the pointer builds the new window before the old one is destroyed, so tests
    // that reopen call window.reset() first to avoid having two alive at once.
    void open()
    {
        window = std::make_unique<TFrmOrgRuleSet>();
        // The unique_ptr owns the window. If Qt also deleted it on close, it would be freed twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        w = window.get();
        orgs = child<ClientDataSet>(w, "cdsOrgRule");
        grid = child<DataGridView>(w, "GridRuleView");
        panel = child<QWidget>(w, "PanelClient");
        edInfo = child<QLineEdit>(w, "edInfo");
        lbOrgName = child<QLabel>(w, "lbOrgName");
        lbOrgRule = child<QLabel>(w, "lbOrgRule");
        review = child<QCheckBox>(w, "ORG_SJJGSH");
        superior = child<QLineEdit>(w, "ORG_SJJGSH_ID");
        validity = child<QCheckBox>(w, "ORG_DDYXQ");
        days = child<QSpinBox>(w, "ORG_DDYXQ_TS");
        withInvoice = child<QRadioButton>(w, "rbHPTXAdd");
        apartFromInvoice = child<QRadioButton>(w, "rbHPTXUnAdd");
    }
    void query(const QString& text = {})
    {
        edInfo->setText(text);
        action(w, "ActQuery")->trigger();
    }
    // Clicks the organisation's row in the grid, as the operator does.
    void clickOrg(const QString& orgId)
    {
        // Stays -1 when the id is not listed, for example for the disabled X1, and the assertion
        // after the loop reports it.
        int row = -1;
        const int field = orgs->fieldIndex(QStringLiteral("ORG_ID"));
        for (int r = 0; r < orgs->recordCount(); ++r)
            if (orgs->valueAt(r, field).toString() == orgId)
                row = r;
        ASSERT_GE(row, 0) << orgId.toStdString();
        // visualRect() answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the grid itself.
        const QModelIndex cell = grid->model()->index(row, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        // Confirms that the click really made this organisation current. A failed ASSERT leaves
        // only this helper, so the calling test still goes on.
        ASSERT_EQ(w->OrgId, orgId);
    }
    // The query already loads the first organisation, H1, and the click then moves to the wanted
    // one. For H1 the click lands on the row that is already current.
    void openOn(const QString& orgId)
    {
        open();
        query();
        clickOrg(orgId);
    }
    void save() { action(w, "ActSave")->trigger(); }
    void lookUp() { action(w, "ActGetOrg")->trigger(); }
    QStringList stored(const QString& orgId) const { return storedRows(kStoredRules.arg(orgId)); }
    // Both radio buttons can be unchecked, which is how an organisation without an ORG_HPTX rule
    // appears; that third state is "none".
    QString invoiceChoice() const
    {
        return withInvoice->isChecked()        ? QStringLiteral("with")
               : apartFromInvoice->isChecked() ? QStringLiteral("apart")
                                               : QStringLiteral("none");
    }
    // Points the library at a scripted server whose next save answers these codes.
    std::unique_ptr<ScriptedServer> scriptSave(const QStringList& codes)
    {
        auto scripted = std::make_unique<ScriptedServer>();
        // Builds one result row per code, so {"1", "-1"} becomes
        // [[["RESULT_CODE","1"]],[["RESULT_CODE","-1"]]]. The explicit json::array calls matter: a
        // plain braced pair starting with a string would be turned into a JSON object.
        json results = json::array();
        for (const QString& code : codes)
            results.push_back(json::array({json::array({"RESULT_CODE", code.toStdString()})}));
        scripted->enqueueJson("VelmoraServlet", {{"results", results}});
        useServer(scripted->address());
        // The caller has to hold on to the returned server until the save is over and its request
        // has been inspected.
        return scripted;
    }

    std::unique_ptr<TFrmOrgRuleSet> window;
    TFrmOrgRuleSet* w = nullptr;
    ClientDataSet* orgs = nullptr;
    DataGridView* grid = nullptr;
    QWidget* panel = nullptr;
    QLineEdit* edInfo = nullptr;
    QLabel* lbOrgName = nullptr;
    QLabel* lbOrgRule = nullptr;
    QCheckBox* review = nullptr;
    QLineEdit* superior = nullptr;
    QCheckBox* validity = nullptr;
    QSpinBox* days = nullptr;
    QRadioButton* withInvoice = nullptr;
    QRadioButton* apartFromInvoice = nullptr;
};

TEST_F(OrgRuleSetTest, ListsNothingUntilQueriedThenLoadsTheFirstOrganisation)
{
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("机构规则设置"));
    // Accepts either a data set that was never opened or one that is open but empty.
    EXPECT_FALSE(orgs->active() && orgs->recordCount() > 0);
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_FALSE(action(w, "ActSave")->isEnabled());
    EXPECT_EQ(lbOrgName->text(), QStringLiteral("无"));

    query();
    // Nine organisations are inserted, and X1 and X2 drop out.
    EXPECT_EQ(orgs->recordCount(), 7); // neither the disabled nor the deleted one
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(w->OrgId, QStringLiteral("H1"));
    EXPECT_EQ(lbOrgName->text(), QStringLiteral("北京协和医院"));
    EXPECT_EQ(lbOrgRule->text(), QStringLiteral("已设置"));
    EXPECT_TRUE(review->isChecked());
    EXPECT_TRUE(superior->isEnabled());
    EXPECT_EQ(superior->text(), QStringLiteral("华东医药采购平台"));
    EXPECT_EQ(w->SuperiorOrgId, QStringLiteral("P1"));
    EXPECT_TRUE(action(w, "ActGetOrg")->isEnabled());
    EXPECT_TRUE(validity->isChecked());
    // The text is compared, not the number, because the field can be shown blank and a numeric
    // value could not express that.
    EXPECT_EQ(days->text(), QStringLiteral("7"));
    EXPECT_EQ(invoiceChoice(), QStringLiteral("with"));

    // A search that matches nothing leaves no organisation to act on.
    query(QStringLiteral("没有这家机构"));
    EXPECT_EQ(orgs->recordCount(), 0);
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_FALSE(action(w, "ActSave")->isEnabled());
    EXPECT_TRUE(w->OrgId.isEmpty());
    EXPECT_EQ(lbOrgName->text(), QStringLiteral("无"));
    // H1 had the review ticked a moment ago, so this shows that an empty result also clears the
    // rule widgets.
    EXPECT_FALSE(review->isChecked());

    // The search covers code, name, abbreviation and spelling.
    for (const char* text : {"YY002", "瑞金医院", "瑞金", "SHRJ"}) {
        SCOPED_TRACE(text);
        // Part of a field is enough for a hit: SHRJ is the start of SHRJYY, and 瑞金医院 is the tail
        // of the full name.
        query(QString::fromUtf8(text));
        ASSERT_EQ(orgs->recordCount(), 1);
        EXPECT_EQ(w->OrgId, QStringLiteral("H2"));
    }
}

TEST_F(OrgRuleSetTest, ClickedOrganisationShowsItsStoredRules)
{
    struct Case {
        const char* org;
        const char* status;
        bool review;
        const char* superior;
        bool validity;
        const char* days;
        const char* invoice;
    };
    // The order matters. H3 comes straight after H1, which has every rule, so a value left over
    // from the previous organisation would show up in H3's blank expectations.
    const Case cases[] = {
        {"H2", "未设置", false, "", false, "", "none"},
        // Validity on without a count gets the usual six days.
        {"H5", "已设置", false, "", true, "6", "apart"},
        {"H1", "已设置", true, "华东医药采购平台", true, "7", "with"},
        {"H3", "未设置", false, "", false, "", "none"},
    };
    open();
    query();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.org);
        clickOrg(QString::fromLatin1(c.org));
        EXPECT_EQ(lbOrgRule->text(), QString::fromUtf8(c.status));
        EXPECT_EQ(review->isChecked(), c.review);
        // The superior field and its lookup action follow the review box, and the day count below
        // follows the validity box in the same way.
        EXPECT_EQ(superior->isEnabled(), c.review);
        EXPECT_EQ(action(w, "ActGetOrg")->isEnabled(), c.review);
        EXPECT_EQ(superior->text(), QString::fromUtf8(c.superior));
        EXPECT_EQ(validity->isChecked(), c.validity);
        EXPECT_EQ(days->isEnabled(), c.validity);
        EXPECT_EQ(days->text(), QString::fromLatin1(c.days));
        EXPECT_EQ(invoiceChoice(), QString::fromLatin1(c.invoice));
    }
}

TEST_F(OrgRuleSetTest, SavingAnOrganisationWithoutRulesPostsNoInvoiceRule)
{
    openOn(QStringLiteral("H2"));
    EXPECT_EQ(lbOrgRule->text(), QStringLiteral("未设置"));
    // Saved without touching a widget, so the rows below are what the blank state itself produces.
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|设置成功！|提示"));
    EXPECT_EQ(lbOrgRule->text(), QStringLiteral("已设置"));
    // Four rows, not five: with neither radio button chosen there is no ORG_HPTX row. The day
    // count and the superior are still written, but as NULL, seen here as "-".
    EXPECT_EQ(stored(QStringLiteral("H2")),
              QStringList({QStringLiteral("ORG_DDYXQ=0/启用订单有效期/B"),
                           QStringLiteral("ORG_DDYXQ_TS=-/订单有效期天数/S"),
                           QStringLiteral("ORG_SJJGSH=0/是否启用上级机构审核！/B"),
                           QStringLiteral("ORG_SJJGSH_ORGID=-/上级审核机构ID/S")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LAST_USER FROM UNI_ORG_RULE WHERE ORG_ID = 'H2'"
                                    " AND RULE_CODE = 'ORG_SJJGSH'")),
              QStringLiteral("张三"));

    // Choosing an invoice rule afterwards adds it.
    boxes->clear();
    apartFromInvoice->click();
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|设置成功！|提示"));
    // Only the added row is looked for, since the four rows of the first save remain beside it.
    EXPECT_TRUE(stored(QStringLiteral("H2")).contains(QStringLiteral("ORG_HPTX=0/货票同行/B")));
}

TEST_F(OrgRuleSetTest, SuperiorFromTheTreeIsSavedAndReadBackUnderOneCode)
{
    openOn(QStringLiteral("H2"));
    EXPECT_FALSE(action(w, "ActGetOrg")->isEnabled());
    review->click();
    EXPECT_TRUE(superior->isEnabled());
    EXPECT_TRUE(action(w, "ActGetOrg")->isEnabled());
    lookUp();
    // An empty string from OnlyBox means that no box appeared, so a successful lookup is silent.
    EXPECT_EQ(OnlyBox(*boxes), QString());
    EXPECT_EQ(superior->text(), QStringLiteral("华东医药采购平台"));
    // H2's node A4 lies below P1. The field shows the name while the window keeps the id, and the
    // id is what gets stored.
    EXPECT_EQ(w->SuperiorOrgId, QStringLiteral("P1"));
    validity->click();
    // Ticking validity has just filled in 6, and this replaces it before the save.
    days->setValue(15);
    withInvoice->click();
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|设置成功！|提示"));
    EXPECT_EQ(stored(QStringLiteral("H2")),
              QStringList({QStringLiteral("ORG_DDYXQ=1/启用订单有效期/B"),
                           QStringLiteral("ORG_DDYXQ_TS=15/订单有效期天数/S"),
                           QStringLiteral("ORG_HPTX=1/货票同行/B"),
                           QStringLiteral("ORG_SJJGSH=1/是否启用上级机构审核！/B"),
                           QStringLiteral("ORG_SJJGSH_ORGID=P1/上级审核机构ID/S")}));

    // A new window reads back what was saved.
    window.reset();
    // The second window starts with nothing in memory, so the values below can only come from the
    // stored rows.
    openOn(QStringLiteral("H2"));
    EXPECT_EQ(lbOrgRule->text(), QStringLiteral("已设置"));
    EXPECT_TRUE(review->isChecked());
    EXPECT_EQ(superior->text(), QStringLiteral("华东医药采购平台"));
    EXPECT_EQ(w->SuperiorOrgId, QStringLiteral("P1"));
    EXPECT_TRUE(validity->isChecked());
    EXPECT_EQ(days->text(), QStringLiteral("15"));
    EXPECT_EQ(invoiceChoice(), QStringLiteral("with"));
}

TEST_F(OrgRuleSetTest, ValidityBoxFillsSixDaysAndUncheckingEmptiesThem)
{
    openOn(QStringLiteral("H2"));
    EXPECT_FALSE(days->isEnabled());
    EXPECT_EQ(days->text(), QString());
    validity->click();
    EXPECT_TRUE(days->isEnabled());
    EXPECT_EQ(days->text(), QStringLiteral("6"));
    validity->click();
    EXPECT_FALSE(days->isEnabled());
    EXPECT_EQ(days->text(), QString());

    // A stored count is cleared the same way and saved empty.
    clickOrg(QStringLiteral("H1"));
    EXPECT_EQ(days->text(), QStringLiteral("7"));
    validity->click();
    EXPECT_EQ(days->text(), QString());
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|设置成功！|提示"));
    // The row is kept with a NULL value, not removed, so the 7 is gone but the rule code is still
    // there.
    EXPECT_TRUE(
        stored(QStringLiteral("H1")).contains(QStringLiteral("ORG_DDYXQ_TS=-/订单有效期天数/S")));
}

TEST_F(OrgRuleSetTest, UncheckingReviewEmptiesTheSuperiorAndDisablesTheLookup)
{
    openOn(QStringLiteral("H1"));
    ASSERT_EQ(w->SuperiorOrgId, QStringLiteral("P1"));
    review->click();
    EXPECT_EQ(superior->text(), QString());
    EXPECT_TRUE(w->SuperiorOrgId.isEmpty());
    EXPECT_FALSE(superior->isEnabled());
    EXPECT_FALSE(action(w, "ActGetOrg")->isEnabled());
    // The button is checked apart from the action, to show that it follows the action's enabled
    // state.
    EXPECT_FALSE(child<QPushButton>(w, "BtnActGetOrg")->isEnabled());
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|设置成功！|提示"));
    const QStringList rules = stored(QStringLiteral("H1"));
    // Switching the review off keeps both rows: the switch becomes 0 and the superior becomes
    // NULL.
    EXPECT_TRUE(rules.contains(QStringLiteral("ORG_SJJGSH=0/是否启用上级机构审核！/B")));
    EXPECT_TRUE(rules.contains(QStringLiteral("ORG_SJJGSH_ORGID=-/上级审核机构ID/S")));
}

TEST_F(OrgRuleSetTest, HandEditAfterLookupStopsTheSaveUntilLookedUpAgain)
{
    openOn(QStringLiteral("H2"));
    review->click();
    lookUp();
    ASSERT_EQ(w->SuperiorOrgId, QStringLiteral("P1"));
    superior->setFocus();
    // Real key strokes are needed here, because QLineEdit emits textEdited for typing but not for
    // setText().
    QTest::keyClicks(superior, QStringLiteral("x"));
    // The text no longer matches the organisation that was looked up, so the id is dropped. The
    // save tests for that id, which is why it refuses although the field is not blank.
    EXPECT_TRUE(w->SuperiorOrgId.isEmpty());
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|上级审核机构不能为空！|提示"));
    // The refusal comes before anything is posted, so the organisation still has no rules at all.
    EXPECT_TRUE(stored(QStringLiteral("H2")).isEmpty());
    EXPECT_EQ(lbOrgRule->text(), QStringLiteral("未设置"));
    EXPECT_TRUE(action(w, "ActSave")->isEnabled());

    boxes->clear();
    lookUp();
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|设置成功！|提示"));
    EXPECT_TRUE(stored(QStringLiteral("H2"))
                    .contains(QStringLiteral("ORG_SJJGSH_ORGID=P1/上级审核机构ID/S")));
}

TEST_F(OrgRuleSetTest, OrganisationWithoutALiveParentCannotEnableTheReview)
{
    // H3 has no node; H4's node below P2 was deleted and it became a top node.
    for (const char* org : {"H3", "H4"}) {
        SCOPED_TRACE(org);
        openOn(QString::fromLatin1(org));
        boxes->clear();
        review->click();
        // The lookup ignores H4's deleted node A5, and its remaining node A6 has no parent, so H4
        // ends like H3. After the message the window unticks the review by itself and returns to
        // the state before the click.
        lookUp();
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|不存在上级审核机构！|提示"));
        EXPECT_FALSE(review->isChecked());
        EXPECT_FALSE(superior->isEnabled());
        EXPECT_FALSE(action(w, "ActGetOrg")->isEnabled());
        EXPECT_TRUE(w->SuperiorOrgId.isEmpty());
        // Closes this pass's window before openOn() builds the next one.
        window.reset();
    }
}

TEST_F(OrgRuleSetTest, DayCountsBelowOneStopTheSaveAndPostNothing)
{
    struct Case {
        int days;
        bool saved;
    };
    // The limit lies between 0 and 1: zero is refused just like -3, and 1 is the smallest count
    // that is stored.
    const Case cases[] = {{0, false}, {-3, false}, {1, true}, {365, true}};
    openOn(QStringLiteral("H3"));
    validity->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        // Clears what an earlier pass stored. Otherwise a refused count could not be told from one
        // that was written.
        exec(QStringLiteral("DELETE FROM UNI_ORG_RULE WHERE ORG_ID = 'H3'"));
        boxes->clear();
        days->setValue(c.days);
        save();
        if (c.saved) {
            EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|设置成功！|提示"));
            EXPECT_TRUE(
                stored(QStringLiteral("H3"))
                    .contains(QStringLiteral("ORG_DDYXQ_TS=%1/订单有效期天数/S").arg(c.days)));
        } else {
            EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|订单有效期天数不能小于零！|提示"));
            EXPECT_TRUE(stored(QStringLiteral("H3")).isEmpty());
        }
        EXPECT_TRUE(action(w, "ActSave")->isEnabled());
    }
    // Without validity the count is not checked: it is cleared.
    boxes->clear();
    // Validity is still on with 365 days from the last pass, so this click switches it off.
    validity->click();
    save();
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|设置成功！|提示"));
}

TEST_F(OrgRuleSetTest, OrganisationDeletedMeanwhileIsRefused)
{
    openOn(QStringLiteral("H2"));
    // Changed behind the window's back: the list on screen still offers H2, and only the save
    // finds out.
    exec(QStringLiteral("UPDATE BAS_ORG SET LAST_OPERATE = 'D' WHERE ORG_ID = 'H2'"));
    save();
    // The first refused row stops the walk: one box.
    EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("error|设置失败！|错误"));
    EXPECT_EQ(lbOrgRule->text(), QStringLiteral("未设置"));
    EXPECT_TRUE(stored(QStringLiteral("H2")).isEmpty());
}

TEST_F(OrgRuleSetTest, ResultCodesOfEachRowAreShownUntilTheFirstRefusal)
{
    struct Case {
        QStringList codes;
        QString box;
        const char* status;
    };
    // Each code answers the posted row at the same position. In the first case the -1 in second
    // place decides the message and the 0 after it is not reported; in the second case the 0 comes
    // first and hides the -1.
    const Case cases[] = {
        {{"1", "-1", "0", "1"}, QStringLiteral("error|该机构已存在交易规则！|错误"), "未设置"},
        {{"1", "1", "0", "-1"}, QStringLiteral("error|设置失败！|错误"), "未设置"},
        {{"1", "1", "1", "1"}, QStringLiteral("info|设置成功！|提示"), "已设置"},
        // Codes without a meaning change nothing; one success is enough.
        {{"7", "7", "1", "7"}, QStringLiteral("info|设置成功！|提示"), "已设置"},
        {{"7", "7", "7", "7"}, QString(), "未设置"},
    };
    openOn(QStringLiteral("H3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes.join(',').toStdString());
        // Set by hand because the window stays open across the cases. After a success the label
        // would read 已设置 and the next case could not show whether it changed.
        lbOrgRule->setText(QStringLiteral("未设置"));
        boxes->clear();
        const auto scripted = scriptSave(c.codes);
        save();
        EXPECT_EQ(OnlyBox(*boxes), c.box);
        EXPECT_EQ(lbOrgRule->text(), QString::fromUtf8(c.status));
        // All rule rows travel in one request; the walk over the codes happens on the answer.
        ASSERT_EQ(scripted->requestCount(), 1);
        const json sent = scripted->lastRequest().json();
        EXPECT_EQ(sent["className"], "com.business.admin.RuleManager");
        EXPECT_EQ(sent["methodName"], "insertUpdateOrgRule");
        // H3 has no invoice choice, hence four rows and four codes per case.
        ASSERT_EQ(sent["params"].size(), 4u);
        QStringList names;
        // A row is a list of [name, value] pairs, so the order of the columns is part of what is
        // checked.
        for (const json& pair : sent["params"][0])
            names << QString::fromStdString(pair[0].get<std::string>());
        EXPECT_EQ(names.join(','),
                  QStringLiteral("ORG_ID,RULE_NAME,RULE_CODE,RULE_VALUE,VALUE_TYPE,REMARK,"
                                 "ENABLE_FLAG,LAST_OPERATE,LAST_USER"));
    }
}

TEST_F(OrgRuleSetTest, ServerDownDuringSaveReportsAndKeepsTheWindowUsable)
{
    openOn(QStringLiteral("H2"));
    // Switched only after the organisation is loaded, since opening and querying need a working
    // server. Nothing is expected to listen at this address, so the save fails on connecting.
    useServer(QStringLiteral("http://127.0.0.1:1"));
    save();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().kind, MessageKind::Error);
    // The wording is left open here; the test asks only for an error box that says something.
    EXPECT_FALSE(boxes->last().text.isEmpty());
    EXPECT_EQ(lbOrgRule->text(), QStringLiteral("未设置"));
    EXPECT_TRUE(action(w, "ActSave")->isEnabled());
    EXPECT_TRUE(action(w, "ActModify")->isEnabled());
}

} // namespace
