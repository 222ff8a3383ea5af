#pragma once

#include <string_view>

namespace travo::sql {

// Whether SQLite reserves `upperName`, so that it must be quoted as a name.
bool isSqliteKeyword(std::string_view upperName);

} // namespace travo::sql
