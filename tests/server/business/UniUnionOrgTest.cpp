/*
 * Posts membership changes of group G1 and checks what is answered and what is stored. The first
 * test is a table of posts whose result codes are compared before one query reads the database, so
 * a refused post is also shown to have changed nothing. The other tests keep a server of their own
 * to look at the member list query, the change log and the organisation named in a refusal.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace travo::test {
namespace {

const std::string kClass = "com.business.admin.UniUnionOrg";

ParamRow memberRow(const std::string& org, const std::string& type,
                   const std::string& unionId = "G1")
{
    return withAudit({{"UNION_ID", unionId}, {"ORG_ID", org}, {"ORG_TYPE_ID", type}});
}

// One entry runs organisation, type and LAST_OPERATE together: O3T2D is O3 with type T2,
// soft-deleted. Rows marked D are not filtered out, so leaving and reviving both show.
const std::string kMembers =
    listSql("ORG_ID || ORG_TYPE_ID || LAST_OPERATE", "UNI_ORG WHERE UNION_ID = 'G1'", "ORG_ID");

// The untouched fixture reads O1T11,O2T21,O3T2D. An accepted list answers one code per row, a
// refused one a single 0. The refused lists put the good O3 row before the bad O2 one, so O3
// staying at T2D shows that the earlier row was undone too. Leaving keeps the row and its type:
// O2T21 becomes O2T2D.
TEST(UniUnionOrg, MembersJoinReviveChangeTypeAndLeave)
{
    runCases(kClass, {
                         {"revive a soft-deleted member and change another's type",
                          "insert_update_UniUnionOrg",
                          {memberRow("O3", "T1"), memberRow("O2", "T1")},
                          {"1", "1"},
                          kMembers,
                          "O1T11,O2T11,O3T11"},
                         {"a type of another group rolls the whole list back",
                          "insert_update_UniUnionOrg",
                          {memberRow("O3", "T1"), memberRow("O2", "T3")},
                          {"0"},
                          kMembers,
                          "O1T11,O2T21,O3T2D"},
                         {"a failed list leaves no change-log row either",
                          "insert_update_UniUnionOrg",
                          {memberRow("O3", "T1"), memberRow("O2", "T3")},
                          {"0"},
                          "SELECT COUNT(*) FROM SYS_UPDATE_LOG",
                          "0"},
                         {"a disabled organisation cannot join",
                          "insert_update_UniUnionOrg",
                          {memberRow("O4", "T1")},
                          {"0"},
                          kMembers,
                          "O1T11,O2T21,O3T2D"},
                         {"an empty member type",
                          "insert_update_UniUnionOrg",
                          {memberRow("O3", "")},
                          {"0"},
                          kMembers,
                          "O1T11,O2T21,O3T2D"},
                         {"a soft-deleted member type",
                          "insert_update_UniUnionOrg",
                          {memberRow("O3", "T1")},
                          {"0"},
                          kMembers,
                          "O1T11,O2T21,O3T2D",
                          "UPDATE UNI_ORG_TYPE SET LAST_OPERATE = 'D' WHERE ORG_TYPE_ID = 'T1'"},
                         {"leaving",
                          "delete_UniOrg",
                          {withAudit({{"UNION_ID", "G1"}, {"ORG_ID", "O2"}})},
                          {"1"},
                          kMembers,
                          "O1T11,O2T2D,O3T2D"},
                         {"leaving twice",
                          "delete_UniOrg",
                          {withAudit({{"UNION_ID", "G1"}, {"ORG_ID", "O3"}})},
                          {"0"},
                          kMembers,
                          "O1T11,O2T21,O3T2D"},
                     });
}

TEST(UniUnionOrg, MemberListShowsTheNewMemberAndTheLogHasBothKeys)
{
    BusinessTestServer server;
    ASSERT_EQ(server.post(kClass, "insert_update_UniUnionOrg", {memberRow("O3", "T1")}).codes(),
              std::vector<std::string>{"1"});
    // The filter drops rows marked D, so O3 appears only because the post revived it.
    auto members = server.query(
        " SELECT A.UNION_ID,C.ORG_TYPE_ID,C.ORG_TYPE_NAME,C.BUYER_FLAG, C.SALER_FLAG,"
        " C.SENDER_FLAG, C.ADMIN_FLAG, C.REMARK,  B.ORG_ID, B.ORG_CODE, B.ORG_NAME  FROM"
        " Uni_ORG A, BAS_ORG B, UNI_ORG_TYPE C  WHERE A.ORG_ID=B.ORG_ID   AND"
        " A.LAST_OPERATE <> 'D'   AND A.ORG_TYPE_ID = C.ORG_TYPE_ID    AND A.UNION_ID= 'G1'");
    std::vector<std::string> shown;
    for (const auto& member : members)
        shown.push_back(member["ORG_ID"].get<std::string>()
                        + member["BUYER_FLAG"].get<std::string>());
    // The query has no ORDER BY, so the rows are sorted before comparing. O31 is O3 with buyer
    // flag 1, taken from its new type T1.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"O11", "O20", "O31"}));
    EXPECT_EQ(server.changeLog("UNI_ORG", "G1"), (std::vector<LogRow>{{"O3", "张三", "1"}}));
}

TEST(UniUnionOrg, ARefusedOrganisationIsNamedInTheAnswer)
{
    BusinessTestServer server;
    // O4 is disabled: the list is refused as a whole, and the answer says which row it was.
    const PostAnswer refused = server.post(kClass, "insert_update_UniUnionOrg",
                                           {memberRow("O3", "T1"), memberRow("O4", "T1")});
    EXPECT_EQ(refused.codes(), std::vector<std::string>{"0"});
    // The refused list has one result for its two rows, so O4 is named in row 0 although it was
    // posted second.
    EXPECT_EQ(refused.value(0, "ORG_ID"), "O4");
    // A refusal that is not the organisation's names none.
    const PostAnswer wrongType =
        server.post(kClass, "insert_update_UniUnionOrg", {memberRow("O3", "T3")});
    // T3 belongs to G3, so here the type is refused, not O3.
    EXPECT_EQ(wrongType.codes(), std::vector<std::string>{"0"});
    EXPECT_EQ(wrongType.value(0, "ORG_ID"), "");
}

} // namespace
} // namespace travo::test
