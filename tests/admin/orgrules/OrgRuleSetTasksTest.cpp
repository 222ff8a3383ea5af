// The organisation rule window in the operator's hands, on the demo platform, through input
// events.
#include "admin/common/server/RunParam.h"
#include "admin/common/views/DataGridView.h"
#include "admin/orgrules/FrmOrgRuleSet.h"
#include "tests/support/OperatorFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using namespace OperatorInput;

// A hospital of the window's list with a live node below a live superior and no review rule;
// condition narrows the superior P.
QString reviewable(const QString& condition = {})
{
    // The condition is pasted before ORDER BY, so it has to start with AND. Hospitals whose review
    // rule is already on are left out, so that the first click on the check box switches it on.
    // Ordering by id makes the pick repeatable.
    return QStringLiteral(
               "SELECT O.ORG_ID FROM BAS_ORG O, BAS_ORG_AFFILIATION A, BAS_ORG P"
               " WHERE O.ORG_TYPE = '4' AND O.ENABLE_FLAG = '1' AND O.LAST_OPERATE <> 'D'"
               " AND A.ORG_ID = O.ORG_ID AND A.ENABLE_FLAG <> 'D' AND P.ORG_ID = A.PARENT_ORGID"
               " AND P.LAST_OPERATE <> 'D' AND NOT EXISTS (SELECT 1 FROM UNI_ORG_RULE R"
               " WHERE R.ORG_ID = O.ORG_ID AND R.RULE_CODE = 'ORG_SJJGSH' AND R.RULE_VALUE = '1')")
           + condition + QStringLiteral(" ORDER BY O.ORG_ID LIMIT 1");
}

class OrgRuleTasks : public OperatorFixture {
protected:
    // Opens the window and searches the organisation's name with Enter: its rules load at once.
    TFrmOrgRuleSet* openOn(const QString& orgName)
    {
        // The member pointers are looked up anew in each window opened, so after a close they must
        // not be used until openOn has run again.
        auto* form = show(std::make_unique<TFrmOrgRuleSet>());
        review = child<QCheckBox>(form, "ORG_SJJGSH");
        superior = child<QLineEdit>(form, "ORG_SJJGSH_ID");
        validity = child<QCheckBox>(form, "ORG_DDYXQ");
        days = child<QSpinBox>(form, "ORG_DDYXQ_TS");
        withInvoice = child<QRadioButton>(form, "rbHPTXAdd");
        apartFromInvoice = child<QRadioButton>(form, "rbHPTXUnAdd");
        lookup = button(form, QStringLiteral("..."));
        save = button(form, QStringLiteral("保存设置"));
        auto* edInfo = child<QLineEdit>(form, "edInfo");
        typeText(edInfo, orgName);
        pressKey(edInfo, Qt::Key_Return);
        auto* grid = child<DataGridView>(form, "GridRuleView");
        // Selects the row by the name in column 2, since a search may list more than one
        // organisation.
        clickCell(grid, findCell(grid, 2, orgName));
        return form;
    }
    // The organisation's stored rules, "CODE=value" by code.
    QString storedRules(const QString& orgId) const
    {
        // In SQL a null joined to text gives null, and group_concat skips nulls, so a rule without
        // a value would vanish from the result; IFNULL shows it as "CODE=" instead. The inner
        // query sorts by code so that the whole string can be compared.
        return text(QStringLiteral("SELECT group_concat(RULE_CODE || '=' || IFNULL(RULE_VALUE,"
                                   " ''), ';') FROM (SELECT * FROM UNI_ORG_RULE WHERE ORG_ID ="
                                   " '%1' AND LAST_OPERATE <> 'D' ORDER BY RULE_CODE)")
                        .arg(orgId));
    }
    QString orgName(const QString& id) const
    {
        return text(QStringLiteral("SELECT ORG_NAME FROM BAS_ORG WHERE ORG_ID = '%1'").arg(id));
    }
    QString parentOf(const QString& id) const
    {
        // Deleted links are ignored. A node whose sole link is deleted gives an empty text here,
        // which is why the deleted superior test reads that parent with its own query.
        return text(QStringLiteral("SELECT PARENT_ORGID FROM BAS_ORG_AFFILIATION"
                                   " WHERE ORG_ID = '%1' AND ENABLE_FLAG <> 'D'")
                        .arg(id));
    }
    void saveAndExpect(const QString& box)
    {
        // Boxes shown by earlier steps are dropped first, so the check speaks for this save alone.
        boxes->clear();
        clickButton(save);
        EXPECT_EQ(OnlyBox(*boxes), box);
    }

    QCheckBox* review = nullptr;
    QLineEdit* superior = nullptr;
    QCheckBox* validity = nullptr;
    QSpinBox* days = nullptr;
    QRadioButton* withInvoice = nullptr;
    QRadioButton* apartFromInvoice = nullptr;
    QPushButton* lookup = nullptr;
    QPushButton* save = nullptr;
};

TEST_F(OrgRuleTasks, SettingEveryRuleOnAndOffThroughItsEditorsAndKeys)
{
    const QString org = text(reviewable());
    ASSERT_FALSE(org.isEmpty());
    const QString parent = parentOf(org);
    TFrmOrgRuleSet* form = openOn(orgName(org));
    EXPECT_EQ(child<QLabel>(form, "lbOrgName")->text(), orgName(org));

    clickButton(review);
    // The lookup fills in the live superior of the organisation; the editor shows its name, while
    // the stored rule further down holds its id.
    clickButton(lookup);
    EXPECT_EQ(superior->text(), orgName(parent));
    validity->setFocus();
    // Space switches the rule on from the keyboard, and the number of days appears with its
    // default of 6.
    pressKey(validity, Qt::Key_Space);
    EXPECT_TRUE(validity->isChecked());
    EXPECT_EQ(days->text(), QStringLiteral("6"));
    days->setFocus();
    // Selecting all first makes the typed 30 replace the default instead of joining it. The Up key
    // then steps to 31, the value expected in the store.
    pressKey(days, Qt::Key_A, Qt::ControlModifier);
    typeText(days, QStringLiteral("30"));
    pressKey(days, Qt::Key_Up);
    clickButton(withInvoice);
    saveAndExpect(QStringLiteral("info|设置成功！|提示"));
    EXPECT_EQ(child<QLabel>(form, "lbOrgRule")->text(), QStringLiteral("已设置"));
    // The rules come sorted by code, so this one string also proves that no other rule was stored
    // for the organisation.
    EXPECT_EQ(storedRules(org), QStringLiteral("ORG_DDYXQ=1;ORG_DDYXQ_TS=31;ORG_HPTX=1;"
                                               "ORG_SJJGSH=1;ORG_SJJGSH_ORGID=")
                                    + parent);
    form->close();

    // Opened again, the window shows what was stored; everything switched the other way.
    form = openOn(orgName(org));
    EXPECT_TRUE(review->isChecked());
    EXPECT_EQ(superior->text(), orgName(parent));
    EXPECT_TRUE(validity->isChecked());
    EXPECT_EQ(days->text(), QStringLiteral("31"));
    EXPECT_TRUE(withInvoice->isChecked());
    // Switching the review off must clear the superior and disable its lookup, just as switching
    // validity off empties the days.
    clickButton(review);
    EXPECT_TRUE(superior->text().isEmpty());
    EXPECT_FALSE(lookup->isEnabled());
    clickButton(validity);
    EXPECT_TRUE(days->text().isEmpty());
    clickButton(apartFromInvoice);
    saveAndExpect(QStringLiteral("info|设置成功！|提示"));
    // Rules switched off keep their rows, with 0 for the switches and an empty value for the
    // details, rather than being deleted.
    EXPECT_EQ(
        storedRules(org),
        QStringLiteral("ORG_DDYXQ=0;ORG_DDYXQ_TS=;ORG_HPTX=0;ORG_SJJGSH=0;ORG_SJJGSH_ORGID="));
}

TEST_F(OrgRuleTasks, TheSuperiorLookupNeverOffersADeletedSuperior)
{
    // Picks an organisation whose links to a superior are all marked deleted, while the
    // organisation itself is still live and enabled and so can be found in the window.
    const QString deletedNode = text(QStringLiteral(
        "SELECT A.ORG_ID FROM BAS_ORG_AFFILIATION A, BAS_ORG O WHERE A.ENABLE_FLAG = 'D'"
        " AND A.PARENT_ORGID IS NOT NULL AND O.ORG_ID = A.ORG_ID AND O.ENABLE_FLAG = '1'"
        " AND O.LAST_OPERATE <> 'D' AND NOT EXISTS (SELECT 1 FROM BAS_ORG_AFFILIATION L"
        " WHERE L.ORG_ID = A.ORG_ID AND L.ENABLE_FLAG <> 'D') ORDER BY A.ORG_ID LIMIT 1"));
    ASSERT_FALSE(deletedNode.isEmpty());
    // Below another superior than the deleted node's, and not the operator's own.
    const QString nodesParent =
        text(QStringLiteral("SELECT PARENT_ORGID FROM BAS_ORG_AFFILIATION WHERE ORG_ID = '%1'")
                 .arg(deletedNode));
    // The superior of this organisation is marked deleted next. Leaving out the first node's
    // superior keeps the two cases apart: one has a deleted link, the other a live link to a
    // deleted superior.
    const QString belowDeletedSuperior = text(reviewable(
        QStringLiteral(" AND P.ORG_ID NOT IN ('%1', '%2')").arg(nodesParent, RunParam.OrgId)));
    ASSERT_FALSE(belowDeletedSuperior.isEmpty());
    exec(QStringLiteral("UPDATE BAS_ORG SET LAST_OPERATE = 'D' WHERE ORG_ID = '%1'")
             .arg(parentOf(belowDeletedSuperior)));
    for (const QString& org : {deletedNode, belowDeletedSuperior}) {
        SCOPED_TRACE(org.toStdString());
        TFrmOrgRuleSet* form = openOn(orgName(org));
        // The click below toggles the box, so it would switch the review off if the rule were
        // already on.
        ASSERT_FALSE(review->isChecked());
        clickButton(review);
        boxes->clear();
        clickButton(lookup);
        EXPECT_EQ(OnlyBox(*boxes), QStringLiteral("info|不存在上级审核机构！|提示"));
        // A lookup that finds nobody takes the tick back and locks the superior's controls, so the
        // review cannot stay on without a superior.
        EXPECT_FALSE(review->isChecked());
        EXPECT_TRUE(superior->text().isEmpty());
        EXPECT_FALSE(superior->isEnabled());
        EXPECT_FALSE(lookup->isEnabled());
        saveAndExpect(QStringLiteral("info|设置成功！|提示"));
        // Just the end is compared, because the other rules of the organisation sort before these
        // two codes and may hold whatever the demo data gave them.
        EXPECT_TRUE(storedRules(org).endsWith(QStringLiteral("ORG_SJJGSH=0;ORG_SJJGSH_ORGID=")))
            << storedRules(org).toStdString();
        form->close();
    }
}

TEST_F(OrgRuleTasks, AnOrganisationWithoutAnIdIsRefusedWithAnInformationBox)
{
    // A damaged master row: listed, but there is no organisation to keep rules for.
    exec(QStringLiteral("INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE,"
                        " ENABLE_FLAG, LAST_OPERATE) VALUES (NULL, 'X0001', '无编号测试医院',"
                        " '无编号', '4', '1', '1')"));
    // The returned form is not needed: openOn has already set the member pointers used below.
    openOn(QStringLiteral("无编号测试医院"));
    clickButton(withInvoice);
    saveAndExpect(QStringLiteral("info|请指定一个机构|提示"));
    // Looks for both a null and an empty id, since a rule kept for nobody could have been written
    // either way.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM UNI_ORG_RULE WHERE ORG_ID IS NULL"
                                  " OR ORG_ID = ''")),
              QStringLiteral("0"));
}

} // namespace
