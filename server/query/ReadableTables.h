#pragma once

#include <string>

namespace travo::query {

// Whether a statement may read the table (upper-case name): the tables the platform's schema
// creates, but for the accounts table. The engines' own catalogs (sqlite_master, PG_ROLES,
// PG_SETTINGS, the information schema ...) are no platform tables, whatever the engine would
// let its reading connection see.
bool isReadableTable(const std::string& upperTableName);

} // namespace travo::query
