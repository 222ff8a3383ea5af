// Large seed: the groups' rules, and a change history with changed fields for every table the
// business methods log, keyed as those methods key it.
#include "server/db/LargeSeedParts.h"

#include "server/db/Connection.h"
#include "server/db/LargeSeedInserter.h"
#include "server/db/SeedRandom.h"

#include <optional>
#include <string>
#include <vector>

namespace travo::db::large {

namespace {

constexpr int kHistoriesPerTable = 10000;

// A logged table: how its log rows name a record, the columns an insert lists and the one an
// update changes.
struct LoggedTable {
    const char* table;
    const char* key1; // SQL expressions over the table's columns
    const char* key2; // "" when the log names the record by one key
    std::vector<const char*> listed;
};

const std::vector<LoggedTable> kLoggedTables = {
    {"UNI_UNION", "UNION_ID", "", {"UNION_NAME", "ENABLE_FLAG"}},
    {"UNI_ORG_TYPE", "ORG_TYPE_ID", "", {"ORG_TYPE_NAME", "BUYER_FLAG"}},
    {"UNI_ORG", "UNION_ID", "ORG_ID", {"ORG_TYPE_ID", "LAST_OPERATE"}},
    {"UNI_PRODUCT", "UNION_ID", "PRODUCT_ID", {"LAST_OPERATE"}},
    {"UNI_USER_UNION", "UNION_ID", "USER_ID", {"LAST_OPERATE"}},
    {"UNI_UNION_RULE", "UNION_ID", "RULE_CODE", {"RULE_VALUE", "RULE_NAME"}},
    {"UNI_ORG_RULE", "ORG_ID", "RULE_CODE", {"RULE_VALUE", "RULE_NAME"}},
    {"PRC_UNI_PRICE_TYPE", "PRICE_TYPE_ID", "", {"PRICE_NAME", "ENABLE_FLAG"}},
    {"PRC_UNI_PRICE_PRODUCT", "PRICE_ID", "", {"PRICE_01", "COST_PRICE"}},
    {"PRC_UNI_PRICE_ORG", "UNION_ID", "SALE_ORGID || ';' || BUY_ORGID", {"PRICE_TYPE_ID"}},
    {"TRA_ORDER", "ORD_ID", "", {"ORD_STATE", "ITEM_MONEY"}},
    {"TRA_ORDER_ITEM", "ORD_ITEM_ID", "", {"ITEM_STATE", "SEND_QTY"}},
    {"TRA_SEND", "SEND_ID", "", {"RECEIVE_FLAG", "RECEIVE_QTY"}},
    {"TRA_RETURN", "RETURN_ID", "", {"CONFIRM_FLAG", "RETURN_QTY"}},
    {"STK_ORG_SET", "OWNER_ORGID", "ORG_ID", {"SHOW_QTY", "LAST_OPERATE"}},
    {"TRA_BUY_CATALOG", "CATALOG_ID", "", {"CATALOG_NAME"}},
    {"TRA_USER_BUY_CATALOG", "CATALOG_ID", "USER_ID", {"RELATION_FLAG", "LAST_OPERATE"}},
    {"BAS_ORG_AFFILIATION", "ORG_ID", "AFFILIATION_ID", {"PARENT_ORGID", "TREE_CODE"}},
};

// What an update changed the value from: the other flag of a one-character flag ("D" was
// live before), else nothing (the field was filled in).
std::optional<std::string> earlierValue(const std::optional<std::string>& now)
{
    if (!now || now->size() != 1)
        return std::nullopt;
    if (*now == "D")
        return std::string("1");
    return std::string(*now == "0" ? "1" : "0");
}

SeedValue valueOf(const std::optional<std::string>& text)
{
    return text ? SeedValue(*text) : SeedValue();
}

} // namespace

// Every large group reviews its members' purchase lists, one in three through a review
// organisation of its own members.
void seedGroupRules(Connection& connection)
{
    std::vector<std::pair<std::string, std::string>> groups; // group, its first member
    Statement list(connection, "SELECT U.UNION_ID, MIN(O.ORG_ID) FROM UNI_UNION U"
                               " LEFT JOIN UNI_ORG O ON O.UNION_ID = U.UNION_ID"
                               " GROUP BY U.UNION_ID ORDER BY U.UNION_ID");
    while (list.step())
        groups.emplace_back(list.text(0), list.isNull(1) ? std::string() : list.text(1));
    BulkInserter rules(connection, "UNI_UNION_RULE",
                       {"UNION_ID", "RULE_CODE", "RULE_NAME", "RULE_VALUE", "VALUE_TYPE",
                        "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& [groupId, member] = groups[g];
        const std::string stamp = dateTime(static_cast<int>(g * 5 % 300), 36000);
        const bool reviewed = g % 3 == 0 && !member.empty();
        rules.insert({groupId, "UNI_JTCGDSH", "集团审核启用标志", reviewed ? "1" : "0", "B", "1",
                      "系统管理员", stamp, "1"});
        if (reviewed)
            rules.insert({groupId, "UNI_JTCGDSH_ORGID", "集团审核机构ID", member, "S", "1",
                          "系统管理员", stamp, "1"});
    }
}

// For up to 10,000 records of each logged table: its insert with the listed fields' values,
// and a later update of its first listed field. Log ids follow those already written.
void seedChangeLog(Connection& connection)
{
    SeedRandom random(kChangeLogIdBase);
    std::int64_t logId = 0;
    {
        Statement last(connection, "SELECT COALESCE(MAX(LOG_ID), 0) FROM SYS_UPDATE_LOG");
        last.step();
        logId = last.integer(0);
    }
    BulkInserter log(connection, "SYS_UPDATE_LOG",
                     {"LOG_ID", "TABLE_NAME", "KEY_ID1", "KEY_ID2", "USER_ID", "USER_NAME",
                      "OPTION_TYPE", "OPTION_DATE"});
    BulkInserter fields(connection, "SYS_UPDATE_LOG_FIELD",
                        {"LOG_ID", "FIELD_NO", "FIELD_NAME", "OLD_VALUE", "NEW_VALUE"});
    const std::string userId = id(0);
    const std::string userName = "压测营运中心";
    for (const LoggedTable& logged : kLoggedTables) {
        std::string columns;
        for (const char* column : logged.listed)
            columns += std::string(", ") + column;
        const std::string key2 = *logged.key2 ? logged.key2 : "NULL";
        Statement records(connection, "SELECT " + std::string(logged.key1) + ", " + key2 + columns
                                          + " FROM " + logged.table + " ORDER BY 1, 2" + " LIMIT "
                                          + std::to_string(kHistoriesPerTable));
        while (records.step()) {
            auto at = [&](int column) -> std::optional<std::string> {
                return records.isNull(column) ? std::nullopt : std::optional(records.text(column));
            };
            const int day = random.between(0, kLastSeedDay - 30);
            log.insert({++logId, logged.table, valueOf(at(0)), valueOf(at(1)), userId, userName,
                        "1", dateTime(day, random.between(28800, 64800))});
            for (std::size_t f = 0; f < logged.listed.size(); ++f)
                fields.insert({logId, static_cast<std::int64_t>(f + 1), logged.listed[f],
                               SeedValue(), valueOf(at(static_cast<int>(f) + 2))});
            log.insert({++logId, logged.table, valueOf(at(0)), valueOf(at(1)), userId, userName,
                        "2", dateTime(day + random.between(1, 30), random.between(28800, 64800))});
            fields.insert({logId, std::int64_t{1}, logged.listed.front(),
                           valueOf(earlierValue(at(2))), valueOf(at(2))});
        }
    }
    log.flush();
    // The server numbers later entries itself.
    connection.numberPastGivenIds("SYS_UPDATE_LOG", "LOG_ID");
}

} // namespace travo::db::large
