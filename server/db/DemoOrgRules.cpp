// Demo organisation rules.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

namespace travo::db {

// Every third hospital has rules; the reviewed ones name the platform above them in the demo
// affiliation tree (six hospitals per platform). Some leave the invoice rule unset, one has
// validity switched on without a count; every fifth pharmacy only keeps goods with invoice.
void seedDemoOrgRules(DemoWorld& world)
{
    std::string stamp = world.dateTime(20, 40000);
    RowInserter rules(world.connection, "UNI_ORG_RULE",
                      {"ORG_ID", "RULE_CODE", "RULE_NAME", "RULE_VALUE", "VALUE_TYPE", "REMARK",
                       "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    const auto& hospitals = world.orgsByType["4"];
    const auto& pharmacies = world.orgsByType["5"];
    const auto& platforms = world.orgsByType["6"];
    auto rule = [&](const std::string& org, const char* code, const char* name,
                    const std::string& value, const char* type) {
        rules.insert({org, code, name, value, type, "", "1", "系统管理员", stamp, "1"});
    };
    for (std::size_t h = 0; h < hospitals.size(); h += 3) {
        const std::string& org = hospitals[h].id;
        bool review = h % 2 == 0;
        bool validity = h % 4 == 0;
        bool noCount = h == 24;
        rule(org, "ORG_SJJGSH", "是否启用上级机构审核！", review ? "1" : "0", "B");
        rule(org, "ORG_SJJGSH_ORGID", "上级审核机构ID",
             review ? platforms[(h / 6) % platforms.size()].id : "", "S");
        rule(org, "ORG_DDYXQ", "启用订单有效期", validity ? "1" : "0", "B");
        rule(org, "ORG_DDYXQ_TS", "订单有效期天数",
             validity && !noCount ? std::to_string(7 + h / 3 % 3 * 7) : "", "S");
        if (h % 9 != 3)
            rule(org, "ORG_HPTX", "货票同行", h % 5 == 0 ? "1" : "0", "B");
    }
    for (std::size_t p = 0; p < pharmacies.size(); p += 5)
        rule(pharmacies[p].id, "ORG_HPTX", "货票同行", "1", "B");
}

} // namespace travo::db
