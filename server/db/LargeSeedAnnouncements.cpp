// Large seed: announcements and their change log.
#include "server/db/LargeSeedParts.h"

namespace travo::db::large {

void seedAnnouncements(Connection& /*connection*/) { }

} // namespace travo::db::large
