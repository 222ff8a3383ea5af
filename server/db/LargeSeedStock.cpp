// Large seed: stock settings.
#include "server/db/LargeSeedParts.h"

#include "server/db/Connection.h"
#include "server/db/LargeSeedInserter.h"
#include "server/db/SeedRandom.h"

#include <set>
#include <string>

namespace travo::db::large {

namespace {

constexpr int kStockOwners = 5000;
constexpr int kViewersPerOwner = 20;
// The add dialog's heaviest owner shares one group with this many organisations and has
// already opened its stock to one in twenty of them.
constexpr int kSharedMembers = 10000;

} // namespace

// 5,000 owners (every twentieth organisation, so every type owns) open their stock to 20
// organisations each, 100,000 settings of which one in twenty was deleted again. A trading
// company of its own shares the stock group with 10,000 organisations (every tenth one); a
// further 500 left that group again.
void seedStockSettings(Connection& connection)
{
    SeedRandom random(kStockIdBase);
    BulkInserter settings(connection, "STK_ORG_SET",
                          {"OWNER_ORGID", "ORG_ID", "SHOW_QTY", "LAST_USER", "LAST_USER_ID",
                           "LAST_UPDATE", "LAST_OPERATE"});
    auto setting = [&](const std::string& owner, const std::string& viewer, bool deleted) {
        settings.insert({owner, viewer, random.chance(50) ? "1" : "0", "压测营运中心", id(0),
                         dateTime(random.between(0, 364), random.between(0, 86399)),
                         deleted ? "D" : "1"});
    };
    for (int o = 0; o < kStockOwners; ++o) {
        const int owner = o * (kOrganisations / kStockOwners);
        std::set<int> viewers;
        while (static_cast<int>(viewers.size()) < kViewersPerOwner) {
            const int viewer = random.between(0, kOrganisations - 1);
            if (viewer != owner)
                viewers.insert(viewer);
        }
        for (int viewer : viewers)
            setting(id(owner), id(viewer), random.chance(5));
    }

    const std::string owner = std::to_string(kStockIdBase);
    const std::string group = std::to_string(kStockIdBase);
    BulkInserter(connection, "BAS_ORG",
                 {"ORG_ID", "ORG_CODE", "ORG_NAME", "ORG_ABBR", "ORG_NAME_PY", "ORG_NAME_WB",
                  "ORG_TYPE", "REGION_ID", "ENABLE_FLAG", "LAST_OPERATE"})
        .insert({owner, "STK0001", "瑞康库存共享医药有限公司", "瑞康共享", "RKKCGXYY", "GTYA", "2",
                 "110101", "1", "1"});
    BulkInserter(connection, "UNI_UNION",
                 {"UNION_ID", "UNION_CODE", "UNION_NAME", "ENABLE_FLAG", "LAST_OPERATE"})
        .insert({group, "0010", "压测库存共享集团", "1", "1"});
    BulkInserter(connection, "UNI_ORG_TYPE",
                 {"ORG_TYPE_ID", "UNION_ID", "ORG_TYPE_NAME", "BUYER_FLAG", "SALER_FLAG",
                  "SENDER_FLAG", "ADMIN_FLAG", "LAST_OPERATE"})
        .insert({group, group, "成员", "1", "1", "1", "0", "1"});
    BulkInserter members(connection, "UNI_ORG",
                         {"UNION_ID", "ORG_ID", "ORG_TYPE_ID", "LAST_OPERATE"});
    members.insert({group, owner, group, "1"});
    for (int m = 0; m < kSharedMembers; ++m) {
        members.insert({group, id(m * 10), group, "1"});
        if (m % 20 == 0) {
            members.insert({group, id(m * 10 + 5), group, "D"});
            setting(owner, id(m * 10), false);
        }
    }
}

} // namespace travo::db::large
