#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace travo::test {

// What one post of the load runs answered.
struct PostOutcome {
    std::string kind; // table whose key the post handed back
    std::string key; // the key handed back ("" when refused or failed)
    int status = 0; // HTTP status, 0 without an answer
    std::string code; // RESULT_CODE of row 0
};

// One client of a load run: posts a fixed mix of business methods against the platform
// fixture (new announcements, drug stores and groups, one shared price row, one rule per
// client) until `count` posts are done, `stop` is set, or the server stops answering.
std::vector<PostOutcome> runMixedPosts(const std::string& url, int client, int count,
                                       const std::atomic<bool>& stop, std::atomic<int>& answeredOk);

} // namespace travo::test
