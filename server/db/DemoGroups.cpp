// Demo groups: the group tree, member types, members, products, users and group rules.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

#include <set>

namespace travo::db {

namespace {

// Turns two fixed tables, kGroups and kMemberTypes, into the demo groups and what hangs on them.
// For each plan seedDemoGroups writes the group, its member types, members and products, and
// gathers the active ones in a DemoGroup that goes into world.groups for later steps. User
// assignments follow in a second pass, once these groups are known. Organisations, products and
// users must already be in the world, with at least one organisation of type 6, as it serves as
// divisor and master.
struct GroupPlan {
    // Unique, and listed after its parent's code, because the parent's id is looked up among the
    // groups already written.
    const char* code;
    const char* name;
    const char* type; // "1" 卫生局, "2" 采购小组, "3" 采购联合体
    const char* region; // the region the group works in
};

// Four top-level groups, children and grandchildren: codes of 4 + 2 per level.
const std::vector<GroupPlan> kGroups = {
    {"0001", "华东医药集中采购联盟", "3", "310000"},
    {"000101", "上海区域采购小组", "2", "310000"},
    {"000102", "江苏区域采购小组", "2", "320000"},
    {"00010201", "南京市直医院采购组", "2", "320100"},
    {"00010202", "苏州基层医疗采购组", "2", "320500"},
    {"000103", "浙江区域采购小组", "2", "330000"},
    {"0002", "华北药品采购联合体", "3", "110000"},
    {"000201", "北京市卫生局集中采购", "1", "110000"},
    {"000202", "天津医院联合采购组", "2", "120000"},
    {"0003", "西南医疗机构采购集团", "3", "510000"},
    {"000301", "成都地区采购小组", "2", "510100"},
    {"000302", "重庆地区采购小组", "2", "500000"},
    {"0004", "华南连锁药房采购联盟", "3", "440000"},
    {"000401", "广州连锁药房组", "2", "440100"},
};

// The flags are the texts 1 and 0 because they go into the rows unchanged; only buyer and saler
// also decide which id lists of the group a member joins.
struct TypePlan {
    const char* name;
    const char* buyer;
    const char* saler;
    const char* sender;
    const char* admin;
    const char* remark;
    std::vector<std::string> orgTypes; // organisation types that get this member type
};

// Between them the entries cover organisation types 1 to 6, each once. seedDemoGroups relies on
// that: a type listed twice would go to the later entry, and one left out would have no plan to
// point to.
const std::vector<TypePlan> kMemberTypes = {
    {"采购医院", "1", "0", "0", "0", "集团内采购药品的医疗机构", {"4"}},
    {"连锁药房", "1", "0", "0", "0", "", {"5"}},
    {"供应企业", "0", "1", "1", "0", "报价并配送", {"2"}},
    {"生产企业", "0", "1", "0", "0", "直接报价的生产企业", {"1"}},
    {"配送企业", "0", "0", "1", "0", "", {"3"}},
    {"管理机构", "0", "0", "0", "1", "集团主管机构", {"6"}},
};

// Cuts the last two digits: 00010201 gives 000102, and a four-digit top code gives an empty
// string.
std::string parentCode(const std::string& code)
{
    return code.size() > 4 ? code.substr(0, code.size() - 2) : std::string();
}

} // namespace

void seedDemoGroups(DemoWorld& world)
{
    Connection& db = world.connection;
    SeedRandom& random = world.random;
    RowInserter groups(db, "UNI_UNION",
                       {"UNION_ID", "PARENT_ID", "UNION_CODE", "UNION_NAME", "UNION_TYPE",
                        "REGION_ID", "MASTER_ORGID", "REMARK", "ENABLE_FLAG", "LAST_USER",
                        "LAST_UPDATE", "LAST_OPERATE"});
    RowInserter types(db, "UNI_ORG_TYPE",
                      {"ORG_TYPE_ID", "UNION_ID", "ORG_TYPE_NAME", "BUYER_FLAG", "SALER_FLAG",
                       "SENDER_FLAG", "ADMIN_FLAG", "REMARK", "LAST_USER", "LAST_UPDATE",
                       "LAST_OPERATE"});
    RowInserter members(
        db, "UNI_ORG",
        {"UNION_ID", "ORG_ID", "ORG_TYPE_ID", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    RowInserter products(db, "UNI_PRODUCT",
                         {"UNION_ID", "PRODUCT_ID", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    RowInserter userGroups(
        db, "UNI_USER_UNION",
        {"USER_ID", "UNION_ID", "LAST_USER", "LAST_USER_ID", "LAST_UPDATE", "LAST_OPERATE"});
    RowInserter groupRules(db, "UNI_UNION_RULE",
                           {"UNION_ID", "RULE_CODE", "RULE_NAME", "RULE_VALUE", "VALUE_TYPE",
                            "REMARK", "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    std::map<std::string, std::string> idByCode;
    const auto& platforms = world.orgsByType["6"];
    std::string stamp = world.dateTime(90, 36000);
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
        const GroupPlan& plan = kGroups[g];
        DemoGroup group{world.newId("UNI_UNION"), plan.code, {}, {}, {}, {}};
        // Stored at once so that children further down the table find it; looking up an unknown
        // code would add an empty id instead of failing.
        idByCode[plan.code] = group.id;
        std::string parent = parentCode(plan.code);
        const DemoOrg& master = platforms[g % platforms.size()];
        groups.insert({group.id, parent.empty() ? std::string() : idByCode[parent], plan.code,
                       plan.name, plan.type, plan.region, master.id, g % 3 == 0 ? "示范集团" : "",
                       "1", "系统管理员", stamp, "1"});

        // Member types; the last group has one soft-deleted type that must never show.
        std::map<std::string, std::pair<std::string, const TypePlan*>> typeByOrgType;
        // The pointers stored here stay valid because kMemberTypes is constant and outlives the
        // call.
        for (const TypePlan& type : kMemberTypes) {
            std::string typeId = world.newId("UNI_ORG_TYPE");
            types.insert({typeId, group.id, type.name, type.buyer, type.saler, type.sender,
                          type.admin, type.remark, "系统管理员", stamp, "1"});
            for (const auto& orgType : type.orgTypes)
                typeByOrgType[orgType] = {typeId, &type};
        }
        // Written for every group in the loop but left out of typeByOrgType, so no member is given
        // this type.
        types.insert({world.newId("UNI_ORG_TYPE"), group.id, "已停用类型", "1", "1", "1", "1", "",
                      "系统管理员", stamp, "D"});

        // Members: a share of each organisation type; every seventh membership was ended.
        std::set<std::string> taken;
        for (const DemoOrg& org : world.orgs) {
            // A disabled organisation stops the test early and uses no draw. Type 6 is drawn at
            // 30, the others at 18.
            if (!org.enabled || !random.chance(org.type == "6" ? 30 : 18) || taken.count(org.id))
                continue;
            taken.insert(org.id);
            const auto& [typeId, type] = typeByOrgType[org.type];
            bool ended = random.chance(14);
            members.insert({group.id, org.id, typeId, "系统管理员", stamp, ended ? "D" : "1"});
            // An ended membership keeps its row, marked D, but joins none of the id lists, so the
            // rules below and the readers of world.groups see active members only.
            if (ended)
                continue;
            group.memberIds.push_back(org.id);
            // Compared as std::string, since == on two char pointers would compare addresses.
            if (std::string(type->buyer) == "1")
                group.buyerIds.push_back(org.id);
            if (std::string(type->saler) == "1")
                group.sellerIds.push_back(org.id);
        }

        // Group products: a few hundred, some moved out again.
        for (const std::string& productId : world.productIds) {
            if (!random.chance(12))
                continue;
            bool movedOut = random.chance(8);
            products.insert({group.id, productId, "系统管理员", stamp, movedOut ? "D" : "1"});
            if (!movedOut)
                group.productIds.push_back(productId);
        }

        // The review rule on every other group.
        if (g % 2 == 0 && !group.memberIds.empty()) {
            // With g at 0, 4, 8 and 12 the review is on, at 2, 6 and 10 it is off; the reviewing
            // organisation, the first active member, is written either way.
            groupRules.insert({group.id, "UNI_JTCGDSH", "集团审核启用标志", g % 4 == 0 ? "1" : "0",
                               "B", "", "1", "系统管理员", stamp, "1"});
            groupRules.insert({group.id, "UNI_JTCGDSH_ORGID", "集团审核机构ID",
                               group.memberIds.front(), "S", "", "1", "系统管理员", stamp, "1"});
        }
        world.groups.push_back(std::move(group));
    }

    // A group just set up: no member types, members, products or users yet. It stays out of
    // world.groups, so that the later steps draw nothing for it.
    groups.insert({world.newId("UNI_UNION"), idByCode["0002"], "000203", "河北基层医疗采购组", "2",
                   "130000", platforms.front().id, "新建集团", "1", "系统管理员",
                   world.dateTime(3, 36000), "1"});

    // Who may act for which group: the operators for all, a few others for some; one ended.
    for (const DemoUser& user : world.users) {
        bool operatorUser = false;
        for (const DemoOrg& org : platforms)
            operatorUser = operatorUser || org.id == user.orgId;
        for (std::size_t g = 0; g < world.groups.size(); ++g) {
            // The first user, if an operator, gets every group without a draw; other operators are
            // drawn at 60 and everyone else at 3.
            bool member = operatorUser ? (user.id == world.users.front().id || random.chance(60))
                                       : random.chance(3);
            if (!member)
                continue;
            // An operator's assignment is never ended and makes no draw here.
            bool ended = !operatorUser && random.chance(20);
            userGroups.insert({user.id, world.groups[g].id, "系统管理员", world.users.front().id,
                               stamp, ended ? "D" : "1"});
        }
    }
}

} // namespace travo::db
