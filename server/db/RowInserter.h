#pragma once

#include "server/db/Connection.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace travo::db {

// A value for RowInserter: null, text (empty text is stored as NULL), a whole or a decimal
// number.
using SeedValue = std::variant<std::monostate, std::string, const char*, std::int64_t, int, double>;

// Inserts rows into one table through one prepared statement (bulk seeding).
class RowInserter {
public:
    RowInserter(Connection& connection, const std::string& table,
                const std::vector<std::string>& columns);

    void insert(std::initializer_list<SeedValue> values);
    void insert(const std::vector<SeedValue>& values);
    std::int64_t count() const { return count_; }

private:
    void bindValue(int index, const SeedValue& value);

    Statement statement_;
    std::size_t columnCount_;
    std::int64_t count_ = 0;
};

} // namespace travo::db
