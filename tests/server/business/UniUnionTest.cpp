/*
 * Saves and deletes purchasing groups and their member types, and compares answer codes with
 * UNI_UNION and UNI_ORG_TYPE. Groups are posted singly and checked for code, name, parent and
 * supervising organisation, and deletion is refused while live members or children remain. Member
 * types are posted as a list that is saved whole or not at all, and a type held by a live member
 * cannot be deleted. Most cases build on the server's starting rows, G1 with its child G2 and the
 * separate G3. The last test takes one new group from creation through listing, code counting and
 * deletion.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.business.admin.UniUnion";

// An empty id asks for a new group and an empty parent for a top-level one. REMARK is posted
// empty, which kNewGroup expects to find stored as NULL.
ParamRow unionRow(const std::string& id, const std::string& parent, const std::string& code,
                  const std::string& name, const std::string& master = "O1")
{
    return withAudit({{"UNION_ID", id},
                      {"PARENT_ID", parent},
                      {"UNION_CODE", code},
                      {"UNION_NAME", name},
                      {"UNION_TYPE", "3"},
                      {"REGION_ID", "R1"},
                      {"MASTER_ORGID", master},
                      {"REMARK", ""}});
}

// The cases leave operate empty for a new type, send "1" for an update and "D" for a soft delete.
// BUYER_FLAG is the only flag that varies, so a bad value such as "yes" goes in there.
ParamRow typeRow(const std::string& id, const std::string& name, const std::string& buyer,
                 const std::string& operate, const std::string& unionId = "G1")
{
    return withAudit({{"ORG_TYPE_ID", id},
                      {"ORG_TYPE_NAME", name},
                      {"UNION_ID", unionId},
                      {"BUYER_FLAG", buyer},
                      {"SALER_FLAG", "0"},
                      {"SENDER_FLAG", "0"},
                      {"ADMIN_FLAG", "0"},
                      {"REMARK", ""},
                      {"LAST_OPERATE", operate}});
}

// O2 leaves G1, so T2 is held only by the member that left before (O3).
const char* const kO2Leaves = "UPDATE UNI_ORG SET LAST_OPERATE = 'D' WHERE ORG_ID = 'O2'";

// The four parts are parent, ENABLE_FLAG, LAST_OPERATE and remark, so "-11-" means no parent,
// enabled, live, no remark. COALESCE keeps a NULL parent or remark from making the whole text
// NULL.
const char* const kNewGroup =
    "SELECT COALESCE(PARENT_ID, '-') || ENABLE_FLAG || LAST_OPERATE || COALESCE(REMARK, '-')"
    " FROM UNI_UNION WHERE UNION_CODE = '0003'";

TEST(UniUnion, SavesGroupsAndRefusesDuplicatesAndBadCodes)
{
    // Both columns are set to 'D', the same state that delete_UniUnion leaves behind ("DD" in the
    // leaf group case).
    const std::string deleteG3 = "UPDATE UNI_UNION SET LAST_OPERATE = 'D', ENABLE_FLAG = 'D'"
                                 " WHERE UNION_ID = 'G3'";
    // The meaning of a negative code depends on the method: on saving, "-1" is a taken code and
    // "-2" a taken name; on deleting, "-1" means live children and "-2" live members. G1 has both
    // and answers "-2", and only once the setup has ended the memberships does it answer "-1", so
    // members are checked first. A child's code starts with its parent's: "000102" fits under
    // "0001" and "000201" does not. That is also why G1 may not change to "0009" while it has a
    // child. After G3 is deleted, "0002" counts 2 rows, the deleted and the new one.
    runCases(kClass, {
                         {"new top-level group is live, enabled, NULL parent and remark",
                          "insert_update_UniUnion",
                          {unionRow("", "", "0003", "新联盟")},
                          {"1"},
                          kNewGroup,
                          "-11-"},
                         {"child continues the parent's code",
                          "insert_update_UniUnion",
                          {unionRow("", "G1", "000102", "海淀小组")},
                          {"1"},
                          "SELECT PARENT_ID FROM UNI_UNION WHERE UNION_CODE = '000102'",
                          "G1"},
                         {"code of another live group",
                          "insert_update_UniUnion",
                          {unionRow("", "", "0002", "新联盟")},
                          {"-1"},
                          "SELECT COUNT(*) FROM UNI_UNION",
                          "3"},
                         {"name of another live group",
                          "insert_update_UniUnion",
                          {unionRow("", "", "0003", "上海采购联盟")},
                          {"-2"},
                          "SELECT COUNT(*) FROM UNI_UNION",
                          "3"},
                         {"code of a deleted group is free again",
                          "insert_update_UniUnion",
                          {unionRow("", "", "0002", "上海采购联盟")},
                          {"1"},
                          "SELECT COUNT(*) FROM UNI_UNION WHERE UNION_CODE = '0002'",
                          "2",
                          deleteG3},
                         {"renaming keeps its own code",
                          "insert_update_UniUnion",
                          {unionRow("G3", "", "0002", "上海联盟")},
                          {"1"},
                          "SELECT UNION_NAME FROM UNI_UNION WHERE UNION_ID = 'G3'",
                          "上海联盟"},
                         {"code of a group with children stays",
                          "insert_update_UniUnion",
                          {unionRow("G1", "", "0009", "北京采购联盟")},
                          {"0"},
                          "SELECT UNION_CODE FROM UNI_UNION WHERE UNION_ID = 'G1'",
                          "0001"},
                         {"letters in the code",
                          "insert_update_UniUnion",
                          {unionRow("", "", "00a3", "新联盟")},
                          {"0"},
                          "SELECT COUNT(*) FROM UNI_UNION",
                          "3"},
                         {"three-digit top-level code",
                          "insert_update_UniUnion",
                          {unionRow("", "", "003", "新联盟")},
                          {"0"},
                          "",
                          ""},
                         {"child code that does not continue the parent",
                          "insert_update_UniUnion",
                          {unionRow("", "G1", "000201", "新联盟")},
                          {"0"},
                          "",
                          ""},
                         {"unknown supervising organisation",
                          "insert_update_UniUnion",
                          {unionRow("", "", "0003", "新联盟", "O9")},
                          {"0"},
                          "",
                          ""},
                         {"name over 24 characters",
                          "insert_update_UniUnion",
                          {unionRow("", "", "0003", std::string(25, 'x'))},
                          {"0"},
                          "",
                          ""},
                         {"unknown group to update",
                          "insert_update_UniUnion",
                          {unionRow("G9", "", "0003", "新联盟")},
                          {"0"},
                          "",
                          ""},
                         {"group with live members",
                          "delete_UniUnion",
                          {withAudit({{"UNION_ID", "G1"}})},
                          {"-2"},
                          "SELECT LAST_OPERATE FROM UNI_UNION WHERE UNION_ID = 'G1'",
                          "1"},
                         {"group with live children",
                          "delete_UniUnion",
                          {withAudit({{"UNION_ID", "G1"}})},
                          {"-1"},
                          "SELECT LAST_OPERATE FROM UNI_UNION WHERE UNION_ID = 'G1'",
                          "1",
                          "UPDATE UNI_ORG SET LAST_OPERATE = 'D'"},
                         {"leaf group without members is soft-deleted",
                          "delete_UniUnion",
                          {withAudit({{"UNION_ID", "G2"}})},
                          {"1"},
                          "SELECT LAST_OPERATE || ENABLE_FLAG FROM UNI_UNION WHERE UNION_ID = 'G2'",
                          "DD"},
                         {"deleted group",
                          "delete_UniUnion",
                          {withAudit({{"UNION_ID", "G3"}})},
                          {"0"},
                          "",
                          "",
                          deleteG3},
                     });
}

TEST(UniUnion, MemberTypeListIsSavedWholeOrNotAtAll)
{
    // The list is sorted by name, so a renamed type can change its place in the expected text.
    const std::string types = listSql("ORG_TYPE_NAME || LAST_OPERATE",
                                      "UNI_ORG_TYPE WHERE UNION_ID = 'G1'", "ORG_TYPE_NAME");
    // The first case renames T1 from 买方 to 采购方, adds 配送方 and deletes T2, which is possible only
    // because kO2Leaves has ended the last live membership that used it. In the second case the
    // bad flag stands in the last row, so the insert and the rename before it have to be undone.
    // T3 is posted under G1 although it belongs to another group, and even a deletion is then
    // refused.
    runCases(kClass, {
                         {"insert, update and soft delete in one post",
                          "insert_update_UniOrgType",
                          {typeRow("", "配送方", "0", ""), typeRow("T1", "采购方", "1", "1"),
                           typeRow("T2", "卖方", "0", "D")},
                          {"1", "1", "1"},
                          types,
                          "卖方D,配送方1,采购方1",
                          kO2Leaves},
                         {"a bad flag in the last row leaves nothing behind",
                          "insert_update_UniOrgType",
                          {typeRow("", "配送方", "0", ""), typeRow("T1", "采购方", "1", "1"),
                           typeRow("T2", "卖方", "yes", "1")},
                          {"0"},
                          types,
                          "买方1,卖方1"},
                         {"a type of another group",
                          "insert_update_UniOrgType",
                          {typeRow("T3", "买方", "1", "D")},
                          {"0"},
                          types,
                          "买方1,卖方1"},
                         {"an empty name",
                          "insert_update_UniOrgType",
                          {typeRow("", "", "1", "")},
                          {"0"},
                          types,
                          "买方1,卖方1"},
                     });
}

// A type live members still point at stays: its deletion refuses the whole post with "-1".
TEST(UniUnion, MemberTypeInUseIsNotDeleted)
{
    const std::string types = listSql("ORG_TYPE_NAME || LAST_OPERATE",
                                      "UNI_ORG_TYPE WHERE UNION_ID = 'G1'", "ORG_TYPE_NAME");
    // T4 has no member at all, live or departed, unlike T2, which O3 still refers to after
    // leaving.
    const std::string unusedT4 = "INSERT INTO UNI_ORG_TYPE (ORG_TYPE_ID, UNION_ID, ORG_TYPE_NAME,"
                                 " LAST_OPERATE) VALUES ('T4', 'G1', '配送方', '1')";
    // O2 is the live holder of T2, so deleting T2 answers "-1" where bad data would answer "0".
    // The refusal is tried as the last row and as the first, because the valid rename of T1 must
    // be dropped in either position. A NULL LAST_OPERATE counts as live: a plain LAST_OPERATE <>
    // 'D' is not true for NULL and would overlook that member. Once O2 has left, only the departed
    // O3 points at T2 and the deletion goes through.
    runCases(kClass, {
                         {"used by a live member: nothing of the post is saved",
                          "insert_update_UniOrgType",
                          {typeRow("", "新类型", "0", ""), typeRow("T1", "采购方", "1", "1"),
                           typeRow("T2", "卖方", "0", "D")},
                          {"-1"},
                          types,
                          "买方1,卖方1"},
                         {"the refused row first, a valid one after it",
                          "insert_update_UniOrgType",
                          {typeRow("T2", "卖方", "0", "D"), typeRow("T1", "采购方", "1", "1")},
                          {"-1"},
                          types,
                          "买方1,卖方1"},
                         {"a member with no LAST_OPERATE is live",
                          "insert_update_UniOrgType",
                          {typeRow("T2", "卖方", "0", "D")},
                          {"-1"},
                          types,
                          "买方1,卖方1",
                          "UPDATE UNI_ORG SET LAST_OPERATE = NULL WHERE ORG_ID = 'O2'"},
                         {"used only by a member who left",
                          "insert_update_UniOrgType",
                          {typeRow("T2", "卖方", "0", "D")},
                          {"1"},
                          types,
                          "买方1,卖方D",
                          kO2Leaves},
                         {"never used",
                          "insert_update_UniOrgType",
                          {typeRow("T1", "买方", "1", "1"), typeRow("T4", "配送方", "0", "D")},
                          {"1", "1"},
                          types,
                          "买方1,卖方1,配送方D",
                          unusedT4},
                     });
}

TEST(UniUnion, NewGroupIsHandedBackListedLoggedAndCountedForTheNextCode)
{
    BusinessTestServer server;
    auto answer =
        server.post(kClass, "insert_update_UniUnion", {unionRow("", "", "0003", "新联盟")});
    ASSERT_EQ(answer.codes(), std::vector<std::string>{"1"});
    std::string unionId = answer.value(0, "UNION_ID");
    // The key is used for the list, the deletion and the log below, so nothing after this point
    // makes sense without it.
    ASSERT_FALSE(unionId.empty());

    // The (+) joins keep groups whose region or supervising organisation has no match, with NULL
    // in place of the names.
    auto groups = server.query(
        " SELECT A.*,    B.FULL_NAME AS REGION_NAME,    C.ORG_NAME AS MASTER_ORGNAME  FROM"
        " UNI_UNION A,       BAS_REGION B,       BAS_ORG C  WHERE A.REGION_ID=B.REGION_ID(+)"
        "    AND A.MASTER_ORGID=C.ORG_ID(+)    AND A.LAST_OPERATE <> 'D' ORDER BY A.Union_CODE");
    // Three starting groups and the new one. Codes sort as text, so G1's child comes right after
    // "0001" and the new "0003" is last, at index 3.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[3]["UNION_ID"], unionId);
    EXPECT_EQ(groups[3]["REGION_NAME"], "北京市");
    EXPECT_EQ(groups[3]["MASTER_ORGNAME"], "第一医院");

    // Only top-level groups count towards the next code. The filter looks at ENABLE_FLAG and not
    // at LAST_OPERATE, so a deletion has to set both columns or the deleted code would still be
    // counted.
    auto next = server.query(" SELECT NVL(MAX(Union_CODE)+1,'1') AS CODE  FROM Uni_Union "
                             " WHERE PARENT_ID IS NULL    AND ENABLE_FLAG <> 'D'");
    // Adding 1 turns the text "0003" into a number, so the answer is "4" without leading zeros.
    EXPECT_EQ(cellText(next[0]["CODE"]), "4");

    ASSERT_EQ(server.post(kClass, "delete_UniUnion", {withAudit({{"UNION_ID", unionId}})}).codes(),
              std::vector<std::string>{"1"});
    // Creation is logged as "1" and deletion as "5". The second key is empty because a group is
    // identified by UNION_ID alone.
    EXPECT_EQ(server.changeLog("UNI_UNION", unionId),
              (std::vector<LogRow>{{"", "张三", "1"}, {"", "张三", "5"}}));
    next = server.query(" SELECT NVL(MAX(Union_CODE)+1,'1') AS CODE  FROM Uni_Union "
                        " WHERE PARENT_ID IS NULL    AND ENABLE_FLAG <> 'D'");
    // With the new group deleted, the highest top-level code is "0002" again, which gives 3.
    EXPECT_EQ(cellText(next[0]["CODE"]), "3");
}

} // namespace
} // namespace travo::test
