// Large seed: stock settings.
#include "server/db/LargeSeedParts.h"

namespace travo::db::large {

void seedStockSettings(Connection& /*connection*/) { }

} // namespace travo::db::large
