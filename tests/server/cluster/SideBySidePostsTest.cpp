// Posts that share nothing but neighbouring ids, each SERIALIZABLE on its own writing
// connection as the writer pool runs them: none may fail for a conflict of the other's.
#include "ClusterCalls.h"
#include "StandbyCluster.h"

#include "server/business/BusinessRegistry.h"
#include "server/db/Connection.h"
#include "server/db/IdBlocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace travo::test {
namespace {

business::ParamRows newAnnouncement(const std::string& title)
{
    const std::string primary = StandbyCluster::shared()->primaryUri();
    static const std::string userId =
        pgValue(primary, "SELECT user_id FROM usr_user WHERE user_code = 'admin'");
    static const std::string userName =
        pgValue(primary, "SELECT user_name FROM usr_user WHERE user_code = 'admin'");
    return {{{"ID", ""},
             {"START_DATE", "2026-12-18"},
             {"AFFICHE_TITLE", title},
             {"UNION_ID", demoGroup()},
             {"LAST_USER_ID", userId},
             {"LAST_USER", userName}}};
}

// Three writers in the order that makes the middle one a pivot had the posts read what the
// others write: each post runs whole before the next begins its own, and the commits go in
// the opposite order. The ids come from one block, so the rows land side by side.
TEST(SideBySidePosts, NewAnnouncementsWithNeighbouringIdsAllCommit)
{
    StandbyCluster* cluster = StandbyCluster::shared();
    if (!cluster)
        GTEST_SKIP() << "no PostgreSQL server on this machine";
    business::BusinessRegistry registry;
    business::registerBusinessMethods(registry);
    const business::BusinessHandler* save =
        registry.find("com.notic.NoticManager", "insertUpdateNotic");
    ASSERT_NE(save, nullptr);
    db::IdBlocks ids([cluster] { return db::Connection::openPostgres(cluster->primaryUri()); });
    const db::IdBlocks::Scope scope(&ids);

    constexpr int kWriters = 3;
    std::vector<std::unique_ptr<db::Connection>> writers;
    std::vector<std::optional<db::Transaction>> posts(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(
            std::make_unique<db::Connection>(db::Connection::openPostgres(cluster->primaryUri())));
        posts[w].emplace(*writers.back());
        const auto results = (*save)(*writers.back(), newAnnouncement("并行" + std::to_string(w)));
        ASSERT_EQ(results.at(0).at(0).second, "1");
    }
    for (int w = kWriters - 1; w >= 0; --w) {
        SCOPED_TRACE("writer " + std::to_string(w));
        EXPECT_NO_THROW(posts[w]->commit());
    }
    posts.clear();
    EXPECT_EQ(pgValue(cluster->primaryUri(),
                      "SELECT count(*) FROM sys_affiche WHERE affiche_title LIKE '并行%'"),
              "3");
}

} // namespace
} // namespace travo::test
