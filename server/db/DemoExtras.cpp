// Demo stock settings, organisation rules, the affiliation tree, drug stores and announcements.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

#include <set>

namespace travo::db {

// Four seeding steps that read one DemoWorld and write rows through RowInserter: stock settings
// with organisation rules, the affiliation tree, drug stores with their users, and announcements
// with their change log. None calls another, but all except the affiliation step draw from the
// world's one random generator, so an added draw or a new order changes what later steps get.
// Groups must be filled before the stock settings, which otherwise come out empty, and before the
// announcements, which need at least one.
void seedDemoStockAndRules(DemoWorld& world)
{
    SeedRandom& random = world.random;
    RowInserter settings(world.connection, "STK_ORG_SET",
                         {"OWNER_ORGID", "ORG_ID", "SHOW_QTY", "LAST_USER", "LAST_USER_ID",
                          "LAST_UPDATE", "LAST_OPERATE"});
    // Lives outside the group loop because two groups can share a seller and a member; a pair
    // drawn again in any of them gives no second row.
    std::set<std::pair<std::string, std::string>> done;
    std::string stamp = world.dateTime(20, 40000);
    for (const DemoGroup& group : world.groups) {
        for (std::size_t s = 0; s < std::min<std::size_t>(group.sellerIds.size(), 2); ++s) {
            const std::string& owner = group.sellerIds[s];
            // Four draws at most, not four rows: a repeat or the owner itself is skipped without
            // another try. The emptiness test keeps pick from running on an empty list.
            for (int n = 0; n < 4 && !group.memberIds.empty(); ++n) {
                const std::string& viewer = random.pick(group.memberIds);
                if (viewer == owner || !done.insert({owner, viewer}).second)
                    continue;
                settings.insert({owner, viewer, random.chance(50) ? "1" : "0", "营运平台",
                                 world.users.front().id, stamp, random.chance(10) ? "D" : "1"});
            }
        }
    }

    RowInserter rules(world.connection, "UNI_ORG_RULE",
                      {"ORG_ID", "RULE_CODE", "RULE_NAME", "RULE_VALUE", "VALUE_TYPE", "REMARK",
                       "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    const auto& hospitals = world.orgsByType["4"];
    const auto& platforms = world.orgsByType["6"];
    for (std::size_t h = 0; h < hospitals.size(); h += 3) {
        const std::string& org = hospitals[h].id;
        // h moves in steps of three, so review is on for 0, 6 and 12 and off for 3 and 9.
        bool review = h % 2 == 0;
        // Captures by reference, org included, so it is valid only within this pass. value is a
        // std::string because one call passes an organisation id and the others pass literals.
        auto rule = [&](const char* code, const char* name, const std::string& value,
                        const char* type) {
            rules.insert({org, code, name, value, type, "", "1", "系统管理员", stamp, "1"});
        };
        rule("ORG_SJJGSH", "是否启用上级机构审核！", review ? "1" : "0", "B");
        // The reviewer is looked up only when review is on: hospital 6 with four platforms takes
        // platform 2, and the modulo needs at least one platform. With review off the row is still
        // written, with an empty value.
        rule("ORG_SJJGSH_ORGID", "上级审核机构ID", review ? platforms[h % platforms.size()].id : "",
             "S");
        rule("ORG_DDYXQ", "启用订单有效期", h % 3 == 0 ? "1" : "0", "B");
        rule("ORG_DDYXQ_TS", "订单有效期天数", h % 3 == 0 ? "7" : "", "S");
        rule("ORG_HPTX", "货票同行", h % 4 == 0 ? "1" : "0", "B");
    }
}

// Builds at most three trees of three levels, with codes such as 0001, 000101 and 00010101 and the
// parent given by organisation id. A full tree takes six hospitals and six pharmacies, since only
// the first three hospitals get two pharmacies each.
void seedDemoAffiliation(DemoWorld& world)
{
    RowInserter nodes(world.connection, "BAS_ORG_AFFILIATION",
                      {"AFFILIATION_ID", "ORG_ID", "PARENT_ORGID", "TREE_CODE", "TREE_LEVEL",
                       "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE"});
    std::string stamp = world.dateTime(100, 40000);
    const auto& tops = world.orgsByType["6"];
    const auto& hospitals = world.orgsByType["4"];
    const auto& pharmacies = world.orgsByType["5"];
    // Declared outside the tree loop so that the next tree goes on where the last one stopped and
    // no list entry lands in two trees.
    std::size_t nextHospital = 0, nextPharmacy = 0;
    auto code2 = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    for (int t = 0; t < 3 && t < int(tops.size()); ++t) {
        std::string topCode = "000" + std::to_string(t + 1);
        nodes.insert({world.newId("BAS_ORG_AFFILIATION"), tops[t].id, "", topCode, "1", "1",
                      "系统管理员", stamp});
        for (int h = 1; h <= 6 && nextHospital < hospitals.size(); ++h) {
            const DemoOrg& hospital = hospitals[nextHospital++];
            std::string hospitalCode = topCode + code2(h);
            // One node per tree was deleted; its code is free again.
            bool deleted = h == 6;
            nodes.insert({world.newId("BAS_ORG_AFFILIATION"), hospital.id, tops[t].id, hospitalCode,
                          "2", deleted ? "D" : "1", "系统管理员", stamp});
            if (deleted)
                continue;
            for (int p = 1; p <= 2 && h <= 3 && nextPharmacy < pharmacies.size(); ++p) {
                nodes.insert({world.newId("BAS_ORG_AFFILIATION"), pharmacies[nextPharmacy++].id,
                              hospital.id, hospitalCode + code2(p), "3", "1", "系统管理员", stamp});
            }
        }
    }
}

// Visits the buyers at even positions in each type's list. The third store of a buyer, if drawn,
// is the deleted one, and its assignments follow suit.
void seedDemoCatalogs(DemoWorld& world)
{
    SeedRandom& random = world.random;
    RowInserter catalogs(world.connection, "TRA_BUY_CATALOG",
                         {"CATALOG_ID", "CATALOG_NAME", "BUY_ORGID", "LAST_USER", "LAST_USER_ID",
                          "LAST_UPDATE", "LAST_OPERATE"});
    RowInserter assignments(world.connection, "TRA_USER_BUY_CATALOG",
                            {"CATALOG_ID", "USER_ID", "BUY_ORGID", "RELATION_FLAG", "LAST_USER",
                             "LAST_USER_ID", "LAST_UPDATE", "LAST_OPERATE"});
    static const std::vector<const char*> kStoreNames = {"门诊药房", "住院药房", "中药房",
                                                         "急诊药房", "西药库"};
    static const std::vector<const char*> kRelation = {"1", "0", ""};
    for (const char* type : {"4", "5"}) {
        const auto& buyers = world.orgsByType[type];
        for (std::size_t b = 0; b < buyers.size(); b += 2) {
            const DemoOrg& buyer = buyers[b];
            auto users = world.usersOf(buyer.id);
            int stores = random.between(1, 3);
            for (int s = 0; s < stores; ++s) {
                std::string catalogId = world.newId("TRA_BUY_CATALOG");
                bool deleted = s == 2;
                std::string stamp = world.dateTime(random.between(1, 60), 39000);
                catalogs.insert({catalogId, kStoreNames[(b + s) % kStoreNames.size()], buyer.id,
                                 "系统管理员", world.users.front().id, stamp, deleted ? "D" : "1"});
                for (const DemoUser& user : users) {
                    if (!user.enabled || !random.chance(60))
                        continue;
                    // pick comes before chance in the braced list and so draws first; for a
                    // deleted store the || skips the second draw.
                    assignments.insert({catalogId, user.id, buyer.id, random.pick(kRelation),
                                        "系统管理员", world.users.front().id, stamp,
                                        deleted || random.chance(10) ? "D" : "1"});
                }
            }
        }
    }
}

// Deals 32 announcements out to the groups in turn; with 14 groups the first four get three and
// the others two. Needs a first user and a first group.
void seedDemoAnnouncements(DemoWorld& world)
{
    SeedRandom& random = world.random;
    RowInserter notices(world.connection, "SYS_AFFICHE",
                        {"ID", "AFFICHE_TYPE", "AFFICHE_TITLE", "AFFICHE_CONTENT", "UNION_ID",
                         "START_DATE", "END_DATE", "PUBLIC_FLAG", "SALER_FLAG", "BUYER_FLAG",
                         "ENABLE_FLAG", "CREATE_USER", "CREATE_DATE", "CHECK_USER", "CHECK_DATE",
                         "LAST_USER", "LAST_USER_ID", "LAST_UPDATE", "LAST_OPERATE"});
    RowInserter log(
        world.connection, "SYS_UPDATE_LOG",
        {"TABLE_NAME", "KEY_ID1", "KEY_ID2", "USER_ID", "USER_NAME", "OPTION_TYPE", "OPTION_DATE"});
    static const std::vector<const char*> kTitles = {
        "关于开展药品集中采购报价的通知",
        "关于调整部分药品挂网价格的公告",
        "系统升级维护通知",
        "关于加强订单及时配送的通知",
        "春节期间配送安排",
        "关于新增集团成员的公告",
        "关于规范退货流程的通知",
        "药品质量抽检结果公示",
    };
    const DemoUser& admin = world.users.front();
    for (int n = 0; n < 32; ++n) {
        const DemoGroup& group = world.groups[static_cast<std::size_t>(n) % world.groups.size()];
        std::string id = world.newId("SYS_AFFICHE");
        int daysAgo = random.between(0, 40);
        std::string created = world.dateTime(daysAgo, random.between(30000, 60000));
        bool published = random.chance(55);
        std::string checked = published ? world.dateTime(std::max(0, daysAgo - 1), 0) : "";
        std::string title = kTitles[static_cast<std::size_t>(n) % kTitles.size()];
        // Each announcement gets an end date, from an argument 30 lower than that of its start: 12
        // gives -18, while 40 gives 10.
        notices.insert({id, "1", title, title + "。请各成员单位相互转告，按时执行。", group.id,
                        world.dateTime(daysAgo, 0), world.dateTime(daysAgo - 30, 0),
                        random.chance(40) ? "1" : "0", random.chance(60) ? "1" : "0",
                        random.chance(60) ? "1" : "0", published ? "1" : "0", admin.name, created,
                        published ? admin.name : "", checked, admin.name, admin.id, created, "1"});
        log.insert({"SYS_AFFICHE", id, "", admin.id, admin.name, "1", created});
        if (published)
            log.insert({"SYS_AFFICHE", id, "", admin.id, admin.name, "3",
                        checked.substr(0, 10) + " 09:30:00"});
    }
    // Product moves of the first group, for the group product change log.
    const DemoGroup& first = world.groups.front();
    // The second argument runs from 36000 to 36019 at most, so each row passes its own value; a
    // shorter product list gives fewer rows.
    for (std::size_t p = 0; p < std::min<std::size_t>(first.productIds.size(), 20); ++p)
        log.insert({"UNI_PRODUCT", first.id, first.productIds[p], admin.id, admin.name, "1",
                    world.dateTime(30, 36000 + int(p))});
}

} // namespace travo::db
