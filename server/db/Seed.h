#pragma once

#include <string>

namespace travo::db {

class Connection;

bool isKnownSeed(const std::string& seed);

// Fills a freshly migrated, empty database: "demo" (a coherent platform to work in) or
// "large" (benchmark volumes); "none" does nothing.
void seedDatabase(Connection& connection, const std::string& seed);

} // namespace travo::db
