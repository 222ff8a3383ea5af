/*
 * Turns a seed name into the call that fills the database; the name check and the dispatch each
 * spell out the names, so they must change together.
 */
#include "server/db/Seed.h"

#include "server/db/DemoSeed.h"
#include "server/db/LargeSeed.h"

#include <stdexcept>

namespace travo::db {

bool isKnownSeed(const std::string& seed)
{
    return seed == "demo" || seed == "large" || seed == "none";
}

void seedDatabase(Connection& connection, const std::string& seed)
{
    if (seed == "demo")
        seedDemo(connection);
    else if (seed == "large")
        seedLarge(connection);
    else if (seed != "none")
        throw std::runtime_error("unknown seed \"" + seed + "\"");
}

} // namespace travo::db
