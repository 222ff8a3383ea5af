/*
 * Runs tables of post cases and supplies the helpers that build their rows and read their results.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {

// The inner query sorts before group_concat joins. group_concat skips NULLs, so an expression over
// a nullable column needs COALESCE or its row disappears from the list.
std::string listSql(const std::string& expr, const std::string& source, const std::string& order)
{
    return "SELECT group_concat(" + expr + ", ',') FROM (SELECT * FROM " + source + " ORDER BY "
           + order + ") AS listed";
}

void runCases(const std::string& className, const std::vector<PostCase>& cases)
{
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case keeps one case's writes out of the next.
        BusinessTestServer server;
        if (!c.setupSql.empty())
            server.exec(c.setupSql);
        if (c.signedIn.userId != TestServer::testOperator().userId)
            server.signInAs(c.signedIn);
        PostAnswer answer = server.post(className, c.method, c.rows);
        // ASSERT leaves runCases at once, so a status other than 200 also skips the remaining
        // cases.
        ASSERT_EQ(answer.status, 200) << answer.error;
        EXPECT_EQ(answer.codes(), c.codes);
        if (!c.checkSql.empty()) {
            EXPECT_EQ(server.text(c.checkSql).value_or("<no row>"), c.expected);
        }
    }
}

business::ParamRow withAudit(business::ParamRow row)
{
    row.insert(row.end(), {{"LAST_USER", kUserName},
                           {"LAST_USER_ID", "U1"},
                           {"LOG_USER_ID", "U1"},
                           {"LOG_USER_NAME", kUserName}});
    return row;
}

} // namespace travo::test

namespace travo::test {

// A null cell becomes an empty string, and a number keeps its JSON spelling.
std::string cellText(const nlohmann::json& cell)
{
    if (cell.is_null())
        return {};
    return cell.is_string() ? cell.get<std::string>() : cell.dump();
}

} // namespace travo::test
