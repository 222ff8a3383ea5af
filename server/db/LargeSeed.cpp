/*
 * Fills a database with benchmark rows in one bulk transaction: regions, organisations, products,
 * groups and a quote group here, then the remaining parts. Rows refer to one another through ids
 * computed from their index, so a step can name an organisation without reading it. The quote
 * group does read the live products back, so it must follow seedProducts. Because ids are given
 * rather than drawn from the sequences, the sequences are moved past them afterwards.
 */
#include "server/db/LargeSeed.h"

#include "server/db/LargeSeedParts.h"

#include "server/db/Connection.h"
#include "server/db/IdGenerator.h"
#include "server/db/LargeSeedInserter.h"
#include "server/db/RegionData.h"
#include "server/db/SeedRandom.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace travo::db {

namespace large {

// Day kLastSeedDay is today and lower numbers go back from it, so kLastSeedDay - 1 is yesterday.
// second counts from midnight, 0 to 86399: 45296 prints as 12:34:56.
std::string dateTime(int dayOfYear, int second)
{
    using namespace std::chrono;
    // The operators' calendar day, read once so that one seed never straddles midnight.
    static const sys_days today = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return sys_days(year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday);
    }();
    const year_month_day date(today - days(kLastSeedDay - dayOfYear));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  second / 3600, second / 60 % 60, second % 60);
    return text;
}

} // namespace large

using namespace large;

namespace {

void seedRegions(Connection& connection)
{
    // A region's code doubles as its id, so parentCode can serve as PARENT_ID without a lookup.
    BulkInserter regions(connection, "BAS_REGION",
                         {"REGION_ID", "REGION_CODE", "PARENT_ID", "REGION_NAME", "FULL_NAME",
                          "REGION_LEVEL", "CHINA_FLAG", "LAST_OPERATE"});
    for (const RegionRecord& region : loadRegions())
        regions.insert({region.code, region.code, region.parentCode, region.name, region.fullName,
                        region.level, "1", "1"});
}

void seedOrganisations(Connection& connection, SeedRandom& random)
{
    BulkInserter orgs(connection, "BAS_ORG",
                      {"ORG_ID", "ORG_CODE", "ORG_NAME", "ORG_ABBR", "ORG_NAME_PY", "ORG_NAME_WB",
                       "ORG_TYPE", "REGION_ID", "ENABLE_FLAG", "LAST_OPERATE"});
    for (int i = 0; i < kOrganisations; ++i) {
        // The type follows from the index, which lets other steps pick organisations of one type
        // by arithmetic: index 7 gives type 1, stored as "2". Changing the cycle of six would
        // break the picks in seedQuotes and seedAffiliationTree.
        int type = i % 6;
        std::string brand = std::string(random.pick(kSyllables)) + random.pick(kSyllables);
        std::string name = brand + std::to_string(i) + kOrgSuffixes[static_cast<std::size_t>(type)];
        orgs.insert({id(i), "ORG" + std::to_string(i), name, brand, letters(random.next(), 6),
                     letters(random.next(), 4), std::to_string(type + 1), "110101",
                     random.chance(97) ? "1" : "0", "1"});
    }
}

void seedProducts(Connection& connection, SeedRandom& random)
{
    BulkInserter products(connection, "BAS_PRODUCT",
                          {"PRODUCT_ID", "PRODUCT_SERIAL", "PRODUCT_NAME", "PRODUCT_NAME_PY",
                           "TRADE_NAME", "TRADE_NAME_PY", "SPEC", "FULL_SPEC", "DOSE_NAME",
                           "WRAP_NAME", "UNIT_NAME", "FACTORY_NAME", "FACTORY_ABBR",
                           "PRODUCT_CLASS", "ENABLE_FLAG", "LAST_OPERATE"});
    for (int i = 0; i < kProducts; ++i) {
        std::string name = std::string(random.pick(kGenerics)) + random.pick(kDoses);
        std::string trade = std::string(random.pick(kSyllables)) + random.pick(kSyllables);
        // The disabled and deleted flags are drawn independently, so a product can carry both.
        products.insert({id(i), "YP" + std::to_string(i), name, letters(random.next(), 5), trade,
                         letters(random.next(), 2), "0.25g", "0.25g*24粒/盒", "胶囊剂", "铝塑板",
                         "盒", "恒康制药有限公司", "恒康制药", "01", random.chance(95) ? "1" : "0",
                         random.chance(1) ? "D" : "1"});
    }
}

// Group 1000 holds 40% of the organisations and products, the others fewer; about one
// membership in twenty was ended again.
void seedGroups(Connection& connection, SeedRandom& random)
{
    BulkInserter groups(connection, "UNI_UNION",
                        {"UNION_ID", "UNION_CODE", "UNION_NAME", "ENABLE_FLAG", "LAST_OPERATE"});
    BulkInserter types(connection, "UNI_ORG_TYPE",
                       {"ORG_TYPE_ID", "UNION_ID", "ORG_TYPE_NAME", "BUYER_FLAG", "SALER_FLAG",
                        "SENDER_FLAG", "ADMIN_FLAG", "LAST_OPERATE"});
    BulkInserter members(connection, "UNI_ORG",
                         {"UNION_ID", "ORG_ID", "ORG_TYPE_ID", "LAST_OPERATE"});
    BulkInserter products(connection, "UNI_PRODUCT", {"UNION_ID", "PRODUCT_ID", "LAST_OPERATE"});
    for (int g = 0; g < kGroups; ++g) {
        std::string groupId = id(g);
        groups.insert(
            {groupId, "000" + std::to_string(g + 1), "压测集团" + std::to_string(g + 1), "1", "1"});
        // The single member type takes the group's own number, which is free because the ids
        // belong to different tables; it may buy, sell and send.
        std::string typeId = id(g);
        types.insert({typeId, groupId, "成员", "1", "1", "1", "0", "1"});
        // Percent of rows drawn, ended ones included: 40 leaves about 38 in a hundred live.
        int share = g == 0 ? 40 : 10;
        // Walking the organisations once instead of picking at random keeps a membership from
        // appearing twice in a group.
        for (int i = 0; i < kOrganisations; ++i) {
            if (random.chance(share))
                members.insert({groupId, id(i), typeId, random.chance(5) ? "D" : "1"});
        }
        for (int i = 0; i < kProducts; ++i) {
            if (random.chance(share))
                products.insert({groupId, id(i), random.chance(5) ? "D" : "1"});
        }
    }
    // The groups took kFirstId up to kFirstId + kGroups - 1; seedQuotes continues with the next
    // number.
    advanceSequence(connection, "UNI_UNION", kFirstId + kGroups - 1);
    advanceSequence(connection, "UNI_ORG_TYPE", kFirstId + kGroups - 1);
}

// The quote group: 100,000 live products, 50 sellers and 2,000 buying hospitals. The first
// seller fills all nine price slots and quotes 60,000 of the products, the next few quote
// less with fewer types; every buyer but one in ten pays one of the first seller's types.
constexpr int kQuoteProducts = 100000;
constexpr int kQuoteSellers = 50;
// Buyers sit six indexes apart from 3, the last at 1999 * 6 + 3 = 11997, so kOrganisations must be
// larger than that.
constexpr int kQuoteBuyers = 2000;
constexpr int kFullQuoteRows = 60000;

// Builds the group in order of need: members, then products, then price types and prices, and last
// the buyers' assignments, which pick from the first seller's types. Four of the fifty sellers get
// price types and prices; the others are members only.
void seedQuotes(Connection& connection, SeedRandom& random)
{
    BulkInserter groups(connection, "UNI_UNION",
                        {"UNION_ID", "UNION_CODE", "UNION_NAME", "ENABLE_FLAG", "LAST_OPERATE"});
    BulkInserter types(connection, "UNI_ORG_TYPE",
                       {"ORG_TYPE_ID", "UNION_ID", "ORG_TYPE_NAME", "BUYER_FLAG", "SALER_FLAG",
                        "SENDER_FLAG", "ADMIN_FLAG", "LAST_OPERATE"});
    BulkInserter members(connection, "UNI_ORG",
                         {"UNION_ID", "ORG_ID", "ORG_TYPE_ID", "LAST_OPERATE"});
    BulkInserter products(connection, "UNI_PRODUCT", {"UNION_ID", "PRODUCT_ID", "LAST_OPERATE"});
    BulkInserter priceTypes(connection, "PRC_UNI_PRICE_TYPE",
                            {"PRICE_TYPE_ID", "UNION_ID", "SALE_ORGID", "PRICE_NAME", "PRICE_FIELD",
                             "ENABLE_FLAG", "LAST_USER", "LAST_OPERATE"});
    BulkInserter prices(connection, "PRC_UNI_PRICE_PRODUCT",
                        {"PRICE_ID", "UNION_ID", "SALE_ORGID", "SEND_ORGID", "PRODUCT_ID",
                         "COST_PRICE", "PRICE_01", "PRICE_02", "PRICE_03", "PRICE_04", "PRICE_05",
                         "PRICE_06", "PRICE_07", "PRICE_08", "PRICE_09", "LAST_USER",
                         "LAST_OPERATE"});
    BulkInserter assignments(
        connection, "PRC_UNI_PRICE_ORG",
        {"UNION_ID", "SALE_ORGID", "BUY_ORGID", "PRICE_TYPE_ID", "LAST_USER", "LAST_OPERATE"});
    // Entry n names price slot n + 1: the first belongs to PRICE_01, the ninth to PRICE_09.
    const std::vector<const char*> levels = {"基础价",     "三级医院价", "二级医院价",
                                             "一级医院价", "社区医院价", "连锁药店价",
                                             "单体药店价", "诊所价",     "民营医院价"};
    std::string groupId = id(kGroups);
    groups.insert({groupId, "0009", "压测报价集团", "1", "1"});
    std::string sellerType = id(kGroups);
    std::string buyerType = id(kGroups + 1);
    types.insert({sellerType, groupId, "经营企业", "0", "1", "1", "0", "1"});
    types.insert({buyerType, groupId, "医疗机构", "1", "0", "0", "0", "1"});
    advanceSequence(connection, "UNI_UNION", kFirstId + kGroups);
    advanceSequence(connection, "UNI_ORG_TYPE", kFirstId + kGroups + 1);

    // Trading companies are every sixth organisation from index 1, hospitals from index 3.
    std::vector<std::string> sellers;
    for (int i = 0; i < kQuoteSellers; ++i) {
        sellers.push_back(id(i * 6 + 1));
        members.insert({groupId, sellers.back(), sellerType, "1"});
    }
    std::vector<std::string> buyers;
    for (int i = 0; i < kQuoteBuyers; ++i) {
        buyers.push_back(id(i * 6 + 3));
        members.insert({groupId, buyers.back(), buyerType, "1"});
    }

    // Every ninth live product joins; a few more joined and left again.
    std::vector<std::string> productIds;
    // The n-th product seeded has the key kFirstId + n - 1 (what SQLite calls its rowid).
    Statement live(connection, "SELECT PRODUCT_ID FROM BAS_PRODUCT WHERE LAST_OPERATE <> 'D'"
                               " AND (CAST(PRODUCT_ID AS BIGINT) - ?2) % 9 = 4"
                               " ORDER BY CAST(PRODUCT_ID AS BIGINT) LIMIT ?1");
    // Asks for 2,000 beyond the need; the surplus becomes the products that left. The price loop
    // indexes kQuoteProducts entries without a check, so kProducts must be large enough: a ninth
    // of a million, less about one percent deleted, is about 110,000.
    live.bind(1, static_cast<std::int64_t>(kQuoteProducts + 2000));
    // Subtracting kFirstId - 1 turns the id into a row number from 1, so rows 4, 13, 22 and so on
    // match.
    live.bind(2, kFirstId - 1);
    while (live.step())
        productIds.push_back(live.text(0));
    for (std::size_t i = 0; i < productIds.size(); ++i)
        products.insert({groupId, productIds[i], i < kQuoteProducts ? "1" : "D"});

    // Both serials run on across the sellers, so ids do not repeat; the types end at 9 + 3 * 3 =
    // 18.
    std::int64_t typeSerial = 0;
    std::int64_t priceSerial = 0;
    std::vector<std::string> fullTypes;
    for (int s = 0; s < 4; ++s) {
        int slots = s == 0 ? 9 : 3;
        for (int n = 0; n < slots; ++n) {
            std::string typeId = id(typeSerial++);
            char slot[3];
            std::snprintf(slot, sizeof slot, "%02d", n + 1);
            priceTypes.insert({typeId, groupId, sellers[static_cast<std::size_t>(s)],
                               levels[static_cast<std::size_t>(n)], slot, "1", "admin", "1"});
            if (s == 0)
                fullTypes.push_back(typeId);
        }
        // The first seller quotes the first 60,000 products, the others a random share; about
        // one row in fifty elsewhere was deleted again and leaves its product unquoted.
        for (int p = 0; p < kQuoteProducts; ++p) {
            bool quoted = s == 0 ? p < kFullQuoteRows : random.chance(40);
            // Drawn for unquoted products only: of the 40,000 the first seller does not quote,
            // about 800 get a deleted row and the rest get none.
            bool deleted = !quoted && random.chance(2);
            if (!quoted && !deleted)
                continue;
            // Drawn in hundredths, so 1234 becomes a cost of 12.34.
            double cost = random.between(50, 50000) / 100.0;
            SeedValue none;
            auto level = [&](int n) {
                // Level n adds 3n percent, and cost * (100 + 3n) is already in hundredths, so
                // rounding it leaves two decimals: 12.34 with n = 2 gives 1308.04, then 13.08.
                // Slots past the seller's count take the default SeedValue.
                return n < slots ? SeedValue(std::round(cost * (100 + 3 * n)) / 100.0) : none;
            };
            prices.insert({id(priceSerial++), groupId, sellers[static_cast<std::size_t>(s)],
                           sellers[static_cast<std::size_t>(s)],
                           productIds[static_cast<std::size_t>(p)], cost, level(0), level(1),
                           level(2), level(3), level(4), level(5), level(6), level(7), level(8),
                           "系统管理员", deleted ? "D" : "1"});
        }
    }
    // The row names the first seller, so the type must be one of that seller's; a buyer not drawn
    // gets no row.
    for (const std::string& buyer : buyers) {
        if (random.chance(90))
            assignments.insert(
                {groupId, sellers.front(), buyer, random.pick(fullTypes), "系统管理员", "1"});
    }
    advanceSequence(connection, "PRC_UNI_PRICE_TYPE", kFirstId + typeSerial - 1);
    advanceSequence(connection, "PRC_UNI_PRICE_PRODUCT", kFirstId + priceSerial - 1);
}

} // namespace

void seedLarge(Connection& connection)
{
    connection.bulkLoad().inOneTransaction(connection, [&connection] {
        // One generator with a fixed seed runs through the next steps, so an added or removed draw
        // changes the rows that follow it. The parts from seedOrders on are not handed it.
        SeedRandom random(7);
        seedRegions(connection);
        seedOrganisations(connection, random);
        seedProducts(connection, random);
        seedGroups(connection, random);
        seedQuotes(connection, random);
        seedOrders(connection);
        seedGroupUsers(connection);
        seedStockSettings(connection);
        seedOrgRules(connection);
        seedAffiliationTree(connection);
        seedCatalogs(connection);
        seedAnnouncements(connection);
        seedGroupRules(connection);
        seedChangeLog(connection);
        // Without this, nextId could hand out an id that a seeded row already has.
        advanceSequence(connection, "BAS_ORG", kFirstId + kOrganisations - 1);
        advanceSequence(connection, "BAS_PRODUCT", kFirstId + kProducts - 1);
    });
    // Runs after the load so that the planner's statistics reflect the new rows.
    connection.analyze();
}

} // namespace travo::db
