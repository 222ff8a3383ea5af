// com.business.admin.RuleManager: the purchasing rules of groups and of organisations.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/LiveRows.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.admin.RuleManager";

// The two rule tables differ only in their owner column.
struct RuleTable {
    // Both names are pasted into the SQL text, because identifiers cannot be bound. They must stay
    // fixed constants and never come from a post.
    const char* table;
    const char* ownerColumn;
};

constexpr RuleTable kUnionRules{"UNI_UNION_RULE", "UNION_ID"};
constexpr RuleTable kOrgRules{"UNI_ORG_RULE", "ORG_ID"};

// The checked content of one posted rule. A field without a value binds NULL, so saving clears the
// stored column instead of keeping its old value.
struct RuleFields {
    std::string code;
    std::optional<std::string> name;
    std::optional<std::string> value;
    std::string valueType;
    std::string enableFlag;
    std::optional<std::string> remark;
    std::string operate;
};

// "B" rules hold "1"/"0", "N" rules a number, "S" rules any text.
void checkValue(const RuleFields& rule)
{
    // An optional without a value differs from both strings, so a yes/no rule must have a value. A
    // numeric rule may go without one and is then stored as NULL.
    if (rule.valueType == "B") {
        if (rule.value != "0" && rule.value != "1")
            refuse("a yes/no rule holds 1 or 0");
    } else if (rule.valueType == "N") {
        if (rule.value && !parseDecimal(*rule.value))
            refuse("a numeric rule holds a number");
    } else if (rule.valueType != "S") {
        refuse("unknown VALUE_TYPE");
    }
}

RuleFields readRule(const ParamReader& row)
{
    RuleFields rule;
    rule.code = row.requiredText("RULE_CODE", 50);
    rule.name = row.optionalText("RULE_NAME", 100);
    rule.value = row.optionalText("RULE_VALUE", 200);
    rule.valueType = row.requiredText("VALUE_TYPE");
    rule.enableFlag = row.optionalFlag("ENABLE_FLAG", "1");
    rule.remark = row.optionalText("REMARK", 200);
    rule.operate = optionalOperate(row);
    // Comes after both RULE_VALUE and VALUE_TYPE are read, since it compares them. It does not
    // look at the operation, so even a "D" row for a "B" rule must carry 1 or 0.
    checkValue(rule);
    return rule;
}

// Upsert by owner and rule code; "D" soft-deletes a live rule.
ParamRow saveRule(db::Connection& connection, const RuleTable& table, const std::string& owner,
                  const ParamReader& row)
{
    RuleFields rule = readRule(row);
    const std::string from =
        std::string(table.table) + " WHERE " + table.ownerColumn + " = ?1 AND RULE_CODE = ?2";
    // Tells three cases apart: no row, a soft-deleted row and a live row. Both flags must be read
    // before the writes below change them.
    RowState state =
        rowState(connection, {table.table}, {{table.ownerColumn, owner}, {"RULE_CODE", rule.code}});
    bool live = state.live;
    if (rule.operate == "D" && !live)
        refuse("no such live rule");
    // Tests for existence, not liveness: a soft-deleted row still holds its owner and rule code
    // and is reused. Only the key is inserted here, and the UPDATE below fills in the other
    // columns for new and old rows alike.
    if (!state.exists) {
        execute(connection,
                std::string("INSERT INTO ") + table.table + " (" + table.ownerColumn
                    + ", RULE_CODE) VALUES (?1, ?2)",
                {owner, rule.code});
    }
    AuditUser user = row.audit();
    execute(connection,
            std::string("UPDATE ") + table.table
                + " SET RULE_NAME = ?3, RULE_VALUE = ?4, VALUE_TYPE = ?5, ENABLE_FLAG = ?6,"
                  " REMARK = ?7, LAST_OPERATE = ?8, LAST_USER = ?9, LAST_UPDATE = ?10 WHERE "
                + table.ownerColumn + " = ?1 AND RULE_CODE = ?2",
            {owner, rule.code, rule.name, rule.value, rule.valueType, rule.enableFlag, rule.remark,
             rule.operate, user.lastUser, db::currentDateTime()});
    // The log shows what happened to the live rule, not which SQL ran. Saving a soft-deleted rule
    // with an operation other than "D" runs just the UPDATE, yet is logged as Insert because live
    // was false.
    db::ChangeKind kind = rule.operate == "D" ? db::ChangeKind::SoftDelete
                          : live              ? db::ChangeKind::Update
                                              : db::ChangeKind::Insert;
    logChange(connection, user, table.table, owner, rule.code, kind);
    return okRow({{table.ownerColumn, owner}, {"RULE_CODE", rule.code}});
}

// Checks that the group is live before saveRule writes, then uses its id as the owner key in
// UNI_UNION_RULE.
ParamRow saveUnionRule(db::Connection& connection, const ParamReader& row)
{
    std::string unionId = row.requiredText("UNION_ID");
    if (!isLiveUnion(connection, unionId))
        refuse("the group does not exist");
    return saveRule(connection, kUnionRules, unionId, row);
}

ParamRow saveOrgRule(db::Connection& connection, const ParamReader& row)
{
    std::string orgId = row.requiredText("ORG_ID");
    if (!isLiveOrg(connection, orgId))
        refuse("the organisation does not exist");
    return saveRule(connection, kOrgRules, orgId, row);
}

} // namespace

void registerRuleManagerMethods(BusinessRegistry& registry)
{
    // A group's rules switch together (the review flag and its organisation): all or nothing.
    registry.add(kClass, "insertUpdateUnionRule", allOrNothing(saveUnionRule));
    // Organisation rules are independent, so one refused row does not undo the others. The echoed
    // names are the same keys saveRule returns on success, so the caller can match accepted and
    // refused rows alike.
    registry.add(kClass, "insertUpdateOrgRule", perRow(saveOrgRule, {"ORG_ID", "RULE_CODE"}));
}

} // namespace travo::business
