#pragma once

// Rows for one table of the large seed, sent the connection's engine's fastest way
// (BulkLoad.h).
#include "server/db/BulkLoad.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace travo::db::large {

class BulkInserter {
public:
    BulkInserter(Connection& connection, const std::string& table,
                 const std::vector<std::string>& columns);
    // Sends what is left (unless an exception is under way: then the transaction is lost).
    ~BulkInserter() noexcept(false);
    BulkInserter(const BulkInserter&) = delete;
    BulkInserter& operator=(const BulkInserter&) = delete;

    void insert(std::initializer_list<SeedValue> values);
    void insert(const std::vector<SeedValue>& values);
    // Makes the rows inserted so far visible to the connection's statements.
    void flush();

private:
    std::unique_ptr<BulkRows> rows_;
};

} // namespace travo::db::large
