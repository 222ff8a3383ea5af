// A transaction that an earlier statement failed on PostgreSQL must not be reported as done.
#include "StandbyCluster.h"

#include "server/db/Connection.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

// A failure caught inside a post (cleaning up, say) leaves PostgreSQL's transaction aborted;
// its COMMIT then rolls back without an error, and the post would be answered as saved.
TEST(CommitTest, AnAbortedTransactionFailsToCommitAndKeepsNothing)
{
    StandbyCluster* cluster = StandbyCluster::shared();
    if (!cluster)
        GTEST_SKIP() << "no PostgreSQL server on this machine";
    db::Connection connection = db::Connection::openPostgres(cluster->primaryUri());
    connection.exec("CREATE TABLE IF NOT EXISTS commit_probe (x INT)");
    {
        db::Transaction transaction(connection);
        connection.exec("INSERT INTO commit_probe VALUES (1)");
        try {
            connection.exec("SELECT 1 / 0");
        } catch (const db::DbError&) {
            // caught, as a cleanup step would
        }
        EXPECT_THROW(transaction.commit(), db::DbError);
    }
    db::Statement count(connection, "SELECT count(*) FROM commit_probe");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 0);
}

} // namespace
} // namespace travo::test
