#pragma once

#include "server/query/QueryLimits.h"
#include "server/sql/TranslationCache.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace travo::query {

class HeldReading;
class PostgresReader;

// The query servlet's work on PostgreSQL: the statement translated for PostgreSQL, run as the
// reader role in a READ ONLY transaction under statement_timeout, its page and count in one
// snapshot sent in one round trip, the answer written as on SQLite (same columns, types and
// values). Translations are kept by statement text.
class PostgresQueryServlet {
public:
    PostgresQueryServlet(std::string uri, QueryLimits limits);
    ~PostgresQueryServlet();

    // first/count as QueryServlet pages (count -1: every row). Throws QueryError.
    std::string answer(const std::string& oracleSql, std::int64_t first, std::int64_t count);
    // A reading of the statement held over several requests (see HeldReadings).
    std::unique_ptr<HeldReading> holdReading(const std::string& oracleSql);

private:
    std::unique_ptr<PostgresReader> acquire();
    void release(std::unique_ptr<PostgresReader> reader);

    std::string uri_;
    QueryLimits limits_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<PostgresReader>> idle_;
    sql::TranslationCache translations_; // this database's schema
};

} // namespace travo::query
