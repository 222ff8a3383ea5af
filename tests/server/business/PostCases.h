#pragma once

#include "BusinessTestServer.h"

#include <string>
#include <vector>

namespace travo::test {

using ParamRow = business::ParamRow;

// One post against a fresh fixture, the result codes it must answer and one value read
// from the database afterwards (empty checkSql: nothing read).
struct PostCase {
    std::string name;
    std::string method;
    business::ParamRows rows;
    std::vector<std::string> codes;
    std::string checkSql;
    std::string expected;
    std::string setupSql = {}; // run on the fixture before the post
    auth::Operator signedIn = TestServer::testOperator(); // who makes the post
};

// The check query most cases read: expr over the rows of source (a table, optionally with
// WHERE), in the given order, joined with commas.
std::string listSql(const std::string& expr, const std::string& source, const std::string& order);

void runCases(const std::string& className, const std::vector<PostCase>& cases);

// The row with the signed-in user's audit values appended, as the windows post them.
business::ParamRow withAudit(business::ParamRow row);

inline const std::string kUserName = "张三";

} // namespace travo::test

namespace travo::test {

// A query answer's cell as text (numbers as the server printed them).
std::string cellText(const nlohmann::json& cell);

} // namespace travo::test
