// Business posts run one at a time, each in a transaction that a failing method rolls back.
#include "server/http/BusinessServlet.h"
#include "server/business/BusinessRegistry.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/IdGenerator.h"
#include "server/http/HttpError.h"
#include "server/query/QueryServlet.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace travo::test {
namespace {

using business::ParamRow;
using business::ParamRows;

// Inserts one organisation per row and answers its generated id; "FAIL" in a row makes the
// method fail after it has written.
ParamRows addOrganisations(db::Connection& connection, const ParamRows& params)
{
    ParamRows results;
    for (const ParamRow& row : params) {
        std::string id = db::nextId(connection, "BAS_ORG");
        db::Statement insert(connection, "INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, LAST_OPERATE)"
                                         " VALUES (?, ?, '1')");
        insert.bind(1, id).bind(2, *business::findParam(row, "ORG_NAME")).run();
        // Checked after the insert has run, so the failing row itself is among the writes that
        // have to be rolled back.
        if (business::findParam(row, "FAIL"))
            throw business::BusinessError("refused after writing");
        // Callers read the id by position: pair 0 is the result code, pair 1 the generated ORG_ID.
        results.push_back({{"RESULT_CODE", "1"}, {"ORG_ID", id}});
    }
    return results;
}

// Member order matters: the server comes first because the servlet opens its database file, and
// the registry precedes the servlet that is built on it. Destruction runs the other way, so the
// servlet goes before both.
class BusinessServletTest : public ::testing::Test {
protected:
    BusinessServletTest() : servlet(db::openWritable(server.dbFile()), registry)
    {
        // Added after the servlet was built, so the tests also rely on the servlet looking methods
        // up at call time.
        registry.add("test.Orgs", "add", addOrganisations);
    }

    std::int64_t organisations()
    {
        // A new read-only connection for each count sees committed rows only, not what the
        // servlet's own connection may still have open.
        db::Connection reader = db::openReadOnly(server.dbFile());
        db::Statement count(reader, "SELECT COUNT(*) FROM BAS_ORG");
        count.step();
        return count.integer(0);
    }

    TestServer server;
    business::BusinessRegistry registry;
    http::BusinessServlet servlet;
};

TEST_F(BusinessServletTest, AFailingMethodLeavesNothingBehind)
{
    ParamRows results =
        servlet.call("test.Orgs", "add", {{{"ORG_NAME", "a"}}, {{"ORG_NAME", "b"}}}, nullptr);
    ASSERT_EQ(results.size(), 2u);
    // Two rows of one post must get different ids.
    EXPECT_NE(results[0][1].second, results[1][1].second);
    EXPECT_EQ(organisations(), 2);

    // By the time "d" fails, both "c" and "d" have been inserted. A count still at 2 shows that
    // the whole post was undone, not just its last row.
    EXPECT_THROW(servlet.call("test.Orgs", "add",
                              {{{"ORG_NAME", "c"}}, {{"ORG_NAME", "d"}, {"FAIL", "1"}}}, nullptr),
                 business::BusinessError);
    EXPECT_EQ(organisations(), 2);
}

TEST_F(BusinessServletTest, UnknownClassesAndMethodsAreNamed)
{
    try {
        servlet.call("test.Orgs", "remove", {}, nullptr);
        FAIL() << "no error";
    } catch (const http::HttpError& error) {
        EXPECT_EQ(error.status(), 404);
        // The message has to carry both the method and the class that were asked for, so that a
        // caller can tell which of the two is wrong.
        EXPECT_NE(std::string(error.what()).find("remove"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("test.Orgs"), std::string::npos);
    }
}

TEST_F(BusinessServletTest, ConcurrentPostsAndQueriesNeverMeetABusyDatabase)
{
    // Reads go through a servlet of their own on the same file, so they overlap with the posts
    // instead of queueing behind them.
    query::QueryServlet reader(server.dbFile(), query::QueryLimits{});
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                // Caught inside the thread, since an exception leaving a thread function would end
                // the whole test program. A failed post also skips the query of its round.
                try {
                    servlet.call("test.Orgs", "add",
                                 {{{"ORG_NAME", std::to_string(t) + "-" + std::to_string(i)}}},
                                 nullptr);
                    reader.run({"SELECT COUNT(*) AS N FROM BAS_ORG", 0, 0, {}, {}});
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    // 6 threads times 40 posts of one row each; a lost insert would show here even if no call had
    // thrown.
    EXPECT_EQ(organisations(), 240);
}

} // namespace
} // namespace travo::test
