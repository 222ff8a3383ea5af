// Large seed: drug stores and their users.
#include "server/db/LargeSeedParts.h"

namespace travo::db::large {

void seedCatalogs(Connection& /*connection*/) { }

} // namespace travo::db::large
