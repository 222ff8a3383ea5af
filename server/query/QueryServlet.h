#pragma once

#include "server/query/ConnectionPool.h"
#include "server/query/HeldReadings.h"
#include "server/query/QueryLimits.h"
#include "server/sql/TranslationCache.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace travo::query {

class PostgresQueryServlet;
class ReadRouting;

struct QueryRequest {
    std::string sql; // Oracle text, as the windows send it
    int pageNum = 0; // >= 1 with pageSize >= 1: that page; 0 and 0: every row
    int pageSize = 0;
    // A whole list read part by part from one snapshot: "" with page 1 opens a reading (its
    // answer names it while rows remain), its id with the next page reads on, its id with 0
    // and 0 ends it.
    std::optional<std::string> cursor;
    std::string owner; // the session's operator: a held reading answers only them
};

// The query servlet: translates the statement, runs it on a reading connection and pages it.
// The page's rows are written into the answer's JSON text as they are stepped.
class QueryServlet {
public:
    // dbFile: a SQLite file, or a postgresql:// URI (see PostgresQueryServlet).
    // readDbs: hot standbys of a PostgreSQL primary that serve the statements (ReadRouting).
    QueryServlet(std::string dbFile, QueryLimits limits, std::vector<std::string> readDbs = {});
    ~QueryServlet();

    // The answer: {"rows", "columns", "total"}. Throws QueryRequestError for bad paging
    // values, QueryError for a statement that is refused, fails, runs too long or whose
    // answer is too large.
    std::string run(const QueryRequest& request);

private:
    std::string readHeld(const QueryRequest& request);
    std::string answer(ReadOnlyConnection& connection, const std::string& oracleSql,
                       std::int64_t first, std::int64_t count);

    ConnectionPool pool_;
    QueryLimits limits_;
    std::unique_ptr<PostgresQueryServlet> postgres_;
    std::unique_ptr<ReadRouting> routing_;
    sql::TranslationCache translations_; // this database's schema
    HeldReadings held_;
};

} // namespace travo::query
