// Demo stock settings: who may see whose stock.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

#include <set>

namespace travo::db {

namespace {

// The first group keeps a member whose organisation has since left the platform: it is
// still offered to the group's owners, and saving it is refused ("保存失败！").
void keepMemberThatLeftThePlatform(DemoWorld& world, const DemoGroup& group)
{
    Statement gone(world.connection,
                   "SELECT ORG_ID FROM BAS_ORG WHERE LAST_OPERATE = 'D' ORDER BY ORG_ID LIMIT 1");
    Statement type(world.connection,
                   "SELECT ORG_TYPE_ID FROM UNI_ORG WHERE UNION_ID = ?1 ORDER BY ORG_ID LIMIT 1");
    type.bind(1, group.id);
    if (!gone.step() || !type.step())
        return;
    RowInserter(world.connection, "UNI_ORG",
                {"UNION_ID", "ORG_ID", "ORG_TYPE_ID", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"})
        .insert(
            {group.id, gone.text(0), type.text(0), "系统管理员", world.dateTime(30, 36000), "1"});
}

} // namespace

// The first two sellers of each group open their stock to a few members, as quantities or
// only as present or not; the very first setting was deleted again, so that its viewer is
// offered once more.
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
                const bool deleted = done.size() == 1 || random.chance(10);
                settings.insert({owner, viewer, random.chance(50) ? "1" : "0", "营运平台",
                                 world.users.front().id, stamp, deleted ? "D" : "1"});
            }
        }
    }
    if (!world.groups.empty())
        keepMemberThatLeftThePlatform(world, world.groups.front());
}

} // namespace travo::db
