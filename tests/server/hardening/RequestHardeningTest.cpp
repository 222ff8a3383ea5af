// Bodies that are malformed in ways a JSON parser alone lets through are 400s that name the
// problem, and nothing of them is stored.
#include "ServerClient.h"
#include "server/business/ParamReader.h"
#include "server/business/Refusal.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <string>

namespace travo::test {
namespace {

// Posts hand-written JSON to the query and business endpoints and expects a 400 whose error text
// names the fault, then checks that the price type table is still empty. The bodies are assembled
// as plain text so that out-of-range numbers and escaped NULs reach the server exactly as written.
// A second test skips HTTP and calls ParamReader directly to check the length limit on audit
// fields.
const std::string kQuery = "/VelmoraSelectServlet";
const std::string kBusiness = "/VelmoraServlet";

struct Body {
    const char* what;
    std::string path;
    std::string body;
    std::string said; // part of the error message
};

// pageNum goes in without quotes, so a case can supply any number spelling, such as 1e999999.
std::string queryWith(const std::string& pageNum)
{
    return R"({"sql": "SELECT ORG_ID FROM BAS_ORG", "pageNum": )" + pageNum
           + R"(, "pageSize": 10})";
}

// params is inserted as raw text and may run on past its own value: the 1e400 case closes the
// array and adds a further field "x" beside it.
std::string postOf(const std::string& params)
{
    return R"({"className": "com.business.admin.UniPrice", "methodName":)"
           R"( "insertUpdatePrcUniPriceType", "params": )"
           + params + "}";
}

// rows(2) gives [[["PRICE_ID", ""]],[["PRICE_ID", ""]]], two rows of one name and value pair each.
std::string rows(int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + R"([["PRICE_ID", ""]])";
    return text + "]";
}

TEST(RequestHardening, MalformedValuesAre400sNamingTheProblem)
{
    TestServer server;
    ServerClient client(server.port(), server.token());
    const Body cases[] = {
        {"exponent past any double", kQuery, queryWith("1e999999"), "out of range"},
        {"a hundred thousand digits", kQuery, queryWith(std::string(100000, '9')), "out of range"},
        {"1e400 in a business body", kBusiness, postOf(R"([[["A", "1"]]], "x": 1e400)"),
         "out of range"},
        {"NUL in a statement", kQuery,
         R"({"sql": "SELECT ORG_ID FROM BAS_ORG WHERE ORG_ID = 'a\u0000' OR 1 = 1",)"
         R"( "pageNum": 0, "pageSize": 0})",
         "NUL character"},
        {"NUL in a posted value", kBusiness, postOf(R"([[["PRICE_NAME", "a\u0000b"]]])"),
         "NUL character"},
        {"NUL in a parameter name", kBusiness, postOf(R"([[["PRICE\u0000NAME", "a"]]])"),
         "\"PRICE\\u0000NAME\""},
        {"NUL in a method name", kBusiness,
         R"({"className": "com.business.admin.UniPrice", "methodName": "insert\u0000X",)"
         R"( "params": []})",
         "\"insert\\u0000X\""},
        {"unknown field with a NUL", kQuery,
         R"({"sql": "SELECT 1 FROM DUAL", "pageNum": 0, "pageSize": 0, "pa\u0000ge": 1})",
         "\"pa\\u0000ge\""},
        {"a post of too many rows", kBusiness, postOf(rows(5001)), "at most 5000 parameter rows"},
    };
    for (const Body& c : cases) {
        JsonReply reply = client.post(c.path, c.body);
        EXPECT_EQ(reply.status, 400) << c.what << ": " << reply.text.substr(0, 300);
        // This must be an ASSERT, because value() throws on JSON that is not an object.
        ASSERT_TRUE(reply.body.is_object()) << c.what << ": " << reply.text.substr(0, 300);
        EXPECT_NE(reply.body.value("error", "").find(c.said), std::string::npos)
            << c.what << ": " << reply.text.substr(0, 300);
    }
    // The count comes after the loop, so a row stored by any of the refused posts would show up
    // here.
    JsonReply stored = client.query("SELECT COUNT(*) FROM PRC_UNI_PRICE_TYPE");
    ASSERT_EQ(stored.status, 200) << stored.text;
    EXPECT_EQ(stored.body["rows"][0][0], 0);
}

TEST(RequestHardening, AuditFieldsAreLengthLimitedLikeOtherTexts)
{
    // The two lengths lie on either side of the limit: exactly kMaxAuditChars passes and one more
    // is refused. Each row carries a single field, so audit() must also accept the absence of the
    // others.
    const std::string fits(business::kMaxAuditChars, 'u');
    const std::string longer(business::kMaxAuditChars + 1, 'u');
    for (const char* field : {"LAST_USER", "LAST_USER_ID", "LOG_USER_ID", "LOG_USER_NAME"}) {
        business::ParamRow fitting{{field, fits}};
        business::ParamRow tooLong{{field, longer}};
        EXPECT_NO_THROW(business::ParamReader(fitting).audit()) << field;
        EXPECT_THROW(business::ParamReader(tooLong).audit(), business::Refusal) << field;
    }
}

} // namespace
} // namespace travo::test
