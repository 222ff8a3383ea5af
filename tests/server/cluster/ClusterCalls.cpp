/*
 * Builds the requests the cluster tests share and reads their replies. A sign-in yields the token
 * for later calls and the user values that announcementPost writes into its row, and
 * announcementsTitled then counts what was stored under a title.
 */
#include "ClusterCalls.h"

#include "StandbyCluster.h"

#include <nlohmann/json.hpp>

namespace travo::test {

SignedIn signInOver(int port)
{
    const nlohmann::json request = {{"userCode", "admin"}, {"password", StandbyCluster::kPassword}};
    const JsonReply reply = ServerClient(port).post("/session", request.dump());
    // Checked first because value() throws on JSON that is not an object.
    if (reply.status != 200 || !reply.body.is_object())
        return {};
    return {reply.body.value("token", ""), reply.body["user"].value("UserId", ""),
            reply.body["user"].value("UserName", "")};
}

std::string demoGroup()
{
    // Read once and kept, also when several load threads post at the same time. The cluster must
    // exist, so callers skip their test first when shared() is null.
    static const std::string group = pgValue(
        StandbyCluster::shared()->primaryUri(),
        "SELECT union_id FROM uni_union WHERE last_operate = '1' ORDER BY union_id LIMIT 1");
    return group;
}

std::string announcementPost(const SignedIn& user, const std::string& title)
{
    // array() keeps the row a list of name and value pairs; a plain braced list would become an
    // object.
    const nlohmann::json row = nlohmann::json::array({{"ID", ""},
                                                      {"START_DATE", "2026-12-18"},
                                                      {"AFFICHE_TITLE", title},
                                                      {"UNION_ID", demoGroup()},
                                                      {"LAST_USER_ID", user.userId},
                                                      {"LAST_USER", user.userName}});
    const nlohmann::json post = {{"className", "com.notic.NoticManager"},
                                 {"methodName", "insertUpdateNotic"},
                                 {"params", nlohmann::json::array({row})}};
    return post.dump();
}

int announcementsTitled(const ServerClient& client, const std::string& title)
{
    const JsonReply reply =
        client.query("SELECT ID FROM SYS_AFFICHE WHERE AFFICHE_TITLE = '" + title + "'");
    // -1 keeps a failed query apart from a count of 0.
    return reply.status == 200 ? reply.body.value("total", -1) : -1;
}

} // namespace travo::test
