// Large seed: the affiliation tree.
#include "server/db/LargeSeedParts.h"

namespace travo::db::large {

void seedAffiliationTree(Connection& /*connection*/) { }

} // namespace travo::db::large
