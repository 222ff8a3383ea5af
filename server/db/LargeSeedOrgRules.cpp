// Large seed: organisation rules.
#include "server/db/LargeSeedParts.h"

namespace travo::db::large {

void seedOrgRules(Connection& /*connection*/) { }

} // namespace travo::db::large
