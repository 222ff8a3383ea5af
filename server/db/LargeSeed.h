#pragma once

namespace travo::db {

class Connection;

// Benchmark volumes: 100,000 organisations, 1,000,000 products and their group membership.
void seedLarge(Connection& connection);

} // namespace travo::db
