// The window's statements on the demo database: every one returns rows, and every state the
// window tells apart has a demo organisation to show it.
#include "admin/common/data/ClientDataSet.h"
#include "admin/common/server/SoapCtrl.h"
#include "admin/orgrules/FrmOrgRuleSet.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "tests/support/SoapCtrlSession.h"
#include "tests/support/TestServer.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One demo server and one signed-in session serve the whole suite, since both live in static
// members set up once. A test added here therefore sees whatever an earlier test changed on that
// server.
class OrgRuleDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The server has to exist first, because the session is opened on an address that the
        // server hands out.
        server = new travo::test::TestServer("demo");
        session = new SoapCtrlSession(server->signedInUrl(travo::test::TestServer::testOperator()));
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the session was built on the server's address, so it goes
        // while the server is still there.
        delete session;
        delete server;
    }
    static int rows(const QString& sql)
    {
        // The target is fresh on each call, so the count belongs to this statement alone.
        ClientDataSet target;
        SoapCtrl->SQLQuery(sql, 0, 0, &target, 1);
        return target.recordCount();
    }
    // The first organisation of the window's list that the condition on BAS_ORG A holds for,
    // read straight from the database file.
    static QString firstOrg(const QString& condition)
    {
        travo::db::Connection connection = travo::db::openReadOnly(server->dbFile());
        // The condition is pasted in as text, so it must be valid SQL and refer to the
        // organisation by the alias A. Ordering by rowid makes the choice repeatable for the same
        // data. If no organisation fits, step() yields no row and the result is an empty string.
        travo::db::Statement first(connection,
                                   ("SELECT A.ORG_ID FROM BAS_ORG A WHERE A.ENABLE_FLAG = '1'"
                                    " AND A.LAST_OPERATE <> 'D' AND "
                                    + condition + " ORDER BY A.rowid LIMIT 1")
                                       .toStdString());
        return first.step() ? QString::fromStdString(first.text(0)) : QString();
    }

    static travo::test::TestServer* server;
    static SoapCtrlSession* session;
};

travo::test::TestServer* OrgRuleDemoTest::server = nullptr;
SoapCtrlSession* OrgRuleDemoTest::session = nullptr;

// A null value asks for a stored row whose RULE_VALUE is NULL, which is not the same as having no
// row. It needs its own IS NULL branch because a comparison with = NULL is never true in SQL. With
// "ORG_HPTX" and "0" the test becomes R.RULE_VALUE = '0'.
QString ruleIs(const char* code, const char* value)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM UNI_ORG_RULE R WHERE R.ORG_ID = A.ORG_ID"
                          " AND R.RULE_CODE = '%1' AND %2)")
        .arg(QLatin1String(code),
             value ? QStringLiteral("R.RULE_VALUE = '%1'").arg(QLatin1String(value))
                   : QStringLiteral("R.RULE_VALUE IS NULL"));
}

// Looks only at whether a row exists, whatever its value, so a rule stored as NULL counts as
// present. Passing false puts NOT in front of EXISTS.
QString hasRule(const char* code, bool present)
{
    return QStringLiteral("%1 EXISTS (SELECT 1 FROM UNI_ORG_RULE R WHERE R.ORG_ID = A.ORG_ID"
                          " AND R.RULE_CODE = '%2')")
        .arg(present ? QString() : QStringLiteral("NOT"), QLatin1String(code));
}

TEST_F(OrgRuleDemoTest, EveryStatementReturnsRowsAndEveryStateHasAnOrganisation)
{
    EXPECT_GT(rows(TFrmOrgRuleSet::OrgSql({})), 100);
    EXPECT_GT(rows(TFrmOrgRuleSet::OrgSql(QStringLiteral("医院"))), 10);

    const QString reviewed = firstOrg(ruleIs("ORG_SJJGSH", "1"));
    ASSERT_FALSE(reviewed.isEmpty());
    EXPECT_EQ(rows(TFrmOrgRuleSet::RulesSql(reviewed)), 5);
    ClientDataSet superior;
    SoapCtrl->SQLQuery(TFrmOrgRuleSet::SuperiorSql(reviewed), 0, 0, &superior, 1);
    ASSERT_EQ(superior.recordCount(), 1);
    // The stored superior is the one the tree gives, and its name is found.
    ClientDataSet rules;
    SoapCtrl->SQLQuery(TFrmOrgRuleSet::RulesSql(reviewed), 0, 0, &rules, 1);
    // A successful locate makes the found row current, and the RULE_VALUE comparison below reads
    // from that row.
    ASSERT_TRUE(rules.locate(QStringLiteral("RULE_CODE"), {QStringLiteral("ORG_SJJGSH_ORGID")}));
    const QString parent = superior.asString(QStringLiteral("PARENT_ORGID"));
    EXPECT_EQ(rules.asString(QStringLiteral("RULE_VALUE")), parent);
    EXPECT_EQ(rows(TFrmOrgRuleSet::OrgNameSql(parent)), 1);

    const QString noParent = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM BAS_ORG_AFFILIATION F WHERE F.ORG_ID = A.ORG_ID)");
    const QString deletedNode =
        QStringLiteral("EXISTS (SELECT 1 FROM BAS_ORG_AFFILIATION F WHERE F.ORG_ID = A.ORG_ID"
                       " AND F.ENABLE_FLAG = 'D' AND F.PARENT_ORGID IS NOT NULL)");
    // In "validity with a count", NOT ruleIs(..., nullptr) alone would also accept an organisation
    // without the ORG_DDYXQ_TS row, so hasRule is joined to it to demand the row as well.
    const struct {
        const char* state;
        QString condition;
    } states[] = {
        {"no rules at all",
         hasRule("ORG_SJJGSH", false) + QStringLiteral(" AND ") + hasRule("ORG_HPTX", false)},
        {"review off", ruleIs("ORG_SJJGSH", "0")},
        {"validity with a count", ruleIs("ORG_DDYXQ", "1") + QStringLiteral(" AND ")
                                      + hasRule("ORG_DDYXQ_TS", true) + QStringLiteral(" AND NOT ")
                                      + ruleIs("ORG_DDYXQ_TS", nullptr)},
        {"validity without a count",
         ruleIs("ORG_DDYXQ", "1") + QStringLiteral(" AND ") + ruleIs("ORG_DDYXQ_TS", nullptr)},
        {"goods with invoice", ruleIs("ORG_HPTX", "1")},
        {"goods apart from invoice", ruleIs("ORG_HPTX", "0")},
        {"rules without the invoice rule",
         hasRule("ORG_SJJGSH", true) + QStringLiteral(" AND ") + hasRule("ORG_HPTX", false)},
        {"only the invoice rule",
         hasRule("ORG_SJJGSH", false) + QStringLiteral(" AND ") + hasRule("ORG_HPTX", true)},
        {"no node in the tree", noParent},
        {"a deleted node below a superior", deletedNode},
    };
    // The trace names the state in a failure, and EXPECT rather than ASSERT lets the remaining
    // states be checked too.
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        EXPECT_FALSE(firstOrg(s.condition).isEmpty());
    }
    // An organisation whose only node was deleted has no superior to look up.
    const QString orphan =
        firstOrg(deletedNode
                 + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM BAS_ORG_AFFILIATION G WHERE"
                                  " G.ORG_ID = A.ORG_ID AND G.ENABLE_FLAG <> 'D')"));
    // Without an organisation the zero count below would prove nothing, so the test stops here if
    // none is found.
    ASSERT_FALSE(orphan.isEmpty());
    EXPECT_EQ(rows(TFrmOrgRuleSet::SuperiorSql(orphan)), 0);
}

} // namespace
