/*
 * Plans and sends the posts of one load client and records how the server answered them. The
 * content of a post follows from client and index alone, so a run can be repeated and a stored row
 * traced back to its sender. The loop plans a post, sends it and stores its outcome before it
 * moves to the next index. The caller's stop flag and success counter are atomics, so several
 * clients can run on different threads and share them.
 */
#include "MixedPosts.h"

#include "BusinessTestServer.h"

namespace travo::test {

namespace {

struct PlannedPost {
    std::string className;
    std::string methodName;
    business::ParamRows params;
    std::string kind;
    std::string keyName;
};

PlannedPost plan(int client, int index)
{
    std::string tag = std::to_string(client) + "-" + std::to_string(index);
    switch (index % 5) {
    case 0:
        return {"com.notic.NoticManager",
                "insertUpdateNotic",
                {{{"ID", ""},
                  {"START_DATE", "2026-12-18"},
                  {"AFFICHE_TITLE", "通知" + tag},
                  {"UNION_ID", "G1"},
                  {"LAST_USER_ID", "U1"},
                  {"LAST_USER", "张三"}}},
                "SYS_AFFICHE",
                "ID"};
    case 1:
        return {"com.business.admin.TraBuyCatalog",
                "insertUpdateBuyCatalog",
                {{{"CATALOG_ID", ""},
                  {"CATALOG_NAME", "库" + tag},
                  {"BUY_ORGID", "O1"},
                  {"LAST_USER", "张三"}}},
                "TRA_BUY_CATALOG",
                "CATALOG_ID"};
    case 2: {
        // Clients post a price for the same group, seller and product, so they meet on one price
        // while the cost shows who wrote last: client 3 at index 107 posts 3.7.
        std::string cost = std::to_string(client) + "." + std::to_string(index % 100);
        business::ParamRow row{{"PRICE_ID", ""},     {"UNION_ID", "G1"},   {"SALE_ORGID", "O2"},
                               {"PRODUCT_ID", "P1"}, {"COST_PRICE", cost}, {"LAST_USER", "张三"}};
        return {"com.business.admin.UniPrice",
                "insertUpdatePrcUniPriceProduct",
                {row},
                "PRC_UNI_PRICE_PRODUCT",
                "PRICE_ID"};
    }
    case 3: {
        // Codes stay apart between clients while index is below 500: client 2 at index 13 gets
        // 1000 + 200 + 2 = 1202. From 500 on, index / 5 reaches 100 and enters the next client's
        // range.
        std::string code = std::to_string(1000 + client * 100 + index / 5);
        return {"com.business.admin.UniUnion",
                "insert_update_UniUnion",
                {{{"UNION_ID", ""},
                  {"PARENT_ID", ""},
                  {"UNION_CODE", code},
                  {"UNION_NAME", "联盟" + tag},
                  {"MASTER_ORGID", "O1"},
                  {"LOG_USER_NAME", "张三"}}},
                "UNI_UNION",
                "UNION_ID"};
    }
    default: {
        // The rule code depends on the client alone, so indexes 4, 9 and 14 address the same rule
        // with a new value.
        std::string value = std::to_string(index);
        return {"com.business.admin.RuleManager",
                "insertUpdateOrgRule",
                {{{"ORG_ID", "O1"},
                  {"RULE_CODE", "LOAD_" + std::to_string(client)},
                  {"RULE_VALUE", value},
                  {"VALUE_TYPE", "S"},
                  {"LAST_OPERATE", "1"},
                  {"LAST_USER", "张三"}}},
                "UNI_ORG_RULE",
                "RULE_CODE"};
    }
    }
}

} // namespace

std::vector<PostOutcome> runMixedPosts(const std::string& url, int client, int count,
                                       const std::atomic<bool>& stop, std::atomic<int>& answeredOk)
{
    std::vector<PostOutcome> outcomes;
    // The flag is read between posts, so a post already sent is still recorded.
    for (int index = 0; index < count && !stop; ++index) {
        PlannedPost post = plan(client, index);
        PostAnswer answer = postTo(url, post.className, post.methodName, post.params);
        PostOutcome outcome{post.kind, {}, answer.status, answer.value(0, "RESULT_CODE")};
        if (outcome.code == "1") {
            outcome.key = answer.value(0, post.keyName);
            ++answeredOk;
        }
        outcomes.push_back(std::move(outcome));
        // The unanswered post is already stored here, so it ends the list with status 0.
        if (answer.status == 0)
            break; // the server is gone
    }
    return outcomes;
}

} // namespace travo::test
