/*
 * Moves products in and out of a group and checks that each posted row gets its own answer and
 * that a refused row leaves its neighbours alone. Moving out soft-deletes the UNI_PRODUCT row and
 * moving in again revives it. The second test takes P2 through both steps, watching the candidate
 * query and the change log.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.business.admin.Uni_Product";

ParamRow productRow(const std::string& product, const std::string& unionId = "G1")
{
    return withAudit({{"UNION_ID", unionId}, {"PRODUCT_ID", product}});
}

// The WHERE rides along in the table argument, so only rows of G1 are listed.
const std::string kProducts =
    listSql("PRODUCT_ID || LAST_OPERATE", "UNI_PRODUCT WHERE UNION_ID = 'G1'", "PRODUCT_ID");

TEST(UniProduct, EachRowStandsAlone)
{
    // P1 is already live and answers "-1", the soft-deleted P2 is revived with "1", and the
    // disabled P3 and the unknown P9 answer "0".
    runCases(kClass, {
                         {"live row, revived row, disabled product, unknown product",
                          "move_in_Uni_Product",
                          {productRow("P1"), productRow("P2"), productRow("P3"), productRow("P9")},
                          {"-1", "1", "0", "0"},
                          kProducts,
                          "P11,P21"},
                         {"only the accepted row is logged",
                          "move_in_Uni_Product",
                          {productRow("P1"), productRow("P2"), productRow("P3")},
                          {"-1", "1", "0"},
                          "SELECT group_concat(KEY_ID2 || OPTION_TYPE) FROM SYS_UPDATE_LOG",
                          "P21"},
                         {"new row in another group",
                          "move_in_Uni_Product",
                          {productRow("P1", "G3")},
                          {"1"},
                          "SELECT LAST_OPERATE FROM UNI_PRODUCT WHERE UNION_ID = 'G3'",
                          "1"},
                         {"a refused row in the middle keeps the rows around it",
                          "move_out_Uni_Product",
                          {productRow("P2"), productRow("P1")},
                          {"0", "1"},
                          kProducts,
                          "P1D,P2D"},
                     });
}

TEST(UniProduct, MovedInProductLeavesTheCandidatesAndIsLoggedUnderBothKeys)
{
    BusinessTestServer server;
    // The outer join with B.PRODUCT_ID IS NULL keeps the enabled products that are not live in G1.
    // NVL is needed because NULL <> 'D' is not true in SQL, so rows without LAST_OPERATE would be
    // lost. Only P2 qualifies at first: P1 is in the group and P3 is disabled.
    const std::string candidates =
        " SELECT '0' AS SELECTED,A.* FROM BAS_PRODUCT A,    ( SELECT A.PRODUCT_ID        FROM"
        " UNI_PRODUCT A        WHERE A.UNION_ID='G1'         AND nvl(A.LAST_OPERATE,'null') <>"
        " 'D'        ) B  WHERE NVL(A.LAST_OPERATE,'NULL')<>'D'    AND"
        " A.PRODUCT_ID=B.PRODUCT_ID(+)    AND A.ENABLE_FLAG='1'    AND B.PRODUCT_ID IS  NULL ";
    ASSERT_EQ(server.query(candidates).size(), 1u);
    auto answer = server.post(kClass, "move_in_Uni_Product", {productRow("P2")});
    EXPECT_EQ(answer.value(0, "PRODUCT_ID"), "P2");
    EXPECT_TRUE(server.query(candidates).empty());
    server.post(kClass, "move_out_Uni_Product", {productRow("P2")});
    // The log viewer of the product list reads both keys.
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM SYS_UPDATE_LOG WHERE TABLE_NAME = 'UNI_PRODUCT'"
                           " AND KEY_ID1 = 'G1' AND KEY_ID2 = 'P2'"),
              2);
    // The log writes moving out as "5", although the product row itself is marked "D".
    EXPECT_EQ(server.changeLog("UNI_PRODUCT", "G1"),
              (std::vector<LogRow>{{"P2", "张三", "1"}, {"P2", "张三", "5"}}));
}

} // namespace
} // namespace travo::test
