#pragma once

#include "server/db/RowInserter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace travo::db {

class Connection;

// Rows for one table, sent the engine's fastest way.
class BulkRows {
public:
    virtual ~BulkRows() = default;
    // Throws std::logic_error when the values do not match the columns.
    virtual void insert(const std::vector<SeedValue>& values) = 0;
    // Makes the rows inserted so far visible to the connection's statements.
    virtual void flush() = 0;
};

// How one engine loads many rows at once (the large seed): one table per engine.
struct BulkLoad {
    // Runs fill in one transaction, with what speeds this engine's loading around it, and
    // commits it; nothing is kept when fill throws.
    void (*inOneTransaction)(Connection& connection, const std::function<void()>& fill);
    // Rows for the table's columns, given in that order.
    std::unique_ptr<BulkRows> (*rows)(Connection& connection, const std::string& table,
                                      const std::vector<std::string>& columns);
};

} // namespace travo::db
