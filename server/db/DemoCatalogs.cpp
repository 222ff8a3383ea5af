// Demo drug stores and their users.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

namespace travo::db {

// Gives every second buyer of types 4 and 5 one to three drug stores and assigns some of the
// buyer's enabled users to each. A store's row is written before the assignments that carry its
// id, and both share one time stamp. Deletion is a flag: a deleted store keeps its row, and its
// assignments are marked deleted too. Organisations and users must be in the world first.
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
                // Adding s gives one buyer's stores different names, as s stays below the five
                // names: b at 4 yields entries 4, 0 and 1.
                catalogs.insert({catalogId, kStoreNames[(b + s) % kStoreNames.size()], buyer.id,
                                 "系统管理员", world.users.front().id, stamp, deleted ? "D" : "1"});
                for (const DemoUser& user : users) {
                    // The test stops early at a disabled user, who therefore uses up no random
                    // draw.
                    if (!user.enabled || !random.chance(60))
                        continue;
                    assignments.insert({catalogId, user.id, buyer.id, random.pick(kRelation),
                                        "系统管理员", world.users.front().id, stamp,
                                        deleted || random.chance(10) ? "D" : "1"});
                }
            }
        }
    }
}

} // namespace travo::db
