#pragma once

#include "server/query/ConnectionPool.h"
#include "server/query/QueryLimits.h"
#include "server/query/QueryResult.h"

#include <string>

namespace travo::query {

struct QueryRequest {
    std::string sql; // Oracle text, as the windows send it
    int pageNum = 0; // >= 1 with pageSize >= 1: that page; 0 and 0: every row
    int pageSize = 0;
};

// The query servlet: translates the statement, runs it on a reading connection and pages it.
// One pass over the statement in one snapshot: every row is stepped and counted for the
// total, only the page's rows are decoded.
class QueryServlet {
public:
    QueryServlet(std::string dbFile, QueryLimits limits);

    // Throws QueryRequestError for bad paging values, QueryError for a statement that is
    // refused, fails or runs too long.
    QueryResult run(const QueryRequest& request);

private:
    ConnectionPool pool_;
    QueryLimits limits_;
};

} // namespace travo::query
