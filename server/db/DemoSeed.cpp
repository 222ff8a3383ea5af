/*
 * Fills a database with demo data inside one transaction, using a single DemoWorld that the steps
 * share. The steps run in a fixed order because later ones pick from what earlier ones left there,
 * and because they draw from the same random generator. Ids come from per-table counters, and
 * those counters finally set the database's own sequences.
 */
#include "server/db/DemoSeed.h"

#include "server/db/ChangeLog.h"
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/IdGenerator.h"
#include "server/db/RegionData.h"
#include "server/db/RowInserter.h"

#include <chrono>
#include <cstdio>

namespace travo::db {

std::string DemoWorld::newId(const std::string& table)
{
    // The map holds the next free id: a table's first call returns "1000" and leaves 1001.
    auto [it, inserted] = nextIds.try_emplace(table, 1000);
    return std::to_string(it->second++);
}

std::string DemoWorld::dateTime(int daysAgo, int secondOfDay) const
{
    using namespace std::chrono;
    int y = 0;
    unsigned m = 0, d = 0;
    std::sscanf(today.c_str(), "%d-%u-%u", &y, &m, &d);
    // Going through sys_days makes the subtraction cross month and year ends; a negative daysAgo
    // gives a future date.
    sys_days day = sys_days(year_month_day(year(y), month(m), std::chrono::day(d))) - days(daysAgo);
    year_month_day date(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), secondOfDay / 3600,
                  secondOfDay / 60 % 60, secondOfDay % 60);
    return text;
}

std::vector<DemoUser> DemoWorld::usersOf(const std::string& orgId) const
{
    std::vector<DemoUser> result;
    for (const auto& user : users) {
        if (user.orgId == orgId)
            result.push_back(user);
    }
    return result;
}

void seedDemoRegions(DemoWorld& world)
{
    RowInserter regions(world.connection, "BAS_REGION",
                        {"REGION_ID", "REGION_CODE", "PARENT_ID", "REGION_NAME", "FULL_NAME",
                         "REGION_LEVEL", "CHINA_FLAG", "LAST_OPERATE"});
    for (const RegionRecord& region : loadRegions()) {
        regions.insert({region.code, region.code, region.parentCode, region.name, region.fullName,
                        region.level, "1", "1"});
        if (region.level == 3)
            world.districtIds.push_back(region.code);
    }
    // One region abroad, for the picker's domestic-only mode.
    regions.insert({"990000", "990000", "-1", "境外", "境外", 1, "0", "1"});
}

void seedDemo(Connection& connection)
{
    Transaction transaction(connection);
    DemoWorld world(connection);
    // Must be set before any step runs, since dateTime parses it on every call.
    world.today = currentDateTime().substr(0, 10); // the date part
    seedDemoRegions(world);
    seedDemoOrganisations(world);
    seedDemoProducts(world);
    seedDemoUsers(world);
    seedDemoGroups(world);
    seedDemoPrices(world);
    seedDemoTrade(world);
    seedDemoStock(world);
    seedDemoOrgRules(world);
    seedDemoAffiliation(world);
    seedDemoCatalogs(world);
    seedDemoAnnouncements(world);
    // The counter is one ahead, so next - 1 is the last id used; tables that never called newId
    // have no entry.
    for (const auto& [table, next] : world.nextIds)
        advanceSequence(connection, table, next - 1);
    transaction.commit();
}

} // namespace travo::db
