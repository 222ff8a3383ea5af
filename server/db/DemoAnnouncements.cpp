// Demo announcements.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

namespace travo::db {

// Fills the announcement table with 32 rows dealt out to the groups in turn, and writes change-log
// rows beside them. Each announcement gets one log row for its creation and, if drawn as
// published, a second one under the same id. Afterwards it logs up to 20 products of the first
// group. The world must already hold at least one user and one group, since both lists are read
// with front() and the group count is a divisor.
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
    // Every fifth announcement runs without an end date.
    for (int n = 0; n < 32; ++n) {
        const DemoGroup& group = world.groups[static_cast<std::size_t>(n) % world.groups.size()];
        std::string id = world.newId("SYS_AFFICHE");
        int daysAgo = random.between(0, 40);
        std::string created = world.dateTime(daysAgo, random.between(30000, 60000));
        bool published = random.chance(55);
        // Clamped so that daysAgo 12 gives 11 but 0 stays 0; an unpublished announcement keeps an
        // empty check date.
        std::string checked = published ? world.dateTime(std::max(0, daysAgo - 1), 0) : "";
        std::string title = kTitles[static_cast<std::size_t>(n) % kTitles.size()];
        // Braced lists are evaluated left to right, so the three flag draws keep their order. The
        // end argument is daysAgo minus 30: 10 gives -20, 35 gives 5.
        notices.insert({id, "1", title, title + "。请各成员单位相互转告，按时执行。", group.id,
                        world.dateTime(daysAgo, 0),
                        n % 5 == 4 ? std::string() : world.dateTime(daysAgo - 30, 0),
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
    // The explicit std::size_t is needed because size() and the literal 20 differ in type.
    for (std::size_t p = 0; p < std::min<std::size_t>(first.productIds.size(), 20); ++p)
        log.insert({"UNI_PRODUCT", first.id, first.productIds[p], admin.id, admin.name, "1",
                    world.dateTime(30, 36000 + int(p))});
}

} // namespace travo::db
