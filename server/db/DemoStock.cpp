// Demo stock settings: who may see whose stock.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

#include <set>

namespace travo::db {

void seedDemoStock(DemoWorld& world)
{
    SeedRandom& random = world.random;
    RowInserter settings(world.connection, "STK_ORG_SET",
                         {"OWNER_ORGID", "ORG_ID", "SHOW_QTY", "LAST_USER", "LAST_USER_ID",
                          "LAST_UPDATE", "LAST_OPERATE"});
    std::set<std::pair<std::string, std::string>> done;
    std::string stamp = world.dateTime(20, 40000);
    for (const DemoGroup& group : world.groups) {
        for (std::size_t s = 0; s < std::min<std::size_t>(group.sellerIds.size(), 2); ++s) {
            const std::string& owner = group.sellerIds[s];
            for (int n = 0; n < 4 && !group.memberIds.empty(); ++n) {
                const std::string& viewer = random.pick(group.memberIds);
                if (viewer == owner || !done.insert({owner, viewer}).second)
                    continue;
                settings.insert({owner, viewer, random.chance(50) ? "1" : "0", "营运平台",
                                 world.users.front().id, stamp, random.chance(10) ? "D" : "1"});
            }
        }
    }
}

} // namespace travo::db
