// Demo organisation rules.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

namespace travo::db {

void seedDemoOrgRules(DemoWorld& world)
{
    std::string stamp = world.dateTime(20, 40000);
    RowInserter rules(world.connection, "UNI_ORG_RULE",
                      {"ORG_ID", "RULE_CODE", "RULE_NAME", "RULE_VALUE", "VALUE_TYPE", "REMARK",
                       "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    const auto& hospitals = world.orgsByType["4"];
    const auto& platforms = world.orgsByType["6"];
    for (std::size_t h = 0; h < hospitals.size(); h += 3) {
        const std::string& org = hospitals[h].id;
        bool review = h % 2 == 0;
        auto rule = [&](const char* code, const char* name, const std::string& value,
                        const char* type) {
            rules.insert({org, code, name, value, type, "", "1", "系统管理员", stamp, "1"});
        };
        rule("ORG_SJJGSH", "是否启用上级机构审核！", review ? "1" : "0", "B");
        rule("ORG_SJJGSH_ORGID", "上级审核机构ID", review ? platforms[h % platforms.size()].id : "",
             "S");
        rule("ORG_DDYXQ", "启用订单有效期", h % 3 == 0 ? "1" : "0", "B");
        rule("ORG_DDYXQ_TS", "订单有效期天数", h % 3 == 0 ? "7" : "", "S");
        rule("ORG_HPTX", "货票同行", h % 4 == 0 ? "1" : "0", "B");
    }
}

} // namespace travo::db
