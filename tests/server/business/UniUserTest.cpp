/*
 * Posts group membership rows to the insert and delete methods of one business class and checks,
 * user by user, the result code and what is left in UNI_USER_UNION. The table of cases compares
 * codes and a member listing, while the second test follows one post through its answer, the group
 * list query and the change log.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.business.admin.UniUser";

ParamRow userRow(const std::string& user, const std::string& unionId = "G1")
{
    return {
        {"USER_ID", user}, {"UNION_ID", unionId}, {"LAST_USER", "张三"}, {"LAST_USER_ID", "U1"}};
}

// A member reads as its id followed by its LAST_OPERATE: U11 is U1 live with '1', U2D is U2
// soft-deleted with 'D'.
const std::string kMembers =
    listSql("USER_ID || LAST_OPERATE", "UNI_USER_UNION WHERE UNION_ID = 'G1'", "USER_ID");

TEST(UniUser, EachUserIsAddedOrRefusedOnItsOwn)
{
    // The cases expect the same starting members, U1 live and U2 deleted: the first turns U2 into
    // U21, yet the later ones find U2D again.
    runCases(kClass,
             {
                 {"revived, live member, disabled, of disabled org, of deleted org, unknown, new",
                  "insertUniUser",
                  {userRow("U2"), userRow("U1"), userRow("U3"), userRow("U4"), userRow("U5"),
                   userRow("U9"), userRow("U6")},
                  {"1", "0", "0", "0", "0", "0", "1"},
                  kMembers,
                  "U11,U21,U61"},
                 {"removal", "deleteUniUser", {userRow("U1")}, {"1"}, kMembers, "U1D,U2D"},
                 {"removal of a user who is no member",
                  "deleteUniUser",
                  {userRow("U2")},
                  {"0"},
                  kMembers,
                  "U11,U2D"},
             });
}

TEST(UniUser, EveryResultRowNamesItsUserAndTheGroupListShowsThem)
{
    BusinessTestServer server;
    auto answer = server.post(kClass, "insertUniUser", {userRow("U3"), userRow("U6")});
    EXPECT_EQ(answer.value(0, "USER_ID"), "U3");
    EXPECT_EQ(answer.value(1, "USER_ID"), "U6");
    auto users = server.query(
        " SELECT A.USER_ID,         A.UNION_ID,         B.USER_CODE,         B.USER_NAME,"
        "         B.ENABLE_FLAG,         B.REMARK,         C.ORG_NAME    FROM UNI_USER_UNION A,"
        " USR_USER B, BAS_ORG C   WHERE A.USER_ID = B.USER_ID     AND B.ORG_ID = C.ORG_ID"
        "     AND A.UNION_ID= 'G1'    AND A.LAST_OPERATE <> 'D'   ORDER BY B.ORG_ID ");
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1]["USER_ID"], "U6");
    EXPECT_EQ(users[1]["ORG_NAME"], "华北医药");
    // The refused U3 must leave no log entry.
    EXPECT_EQ(server.changeLog("UNI_USER_UNION", "G1"), (std::vector<LogRow>{{"U6", "张三", "1"}}));
}

} // namespace
} // namespace travo::test
