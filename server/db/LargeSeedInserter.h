#pragma once

// Rows for one table of the large seed. On SQLite each row goes through RowInserter's prepared
// statement; on PostgreSQL rows are gathered and sent with COPY in blocks, since a statement
// per row costs a round trip each and made seeding take minutes.
#include "server/db/RowInserter.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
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
    void appendValue(const SeedValue& value);

    Connection& connection_;
    std::optional<RowInserter> sqlite_;
    std::string copyCommand_;
    std::size_t columnCount_;
    std::string block_; // COPY text rows not yet sent
};

} // namespace travo::db::large
