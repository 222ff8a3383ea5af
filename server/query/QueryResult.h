#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace travo::query {

enum class ColumnType { String, Integer, Number, Datetime };

const char* columnTypeName(ColumnType type);

struct ResultColumn {
    std::string name;
    ColumnType type = ColumnType::String;
};

// A value as it goes on the wire: null, a whole number, a decimal or a text.
// integer and number columns carry JSON numbers (a stored value that is not numeric is sent as
// its text); datetime columns carry 'YYYY-MM-DD HH:MM:SS' text; string columns always text.
using ResultValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct QueryResult {
    std::int64_t total = 0; // rows of the whole statement, not only of the page
    std::vector<ResultColumn> columns;
    std::vector<std::vector<ResultValue>> rows;
};

} // namespace travo::query
