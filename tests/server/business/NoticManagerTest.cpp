/*
 * Checks how announcements are saved, published and deleted, and who may do so. The first test is
 * a table of single posts, each run against its own fresh fixture and judged by its result code
 * and, where a query is given, by one value read back from the database. The second test sends a
 * chain of posts to one server, because it follows a single announcement from its creation to its
 * deletion. The row builders fill in the user named in the post, while the signed-in user is set
 * separately, so the two can be varied independently.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.notic.NoticManager";

// A user of another group's organisation, signed in for the refusals.
const auth::Operator kOutsider{"U6", "u6", "孙八", "O2", "", ""};

// Covers the two users these tests post as; an id other than U6 yields the name of U1, so a third
// user needs a branch here.
std::string nameOf(const std::string& userId) { return userId == "U6" ? "孙八" : "张三"; }

// The defaults describe a member of G1 writing to G1. An empty id asks for a new announcement, an
// existing one for a change to that row.
ParamRow noticeRow(const std::string& id, const std::string& start, const std::string& end,
                   const std::string& title, const std::string& unionId = "G1",
                   const std::string& userId = "U1")
{
    return {{"ID", id},
            {"START_DATE", start},
            {"END_DATE", end},
            {"AFFICHE_TYPE", "1"},
            {"AFFICHE_TITLE", title},
            {"AFFICHE_CONTENT", "内容"},
            {"UNION_ID", unionId},
            {"PUBLIC_FLAG", "1"},
            {"SALER_FLAG", "0"},
            {"BUYER_FLAG", "1"},
            {"LAST_USER_ID", userId},
            {"LAST_USER", nameOf(userId)},
            {"ENABLE_FLAG", "0"}};
}

ParamRow publishRow(const std::string& id, const std::string& userId = "U1")
{
    return {{"ID", id},
            {"ENABLE_FLAG", "1"},
            {"CHECK_USER", nameOf(userId)},
            {"LAST_USER", nameOf(userId)},
            {"LAST_USER_ID", userId}};
}

ParamRow deleteRow(const std::string& id, const std::string& userId = "U1")
{
    return {{"ID", id}, {"LAST_USER", nameOf(userId)}, {"LAST_USER_ID", userId}};
}

// Leaves out the two fixture rows, so the query sees just what the post inserted. The value reads
// start|end|flag and creator: 2026-12-18 00:00:00|-|0张三 means no end date, unpublished, created by
// 张三. A refused insert leaves nothing to select, which the runner turns into <no row>.
const char* const kNew = "SELECT START_DATE || '|' || COALESCE(END_DATE, '-') || '|'"
                         " || ENABLE_FLAG || CREATE_USER FROM SYS_AFFICHE WHERE ID NOT IN"
                         " ('N1', 'N2')";
// Joins title, flag and checking user, with '-' for a missing one. The fixture's N1 therefore
// reads 春节放假通知0-, and a successful publish turns the end into 1张三.
const char* const kN1 = "SELECT AFFICHE_TITLE || ENABLE_FLAG || COALESCE(CHECK_USER, '-')"
                        " FROM SYS_AFFICHE WHERE ID = 'N1'";
// Gives N1 a checking user other than the one who posts, so the case that saves it again can show
// that both the flag and the old 李四 are cleared.
const char* const kPublished = "UPDATE SYS_AFFICHE SET ENABLE_FLAG = '1', CHECK_USER = '李四'"
                               " WHERE ID = 'N1'";

// Refusals are checked twice, by code 0 and by unchanged data. Cases for an outsider pass an empty
// setup statement, since the signed-in user is the member after it. N2 belongs to G3, so posting
// it with G1 must fail although U1 is a member of G1. The fixture holds two announcements, so a
// count of 1 proves a delete and 2 proves a refusal.
TEST(NoticManager, AnnouncementsAreWrittenByMembersOfTheirGroupOnly)
{
    runCases(
        kClass,
        {
            {"date alone",
             "insertUpdateNotic",
             {noticeRow("", "2026-12-18", "", "通知")},
             {"1"},
             kNew,
             "2026-12-18 00:00:00|-|0张三"},
            {"date with time and slashes",
             "insertUpdateNotic",
             {noticeRow("", "2026-12-18 08:30", "2026/12/31", "通知")},
             {"1"},
             kNew,
             "2026-12-18 08:30:00|2026-12-31 00:00:00|0张三"},
            {"not a date",
             "insertUpdateNotic",
             {noticeRow("", "下周一", "", "通知")},
             {"0"},
             kNew,
             "<no row>"},
            {"end before start",
             "insertUpdateNotic",
             {noticeRow("", "2026-12-18", "2026-12-01", "通知")},
             {"0"},
             kNew,
             "<no row>"},
            {"title over 50 characters",
             "insertUpdateNotic",
             {noticeRow("", "2026-12-18", "", std::string(51, 'x'))},
             {"0"},
             kNew,
             "<no row>"},
            {"a user outside the group",
             "insertUpdateNotic",
             {noticeRow("", "2026-12-18", "", "通知", "G1", "U6")},
             {"0"},
             kNew,
             "<no row>",
             {},
             kOutsider},
            {"moving an announcement into one's group from another",
             "insertUpdateNotic",
             {noticeRow("N2", "2026-12-18", "", "通知")},
             {"0"},
             "SELECT UNION_ID FROM SYS_AFFICHE WHERE ID = 'N2'",
             "G3"},
            {"saving a published one leaves it unpublished",
             "insertUpdateNotic",
             {noticeRow("N1", "2026-12-18", "", "改期通知")},
             {"1"},
             kN1,
             "改期通知0-",
             kPublished},
            {"publishing", "confirmNotic", {publishRow("N1")}, {"1"}, kN1, "春节放假通知1张三"},
            {"publishing by a user outside the group",
             "confirmNotic",
             {publishRow("N1", "U6")},
             {"0"},
             kN1,
             "春节放假通知0-",
             {},
             kOutsider},
            {"deleting without naming a user is the signed-in member's delete",
             "deleteNotic",
             {{{"ID", "N1"}}},
             {"1"},
             "SELECT COUNT(*) FROM SYS_AFFICHE",
             "1"},
            {"deleting without naming a user, signed in outside the group",
             "deleteNotic",
             {{{"ID", "N1"}}},
             {"0"},
             "SELECT COUNT(*) FROM SYS_AFFICHE",
             "2",
             {},
             kOutsider},
            {"deleting by a user outside the group",
             "deleteNotic",
             {deleteRow("N1", "U6")},
             {"0"},
             "SELECT COUNT(*) FROM SYS_AFFICHE",
             "2",
             {},
             kOutsider},
            {"deleting removes the row",
             "deleteNotic",
             {deleteRow("N1")},
             {"1"},
             "SELECT COUNT(*) FROM SYS_AFFICHE",
             "1"},
            {"deleting an unknown one", "deleteNotic", {deleteRow("N9")}, {"0"}, "", ""},
        });
}

TEST(NoticManager, NewAnnouncementIsListedForItsGroupsMembersWithItsLog)
{
    BusinessTestServer server;
    auto saved =
        server.post(kClass, "insertUpdateNotic", {noticeRow("", "2026-12-18", "", "通知")});
    // The later posts and the log lookup address the announcement by this key, so the test stops
    // if none came back.
    std::string id = saved.value(0, "ID");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(server.post(kClass, "confirmNotic", {publishRow(id)}).codes(),
              std::vector<std::string>{"1"});
    auto list = server.query(" SELECT B.*, C.UNION_NAME    FROM UNI_USER_UNION A, SYS_AFFICHE B,"
                             " UNI_UNION C   WHERE A.UNION_ID = B.UNION_ID     AND B.UNION_ID ="
                             " C.UNION_ID     AND A.LAST_OPERATE <> 'D'     AND A.USER_ID = 'U1'"
                             " ORDER BY B.CREATE_DATE DESC ");
    // The two rows are the new announcement and N1. N2 stays out because U1 has no membership in
    // G3.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["ID"], id);
    EXPECT_EQ(list[0]["ENABLE_FLAG"], "1");
    EXPECT_EQ(list[0]["CHECK_USER"], "张三");
    EXPECT_EQ(list[0]["UNION_NAME"], "北京采购联盟");
    server.post(kClass, "deleteNotic", {deleteRow(id)});
    // The log is read after the row itself was deleted, so its entries must outlive the
    // announcement. Three are expected, matching the three posts for this id: save, confirm and
    // delete.
    EXPECT_EQ(server.changeLog("SYS_AFFICHE", id),
              (std::vector<LogRow>{{"", "张三", "1"}, {"", "张三", "3"}, {"", "张三", "6"}}));
}

} // namespace
} // namespace travo::test
