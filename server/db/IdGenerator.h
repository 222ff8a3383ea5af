#pragma once

#include <cstdint>
#include <string>

namespace travo::db {

class Connection;

// Text ids from named sequences kept in SYS_SEQUENCE (one per table, named after it).
// Call inside the writer's transaction so that two posts never get the same id.
std::string nextId(Connection& connection, const std::string& sequence);

// Reserves count consecutive values and returns the first; for bulk inserts.
std::int64_t reserveIds(Connection& connection, const std::string& sequence, std::int64_t count);

// Makes sure the sequence hands out values above every value up to and including lastUsed.
void advanceSequence(Connection& connection, const std::string& sequence, std::int64_t lastUsed);

} // namespace travo::db
