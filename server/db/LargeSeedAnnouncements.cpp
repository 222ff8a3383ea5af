// Large seed: announcements and their change log.
#include "server/db/LargeSeedParts.h"

#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"
#include "server/db/LargeSeedInserter.h"
#include "server/db/SeedRandom.h"

#include <string>

namespace travo::db::large {

namespace {

constexpr int kNoticeGroups = 50;
// The loop's test takes in this index too: groups 0 to 19 get a live membership and group 20 a
// deleted one. Keep it below kNoticeGroups, or the deleted membership is never written.
constexpr int kOperatorGroups = 20;
constexpr int kNotices = 10000;
// Counts every row written here: 10,000 creations, 5,000 entries for the first announcement and
// 185,000 spread over all announcements, 18.5 each on average.
constexpr int kLogRows = 200000;
// The first announcement has a long history, the others share the rest of the log.
constexpr int kLongHistory = 5000;

// Serial 0 gives 70000000 for the operator, the first group and the first announcement alike; they
// do not clash because each is the key of a different table.
std::string areaId(std::int64_t serial) { return std::to_string(kAnnouncementsIdBase + serial); }

} // namespace

// 10,000 announcements spread over 50 groups of their own and the seed's year; the announcements'
// operator (user kAnnouncementsIdBase) belongs to the first 20 groups, and once belonged to
// the 21st.
void seedAnnouncements(Connection& connection)
{
    SeedRandom random(11);
    BulkInserter groups(connection, "UNI_UNION",
                        {"UNION_ID", "UNION_CODE", "UNION_NAME", "ENABLE_FLAG", "LAST_OPERATE"});
    BulkInserter users(
        connection, "USR_USER",
        {"USER_ID", "USER_CODE", "USER_NAME", "ORG_ID", "ENABLE_FLAG", "LAST_OPERATE"});
    BulkInserter memberships(connection, "UNI_USER_UNION",
                             {"USER_ID", "UNION_ID", "LAST_USER", "LAST_OPERATE"});
    BulkInserter notices(connection, "SYS_AFFICHE",
                         {"ID", "AFFICHE_TYPE", "AFFICHE_TITLE", "AFFICHE_CONTENT", "UNION_ID",
                          "START_DATE", "END_DATE", "PUBLIC_FLAG", "SALER_FLAG", "BUYER_FLAG",
                          "ENABLE_FLAG", "CREATE_USER", "CREATE_DATE", "CHECK_USER", "CHECK_DATE",
                          "LAST_USER", "LAST_USER_ID", "LAST_UPDATE", "LAST_OPERATE"});
    // LOG_ID is not listed, so the numbering is left to the database; seedChangeLog later goes on
    // from the highest number it finds.
    BulkInserter log(
        connection, "SYS_UPDATE_LOG",
        {"TABLE_NAME", "KEY_ID1", "USER_ID", "USER_NAME", "OPTION_TYPE", "OPTION_DATE"});

    const std::string operatorId = areaId(0);
    const std::string operatorName = "公告管理员";
    users.insert({operatorId, "notice", operatorName, id(5), "1", "1"});
    for (int g = 0; g < kNoticeGroups; ++g) {
        std::string groupId = areaId(g);
        groups.insert(
            {groupId, std::to_string(7000 + g), "公告集团" + std::to_string(g + 1), "1", "1"});
        if (g <= kOperatorGroups)
            memberships.insert(
                {operatorId, groupId, "系统管理员", g < kOperatorGroups ? "1" : "D"});
    }

    const std::vector<const char*> subjects = {"集中采购报价", "挂网价格调整", "系统升级维护",
                                               "订单配送",     "退货流程",     "质量抽检"};
    for (int n = 0; n < kNotices; ++n) {
        int day = random.between(0, kLastSeedDay);
        // Created between 08:00 and 18:00 (28,800 to 64,800 seconds), so the check stamped
        // 18:00:00 on the same day is never earlier than the creation.
        std::string when = dateTime(day, random.between(28800, 64800));
        bool published = random.chance(60);
        std::string title =
            std::string("关于") + random.pick(subjects) + "的通知第" + std::to_string(n + 1) + "号";
        // Braced values are evaluated from left to right, so moving a column that draws a number
        // changes the data after it. An end date, when there is one, lies 28 days after the start.
        notices.insert(
            {areaId(n), "1", title, title + "，请各成员单位按时执行。",
             areaId(random.between(0, kNoticeGroups - 1)), when.substr(0, 10),
             random.chance(50) ? SeedValue(dateTime(day + 28, 0).substr(0, 10)) : SeedValue(),
             random.chance(30) ? "1" : "0", random.chance(50) ? "1" : "0",
             random.chance(50) ? "1" : "0", published ? "1" : "0", operatorName, when,
             published ? SeedValue(operatorName) : SeedValue(),
             published ? SeedValue(when.substr(0, 10) + " 18:00:00") : SeedValue(), operatorName,
             operatorId, when, "1"});
        log.insert({"SYS_AFFICHE", areaId(n), operatorId, operatorName, "1", when});
    }
    // The rest of the log: edits and reviews, a long history for the first announcement.
    for (int row = kNotices; row < kLogRows; ++row) {
        // Rows 10,000 to 14,999 go to the first announcement without a draw; from 15,000 on the
        // draw covers all of them, the first included.
        int n = row < kNotices + kLongHistory ? 0 : random.between(0, kNotices - 1);
        log.insert({"SYS_AFFICHE", areaId(n), operatorId, operatorName,
                    random.chance(80) ? "2" : "3",
                    dateTime(random.between(0, 350), random.between(0, 86399))});
    }
    // The last id, 70009999, is computed and not read back, since rows may still be waiting in the
    // inserter.
    advanceSequence(connection, "SYS_AFFICHE", kAnnouncementsIdBase + kNotices - 1);
}

} // namespace travo::db::large
