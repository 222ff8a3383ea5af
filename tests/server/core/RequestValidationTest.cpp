// Malformed requests get 400 with a message, unknown routes and methods 404, and the server
// keeps answering.
#include "ServerClient.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

// One malformed request and the status it must get; what is only the label printed when the case
// fails.
struct BadRequest {
    const char* what;
    std::string path;
    std::string body;
    int status;
};

// Builds a query body whose extra field x holds arrays nested depth levels deep; nested(2) ends in
// "x": [[]]}. The brackets are balanced, so the text is valid JSON at every depth.
std::string nested(int depth)
{
    return R"({"sql": "SELECT 1", "pageNum": 0, "pageSize": 0, "x": )" + std::string(depth, '[')
           + std::string(depth, ']') + "}";
}

const std::string kQuery = "/VelmoraSelectServlet";
const std::string kBusiness = "/VelmoraServlet";

TEST(RequestValidation, MalformedRequestsAreAnsweredWithTheirProblem)
{
    TestServer server;
    ServerClient client(server.port(), server.token());
    // Query bodies around a statement that is fine on its own.
    auto query = [](const std::string& fields) {
        // The fields are spliced in as raw text after sql, so they must be JSON members without
        // braces: "pageSize": 0 gives a body with sql and pageSize but no pageNum.
        return R"({"sql": "SELECT ORG_ID FROM BAS_ORG", )" + fields + "}";
    };
    // Supplies a className and a methodName, so that a case built with it is wrong only in the
    // shape of its params.
    auto business = [](const std::string& params) {
        return R"({"className": "a.B", "methodName": "m", "params": )" + params + "}";
    };
    // The statuses separate the stages of refusal: 400 for a body of the wrong shape, 413 for one
    // that is too large, 422 for a well-formed request whose SQL is not accepted, 404 for a class
    // that does not exist. The huge page number, 99999999999, does not fit a 32-bit integer, and
    // pagesize with a small s must be reported instead of ignored.
    const BadRequest cases[] = {
        {"not JSON", kQuery, "{\"sql\": ", 400},
        {"empty body", kQuery, "", 400},
        {"an array", kQuery, "[1, 2]", 400},
        {"sql missing", kQuery, R"({"pageNum": 0, "pageSize": 0})", 400},
        {"sql a number", kQuery, R"({"sql": 5, "pageNum": 0, "pageSize": 0})", 400},
        {"sql blank", kQuery, R"({"sql": "  ", "pageNum": 0, "pageSize": 0})", 400},
        {"pageNum missing", kQuery, query(R"("pageSize": 0)"), 400},
        {"pageNum text", kQuery, query(R"("pageNum": "1", "pageSize": 5)"), 400},
        {"pageNum decimal", kQuery, query(R"("pageNum": 1.5, "pageSize": 5)"), 400},
        {"pageNum huge", kQuery, query(R"("pageNum": 99999999999, "pageSize": 5)"), 400},
        {"negative page", kQuery, query(R"("pageNum": -1, "pageSize": 5)"), 400},
        {"page without size", kQuery, query(R"("pageNum": 1, "pageSize": 0)"), 400},
        {"queryType 3", kQuery, query(R"("pageNum": 0, "pageSize": 0, "queryType": 3)"), 400},
        {"unknown field", kQuery, query(R"("pageNum": 0, "pagesize": 0)"), 400},
        {"deep nesting", kQuery, nested(5000), 400},
        {"huge body", kQuery, std::string(9 * 1024 * 1024, ' '), 413},
        {"outside the subset", kQuery,
         R"({"sql": "SELEC ORG_ID FROM BAS_ORG", "pageNum": 0, "pageSize": 0})", 422},
        {"unknown table", kQuery,
         R"({"sql": "SELECT X FROM NO_SUCH_TABLE", "pageNum": 0, "pageSize": 0})", 422},
        {"params not rows", kBusiness, business(R"({"x": 1})"), 400},
        {"pair of three", kBusiness, business(R"([[["A", "1", "2"]]])"), 400},
        {"value a number", kBusiness, business(R"([[["A", 1]]])"), 400},
        {"className missing", kBusiness, R"({"methodName": "m", "params": []})", 400},
        {"unknown class", kBusiness,
         R"({"className": "com.no.Such", "methodName": "doIt", "params": []})", 404},
    };
    for (const BadRequest& c : cases) {
        JsonReply reply = client.post(c.path, c.body);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text;
        // This has to stop the test, because value() in the next check throws when the body is not
        // a JSON object.
        ASSERT_TRUE(reply.body.is_object()) << c.what << ": " << reply.text;
        EXPECT_FALSE(reply.body.value("error", "").empty()) << c.what;
    }
    // The same server has now taken every bad request, the deep nesting and the 9 MiB body
    // included, and must still answer a good one.
    EXPECT_EQ(client.query("SELECT ORG_ID FROM BAS_ORG").status, 200);
}

TEST(RequestValidation, UnknownRoutesAndMethodsAreNamedInA404)
{
    TestServer server;
    ServerClient client(server.port(), server.token());
    // The params are a proper row of name and value pairs, so only the unknown class can be the
    // reason for the 404.
    JsonReply unknownMethod = client.post(
        kBusiness,
        R"({"className": "com.no.Such", "methodName": "doIt", "params": [[["A", "1"]]]})");
    EXPECT_EQ(unknownMethod.status, 404);
    std::string message = unknownMethod.body.value("error", "");
    EXPECT_NE(message.find("com.no.Such"), std::string::npos) << message;
    EXPECT_NE(message.find("doIt"), std::string::npos) << message;

    JsonReply wrongRoute = client.post("/NoServlet", "{}");
    EXPECT_EQ(wrongRoute.status, 404);
    EXPECT_TRUE(wrongRoute.body.contains("error")) << wrongRoute.text;
    // The query path is served for POST only; another HTTP method on it counts as an unknown route
    // and gets 404, not 405.
    EXPECT_EQ(client.get(kQuery).status, 404);
}

} // namespace
} // namespace travo::test
