/*
 * Checks the rules that keep the tree of organisations consistent when nodes are added, moved or
 * deleted. The fixture starts each case with O1 at the top and O2 below it, while O3 is not yet in
 * the tree and serves as the newcomer. The table of cases compares the whole tree after most
 * posts, so an unwanted change to another node shows up too. The second test reads the tree and
 * the next free code through queries instead, to prove that a posted node is visible there.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.business.basedata.OrgAffiliationManager";

// The id is the organisation that holds the node now and org the one that shall hold it
// afterwards. They are equal when only the code changes, and id is empty for a new node. For
// example, id O1 with org O3 hands the top node over to O3.
ParamRow nodeRow(const std::string& id, const std::string& org, const std::string& parent,
                 const std::string& code, const std::string& level)
{
    return withAudit({{"ID", id},
                      {"ORG_ID", org},
                      {"PARENT_ORGID", parent},
                      {"TREE_CODE", code},
                      {"TREE_LEVEL", level}});
}

// Prints a node as organisation<parent:code and then its flag, so O2<O1:0001011 is O2 below O1
// with code 000101 and flag 1. Deleted nodes are not filtered out; they show up with D at the end.
const std::string kTree =
    listSql("ORG_ID || '<' || COALESCE(PARENT_ORGID, '-') || ':' || TREE_CODE || ENABLE_FLAG",
            "BAS_ORG_AFFILIATION", "TREE_CODE, ORG_ID");

// A code has four digits at level 1 and two more for each further level: 0001, 000101, 00010101. A
// child's code starts with its parent's, so 00020101 is refused below O2, whose code is 000101.
// The two clash cases break one rule at a time: O2 is posted with the free code 0002 and answers
// -2, while the newcomer O3 is posted with the taken 0001 and answers -1. In the last case the
// setup marks O2's node as deleted, and the count of 2 shows that a new row is added beside the
// old one instead of reviving it.
TEST(OrgAffiliation, NodesAreCheckedForOrganisationCodeAndChildren)
{
    runCases(kClass, {
                         {"new child below O2",
                          "insertUpdateOrgAffiliation",
                          {nodeRow("", "O3", "O2", "00010101", "3")},
                          {"1"},
                          kTree,
                          "O1<-:00011,O2<O1:0001011,O3<O2:000101011"},
                         {"organisation already in the tree",
                          "insertUpdateOrgAffiliation",
                          {nodeRow("", "O2", "", "0002", "1")},
                          {"-2"},
                          kTree,
                          "O1<-:00011,O2<O1:0001011"},
                         {"code taken",
                          "insertUpdateOrgAffiliation",
                          {nodeRow("", "O3", "", "0001", "1")},
                          {"-1"},
                          kTree,
                          "O1<-:00011,O2<O1:0001011"},
                         {"code not below the parent's",
                          "insertUpdateOrgAffiliation",
                          {nodeRow("", "O3", "O2", "00020101", "3")},
                          {"0"},
                          "",
                          ""},
                         {"level does not match the code",
                          "insertUpdateOrgAffiliation",
                          {nodeRow("", "O3", "", "0002", "2")},
                          {"0"},
                          "",
                          ""},
                         {"children follow their node to its new organisation",
                          "insertUpdateOrgAffiliation",
                          {nodeRow("O1", "O3", "", "0001", "1")},
                          {"1"},
                          kTree,
                          "O3<-:00011,O2<O3:0001011"},
                         {"the code of a node with children stays",
                          "insertUpdateOrgAffiliation",
                          {nodeRow("O1", "O1", "", "0005", "1")},
                          {"0"},
                          kTree,
                          "O1<-:00011,O2<O1:0001011"},
                         {"a leaf may change its code",
                          "insertUpdateOrgAffiliation",
                          {nodeRow("O2", "O2", "O1", "000102", "2")},
                          {"1"},
                          kTree,
                          "O1<-:00011,O2<O1:0001021"},
                         {"deleting a node with children",
                          "deleteOrgAffiliation",
                          {withAudit({{"ORG_ID", "O1"}, {"ENABLE_FLAG", "D"}})},
                          {"-1"},
                          kTree,
                          "O1<-:00011,O2<O1:0001011"},
                         {"deleting a leaf marks ENABLE_FLAG",
                          "deleteOrgAffiliation",
                          {withAudit({{"ORG_ID", "O2"}, {"ENABLE_FLAG", "D"}})},
                          {"1"},
                          kTree,
                          "O1<-:00011,O2<O1:000101D"},
                         {"a deleted node's organisation and code are free",
                          "insertUpdateOrgAffiliation",
                          {nodeRow("", "O2", "O1", "000101", "2")},
                          {"1"},
                          "SELECT COUNT(*) FROM BAS_ORG_AFFILIATION WHERE ORG_ID = 'O2'",
                          "2",
                          "UPDATE BAS_ORG_AFFILIATION SET ENABLE_FLAG = 'D' WHERE ORG_ID = 'O2'"},
                     });
}

TEST(OrgAffiliation, TheWindowsTreeShowsTheNewNodeAndTheNextCodeCountsIt)
{
    BusinessTestServer server;
    ASSERT_EQ(
        server.post(kClass, "insertUpdateOrgAffiliation", {nodeRow("", "O3", "O1", "000102", "2")})
            .codes(),
        std::vector<std::string>{"1"});
    auto tree = server.query(" SELECT A.*,    B.ORG_ABBR,    B.ORG_NAME  FROM BAS_ORG_AFFILIATION"
                             " A,       BAS_ORG B  WHERE A.ORG_ID=B.ORG_ID      AND"
                             " B.LAST_OPERATE <>'D'      and a.enable_flag <> 'D' ORDER BY"
                             " A.TREE_CODE");
    // The size is asserted first because the checks below index into the list. Codes sort as 0001,
    // 000101, 000102, which puts the new node at index 2.
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[2]["ORG_NAME"], "东方药业");
    EXPECT_EQ(tree[2]["TREE_LEVEL"], "2");
    auto next = server.query(" SELECT nvl(Max(TREE_CODE)+1,'01') AS CODE  FROM"
                             " BAS_ORG_AFFILIATION  WHERE PARENT_ORGID='O1' and enable_flag"
                             " <>'D' ");
    // Adding 1 makes a number of the code, so the highest child code 000102 becomes 103 without
    // its leading zeros. The cell may then be a JSON number, which cellText turns into text for
    // the comparison.
    EXPECT_EQ(cellText(next[0]["CODE"]), "103");
    // The log is looked up by the organisation, not by a key of the affiliation row.
    EXPECT_EQ(server.changeLog("BAS_ORG_AFFILIATION", "O3").size(), 1u);
}

} // namespace
} // namespace travo::test
