#pragma once

#include "server/db/SeedRandom.h"

#include <map>
#include <string>
#include <vector>

namespace travo::db {

class Connection;

// What the demo seed has created so far; each step reads the earlier steps' rows from here.
struct DemoOrg {
    std::string id;
    std::string type; // "1".."6"
    std::string name;
    std::string abbr;
    std::string py;
    bool enabled = true;
};

struct DemoUser {
    std::string id;
    std::string orgId;
    std::string name;
    bool enabled = true;
};

struct DemoGroup {
    std::string id;
    std::string code;
    std::vector<std::string> buyerIds; // live members whose type buys
    std::vector<std::string> sellerIds; // live members whose type sells
    std::vector<std::string> memberIds; // every live member
    std::vector<std::string> productIds; // live group products
};

struct DemoWorld {
    explicit DemoWorld(Connection& db) : connection(db), random(20261218) { }

    Connection& connection;
    SeedRandom random;
    std::string today; // 'YYYY-MM-DD', the day of seeding: dates lie in the weeks before it
    std::vector<std::string> districtIds;
    std::map<std::string, std::vector<DemoOrg>> orgsByType;
    std::vector<DemoOrg> orgs;
    std::vector<std::string> productIds;
    std::vector<DemoUser> users;
    std::vector<DemoGroup> groups;
    std::map<std::string, int> nextIds;

    // Text ids per table, from 1000 up, matching the id sequences set at the end.
    std::string newId(const std::string& table);
    // 'YYYY-MM-DD HH:MM:SS', daysAgo days before today at the given second of the day.
    std::string dateTime(int daysAgo, int secondOfDay) const;
    std::vector<DemoUser> usersOf(const std::string& orgId) const;
};

void seedDemoRegions(DemoWorld& world);
void seedDemoOrganisations(DemoWorld& world);
void seedDemoProducts(DemoWorld& world);
void seedDemoUsers(DemoWorld& world);
void seedDemoGroups(DemoWorld& world);
void seedDemoPrices(DemoWorld& world);
void seedDemoTrade(DemoWorld& world);
void seedDemoStock(DemoWorld& world);
void seedDemoOrgRules(DemoWorld& world);
void seedDemoAffiliation(DemoWorld& world);
void seedDemoCatalogs(DemoWorld& world);
void seedDemoAnnouncements(DemoWorld& world);

} // namespace travo::db
