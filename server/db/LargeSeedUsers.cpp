// Large seed: group users.
#include "server/db/LargeSeedParts.h"

namespace travo::db::large {

void seedGroupUsers(Connection& /*connection*/) { }

} // namespace travo::db::large
