#pragma once

#include <string>

namespace travo::query {

// integer and number columns carry JSON numbers (a stored value that is not numeric is sent as
// its text); datetime columns carry 'YYYY-MM-DD HH:MM:SS' text; string columns always text.
enum class ColumnType { String, Integer, Number, Datetime };

const char* columnTypeName(ColumnType type);

struct ResultColumn {
    std::string name;
    ColumnType type = ColumnType::String;
};

} // namespace travo::query
