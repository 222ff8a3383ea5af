// Demo price types, product prices and buyer price assignments.
#include "server/db/Connection.h"
#include "server/db/DemoWorld.h"
#include "server/db/RowInserter.h"

#include <cmath>

namespace travo::db {

namespace {

// Gives the leading sellers of each group their price types, prices for part of the group's
// products, and a price type for many of its buyers. For each seller the types come first, because
// their new ids are collected and then handed to the buyers. The groups, with their sellers,
// buyers and products, must already be in the world. The first seller of the first group gets the
// full set of slots and price columns, the others the short one.
struct SlotPlan {
    const char* slot;
    const char* name;
    const char* enabled;
    const char* lastOperate;
};

// Slot 04 is disabled, slot 05 was deleted: both must stay out of the price columns.
const std::vector<SlotPlan> kSlots = {
    {"01", "基础价", "1", "1"}, {"02", "一级医院价", "1", "1"}, {"03", "二级医院价", "1", "1"},
    {"04", "特殊价", "0", "1"}, {"05", "已删除价", "1", "D"},
};

// The first seller of the first group fills every slot, so that all nine price columns show.
const std::vector<SlotPlan> kFullSlots = {
    {"01", "基础价", "1", "1"},         {"02", "三级医院价", "1", "1"},
    {"03", "二级医院价", "1", "1"},     {"04", "一级医院价", "1", "1"},
    {"05", "社区卫生服务价", "1", "1"}, {"06", "连锁药店价", "1", "1"},
    {"07", "单体药店价", "1", "1"},     {"08", "诊所价", "1", "1"},
    {"09", "民营医院价", "1", "1"},
};

// Rounds to two decimals, halves away from zero: a cost of 10.01 times 1.15 is 11.5115 and becomes
// 11.51.
double roundCents(double value) { return std::round(value * 100.0) / 100.0; }

} // namespace

void seedDemoPrices(DemoWorld& world)
{
    Connection& db = world.connection;
    SeedRandom& random = world.random;
    RowInserter types(db, "PRC_UNI_PRICE_TYPE",
                      {"PRICE_TYPE_ID", "UNION_ID", "SALE_ORGID", "PRICE_NAME", "PRICE_FIELD",
                       "ENABLE_FLAG", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"});
    RowInserter prices(db, "PRC_UNI_PRICE_PRODUCT",
                       {"PRICE_ID", "UNION_ID", "SALE_ORGID", "SEND_ORGID", "PRODUCT_ID",
                        "COST_PRICE", "PRICE_01", "PRICE_02", "PRICE_03", "PRICE_04", "PRICE_05",
                        "PRICE_06", "PRICE_07", "PRICE_08", "PRICE_09", "LAST_USER", "LAST_UPDATE",
                        "LAST_OPERATE"});
    RowInserter assignments(db, "PRC_UNI_PRICE_ORG",
                            {"UNION_ID", "SALE_ORGID", "BUY_ORGID", "PRICE_TYPE_ID", "LAST_USER",
                             "LAST_UPDATE", "LAST_OPERATE"});
    std::string stamp = world.dateTime(60, 50000);
    for (const DemoGroup& group : world.groups) {
        // The first sellers of each group quote; the others have no price types yet.
        std::size_t quoting = std::min<std::size_t>(group.sellerIds.size(), 3);
        for (std::size_t s = 0; s < quoting; ++s) {
            const std::string& seller = group.sellerIds[s];
            // Compares addresses, so the loop variable must stay a reference; a copy of the group
            // would never match.
            bool full = &group == &world.groups.front() && s == 0;
            std::vector<std::string> enabledTypes;
            std::string disabledType;
            for (const SlotPlan& slot : full ? kFullSlots : kSlots) {
                std::string typeId = world.newId("PRC_UNI_PRICE_TYPE");
                types.insert({typeId, group.id, seller, slot.name, slot.slot, slot.enabled, "admin",
                              stamp, slot.lastOperate});
                // Sorts the new type for the buyers below. A type that is enabled but deleted,
                // like slot 05 of kSlots, matches neither branch and is never assigned.
                if (std::string(slot.enabled) == "1" && std::string(slot.lastOperate) == "1")
                    enabledTypes.push_back(typeId);
                else if (std::string(slot.enabled) == "0")
                    disabledType = typeId;
            }
            for (const std::string& productId : group.productIds) {
                if (!random.chance(55))
                    continue;
                double cost = roundCents(random.between(50, 50000) / 100.0);
                SeedValue none;
                // Drawn for the full seller too, although its PRICE_04 comes from level(1.08), so
                // the random sequence does not depend on which seller is full.
                SeedValue special = random.chance(30) ? SeedValue(cost) : none;
                auto level = [&](double factor) {
                    return full ? SeedValue(roundCents(cost * factor)) : none;
                };
                // Columns 01 to 03 are filled for each quoting seller. Column 04 of a short seller
                // holds the bare cost in about 30% of the rows, and its columns 05 to 09 get the
                // empty value.
                prices.insert({world.newId("PRC_UNI_PRICE_PRODUCT"), group.id, seller, seller,
                               productId, cost, roundCents(cost * 1.15), roundCents(cost * 1.12),
                               roundCents(cost * 1.10), full ? level(1.08) : special, level(1.18),
                               level(1.20), level(1.25), level(1.22), level(1.13), "系统管理员",
                               stamp, random.chance(5) ? "D" : "1"});
            }
            // The first buyer pays the disabled type: no price type item matches it.
            for (const std::string& buyer : group.buyerIds) {
                // About 30% of the buyers draw no type and get no row. The pick needs a non-empty
                // list, which both slot tables guarantee through slots 01 to 03.
                std::string typeId = random.chance(70) ? random.pick(enabledTypes) : "";
                // The full seller has no disabled slot, so there the first buyer keeps what was
                // drawn.
                if (&buyer == &group.buyerIds.front() && !disabledType.empty())
                    typeId = disabledType;
                if (!typeId.empty())
                    assignments.insert({group.id, seller, buyer, typeId, "系统管理员", stamp, "1"});
            }
        }
    }
}

} // namespace travo::db
