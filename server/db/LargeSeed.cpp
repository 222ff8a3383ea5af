#include "server/db/LargeSeed.h"

namespace travo::db {

void seedLarge(Connection&) {}

} // namespace travo::db
