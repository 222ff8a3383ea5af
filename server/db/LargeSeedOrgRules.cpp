// Large seed: organisation rules.
#include "server/db/LargeSeedParts.h"

#include "server/db/Connection.h"
#include "server/db/LargeSeedInserter.h"
#include "server/db/SeedRandom.h"

#include <string>

namespace travo::db::large {

// Every organisation keeps its review, validity and count rules; most also the invoice rule.
// A reviewed one names a platform organisation (every sixth from index 5) as its superior.
void seedOrgRules(Connection& connection)
{
    SeedRandom random(kOrgRulesIdBase);
    BulkInserter rules(connection, "UNI_ORG_RULE",
                       {"ORG_ID", "RULE_CODE", "RULE_NAME", "RULE_VALUE", "VALUE_TYPE",
                        "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    constexpr int kPlatforms = kOrganisations / 6;
    for (int i = 0; i < kOrganisations; ++i) {
        std::string org = id(i);
        std::string stamp = dateTime(random.between(0, 364), random.between(0, 86399));
        auto rule = [&](const char* code, const char* name, const std::string& value,
                        const char* type) {
            rules.insert({org, code, name, value, type, "1", "系统管理员", stamp, "1"});
        };
        bool review = random.chance(30);
        bool validity = random.chance(50);
        rule("ORG_SJJGSH", "是否启用上级机构审核！", review ? "1" : "0", "B");
        rule("ORG_SJJGSH_ORGID", "上级审核机构ID",
             review ? id(random.between(0, kPlatforms - 1) * 6 + 5) : "", "S");
        rule("ORG_DDYXQ", "启用订单有效期", validity ? "1" : "0", "B");
        rule("ORG_DDYXQ_TS", "订单有效期天数",
             validity ? std::to_string(random.between(3, 30)) : "", "S");
        if (random.chance(80))
            rule("ORG_HPTX", "货票同行", random.chance(60) ? "1" : "0", "B");
    }
}

} // namespace travo::db::large
