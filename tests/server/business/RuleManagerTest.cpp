/*
 * Checks how rules of a group and rules of an organisation are stored, and how differently the two
 * treat a bad row. A group post is one unit that is kept or dropped as a whole, while an
 * organisation post is judged row by row. Both kinds are built by the same row helper and differ
 * in the column that names the owner.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.business.admin.RuleManager";

// The owner's column name is a parameter because it is what tells a group rule, UNION_ID, from an
// organisation rule, ORG_ID.
ParamRow ruleRow(const std::string& ownerColumn, const std::string& owner, const std::string& code,
                 const std::string& value, const std::string& type)
{
    return withAudit({{ownerColumn, owner},
                      {"RULE_CODE", code},
                      {"RULE_NAME", "规则"},
                      {"RULE_VALUE", value},
                      {"VALUE_TYPE", type},
                      {"ENABLE_FLAG", "1"},
                      {"REMARK", ""},
                      {"LAST_OPERATE", "1"}});
}

ParamRow unionRule(const std::string& code, const std::string& value, const std::string& type)
{
    return ruleRow("UNION_ID", "G1", code, value, type);
}

ParamRow orgRule(const std::string& code, const std::string& value, const std::string& type,
                 const std::string& org = "O1")
{
    return ruleRow("ORG_ID", org, code, value, type);
}

const std::string kUnionRules =
    listSql("RULE_CODE || '=' || RULE_VALUE", "UNI_UNION_RULE", "RULE_CODE");
// An empty value is stored as NULL and printed as '-'. Without COALESCE the rule would drop out of
// the joined list.
const std::string kOrgRules =
    listSql("RULE_CODE || '=' || COALESCE(RULE_VALUE, '-')", "UNI_ORG_RULE", "RULE_CODE");

// In the rollback case the valid row comes first, so the count of 0 shows that it was undone, and
// two rows get a single code 0. The organisation case answers 1, 0, 1, 0: "ja" is no value for
// type B, and O9 is not in the fixture. The upsert case starts from a stored 6 and must end with
// one row holding 7.
TEST(RuleManager, GroupRulesAreAllOrNothingAndOrgRulesAnswerPerRow)
{
    runCases(
        kClass,
        {
            {"group review switched on",
             "insertUpdateUnionRule",
             {unionRule("UNI_JTCGDSH", "1", "B"), unionRule("UNI_JTCGDSH_ORGID", "O2", "S")},
             {"1", "1"},
             kUnionRules,
             "UNI_JTCGDSH=1,UNI_JTCGDSH_ORGID=O2"},
            {"switching off updates the stored rule only",
             "insertUpdateUnionRule",
             {unionRule("UNI_JTCGDSH", "0", "B")},
             {"1"},
             kUnionRules,
             "UNI_JTCGDSH=0,UNI_JTCGDSH_ORGID=O2",
             "INSERT INTO UNI_UNION_RULE (UNION_ID, RULE_CODE, RULE_VALUE, VALUE_TYPE, "
             "LAST_OPERATE)"
             " VALUES ('G1', 'UNI_JTCGDSH', '1', 'B', '1'), ('G1', 'UNI_JTCGDSH_ORGID', 'O2', 'S',"
             " '1')"},
            {"a yes/no rule with another value rolls the group's rules back",
             "insertUpdateUnionRule",
             {unionRule("UNI_JTCGDSH_ORGID", "O2", "S"), unionRule("UNI_JTCGDSH", "2", "B")},
             {"0"},
             "SELECT COUNT(*) FROM UNI_UNION_RULE",
             "0"},
            {"org rules keep the rows before and after a refused one",
             "insertUpdateOrgRule",
             {orgRule("ORG_SJJGSH", "1", "B"), orgRule("ORG_DDYXQ", "ja", "B"),
              orgRule("ORG_SJJGSH_ID", "", "S"), orgRule("ORG_HPTX", "1", "B", "O9")},
             {"1", "0", "1", "0"},
             kOrgRules,
             "ORG_SJJGSH=1,ORG_SJJGSH_ID=-"},
            {"upsert by owner and code",
             "insertUpdateOrgRule",
             {orgRule("ORG_DDYXQ_TS", "7", "S")},
             {"1"},
             kOrgRules,
             "ORG_DDYXQ_TS=7",
             "INSERT INTO UNI_ORG_RULE (ORG_ID, RULE_CODE, RULE_VALUE, VALUE_TYPE, LAST_OPERATE)"
             " VALUES ('O1', 'ORG_DDYXQ_TS', '6', 'S', '1')"},
        });
}

} // namespace
} // namespace travo::test
