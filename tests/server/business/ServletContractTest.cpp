/*
 * Checks what the server does with posts it cannot map to a business method or whose parameters
 * are incomplete. Such posts must fail with an HTTP status and leave the database alone, whereas
 * an extra parameter does no harm.
 */
#include "BusinessTestServer.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

TEST(BusinessServlet, UnknownNamesAndMalformedPostsAreRefusedAndChangeNothing)
{
    BusinessTestServer server;
    // G3 can be deleted by a correct post, as the next test shows, so a wrong dispatch would have
    // an effect.
    auto unknownClass =
        server.post("com.business.admin.NoSuch", "delete_UniUnion", {{{"UNION_ID", "G3"}}});
    EXPECT_EQ(unknownClass.status, 404);
    EXPECT_NE(unknownClass.error.find("com.business.admin.NoSuch"), std::string::npos);
    auto unknownMethod =
        server.post("com.business.admin.UniUnion", "drop_UniUnion", {{{"UNION_ID", "G3"}}});
    EXPECT_EQ(unknownMethod.status, 404);
    EXPECT_NE(unknownMethod.error.find("drop_UniUnion"), std::string::npos);

    // A missing required name refuses the whole post, here after an accepted first row.
    auto missing = server.post("com.business.admin.Uni_Product", "move_in_Uni_Product",
                               {{{"UNION_ID", "G1"}, {"PRODUCT_ID", "P2"}}, {{"UNION_ID", "G1"}}});
    EXPECT_EQ(missing.status, 400);
    EXPECT_NE(missing.error.find("PRODUCT_ID"), std::string::npos);
    // The first row alone was complete; P2 still being marked D shows it was not applied.
    EXPECT_EQ(server.text("SELECT LAST_OPERATE FROM UNI_PRODUCT WHERE PRODUCT_ID = 'P2'"), "D");

    EXPECT_EQ(server.post("com.business.admin.UniUnion", "delete_UniUnion", {}).status, 400);
    // Covers the four refused posts together, since they share one server.
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM SYS_UPDATE_LOG"), 0);
}

TEST(BusinessServlet, UnknownParameterNamesAreIgnored)
{
    BusinessTestServer server;
    auto answer = server.post("com.business.admin.UniUnion", "delete_UniUnion",
                              {{{"SOMETHING_NEW", "x"}, {"UNION_ID", "G3"}}});
    EXPECT_EQ(answer.codes(), std::vector<std::string>{"1"});
}

} // namespace
} // namespace travo::test
