// com.business.admin.UniPrice: a seller's prices, price types and buyers' price types.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/LiveRows.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"
#include "server/db/IdGenerator.h"

#include <array>

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.admin.UniPrice";
constexpr double kMaxPrice = 99999999;

// The group and a seller that is one of its live members.
struct PriceOwner {
    std::string unionId;
    std::string saleOrgId;
};

// Reads and checks the group and seller that the price, price type and buyer saves all start from.
// Membership is tested within the posted group, so being a member of another group does not help.
PriceOwner readOwner(db::Connection& connection, const ParamReader& row)
{
    PriceOwner owner{row.requiredText("UNION_ID"), row.requiredText("SALE_ORGID")};
    if (!isLiveUnion(connection, owner.unionId))
        refuse("the group does not exist");
    if (!isLiveMember(connection, owner.unionId, owner.saleOrgId))
        refuse("the seller is not a member of the group");
    return owner;
}

// Valid for slots 1 to 9 only, as the zero is fixed: 3 gives PRICE_03, but 10 would give
// PRICE_010.
std::string priceColumn(int slot) { return "PRICE_0" + std::to_string(slot); }

struct ProductPrices {
    std::optional<double> cost;
    // Index 0 holds PRICE_01 and index 8 holds PRICE_09, hence the slot - 1 in readPrices.
    std::array<std::optional<double>, 9> levels;
};

// Reads the complete set of prices. One without a value is later written as NULL, so a save
// replaces all the stored prices and does not merge with them.
ProductPrices readPrices(const ParamReader& row)
{
    ProductPrices prices;
    prices.cost = row.optionalNumber("COST_PRICE", 0, kMaxPrice);
    for (int slot = 1; slot <= 9; ++slot)
        prices.levels[slot - 1] = row.optionalNumber(priceColumn(slot), 0, kMaxPrice);
    return prices;
}

// The seller's live price row of the product: by PRICE_ID when posted, else by its owner.
std::optional<std::string> findPriceRow(db::Connection& connection, const PriceOwner& owner,
                                        const std::string& productId, const std::string& postedId)
{
    const std::string sql = "SELECT PRICE_ID FROM PRC_UNI_PRICE_PRODUCT WHERE UNION_ID = ?1"
                            " AND SALE_ORGID = ?2 AND PRODUCT_ID = ?3 AND "
                            + liveCondition();
    // No row gives nullopt, which tells saveProductPrice to insert a new one.
    if (postedId.empty())
        return firstText(connection, sql, {owner.unionId, owner.saleOrgId, productId});
    // A posted id must belong to this group, seller and product. A mismatch is refused and does
    // not fall back to the search by owner, which could change a different row from the one the
    // caller named.
    if (!rowExists(connection, sql + " AND PRICE_ID = ?4",
                   {owner.unionId, owner.saleOrgId, productId, postedId}))
        refuse("PRICE_ID is not this seller's live price of the product");
    return postedId;
}

void writePrices(db::Connection& connection, const std::string& priceId,
                 const std::optional<std::string>& sendOrgId, const ProductPrices& prices,
                 const std::string& lastUser)
{
    // The value list must follow the placeholder numbers: p[0] is ?4 for PRICE_01 and p[8] is ?12
    // for PRICE_09. A column added in between shifts every number after it.
    const auto& p = prices.levels;
    execute(connection,
            "UPDATE PRC_UNI_PRICE_PRODUCT SET SEND_ORGID = ?2, COST_PRICE = ?3, PRICE_01 = ?4,"
            " PRICE_02 = ?5, PRICE_03 = ?6, PRICE_04 = ?7, PRICE_05 = ?8, PRICE_06 = ?9,"
            " PRICE_07 = ?10, PRICE_08 = ?11, PRICE_09 = ?12, LAST_USER = ?13,"
            " LAST_UPDATE = ?14, LAST_OPERATE = '1' WHERE PRICE_ID = ?1",
            {priceId, sendOrgId, prices.cost, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8],
             lastUser, db::currentDateTime()});
}

ParamRow saveProductPrice(db::Connection& connection, const ParamReader& row)
{
    std::string postedId = row.required("PRICE_ID");
    PriceOwner owner = readOwner(connection, row);
    std::string productId = row.requiredText("PRODUCT_ID");
    std::optional<std::string> sendOrgId = row.optionalText("SEND_ORGID");
    if (sendOrgId && !isLiveOrg(connection, *sendOrgId))
        refuse("unknown SEND_ORGID");
    // Only "1" or no value is accepted, so a price row cannot be deleted through this method.
    if (row.optionalText("LAST_OPERATE").value_or("1") != "1")
        refuse("prices are saved live");
    if (!rowExists(connection,
                   "SELECT 1 FROM UNI_PRODUCT WHERE UNION_ID = ?1 AND PRODUCT_ID = ?2 AND "
                       + liveCondition(),
                   {owner.unionId, productId}))
        refuse("the product is not in the group");
    ProductPrices prices = readPrices(row);
    std::optional<std::string> priceId = findPriceRow(connection, owner, productId, postedId);
    AuditUser user = row.audit();
    db::ChangeKind kind = db::ChangeKind::Update;
    // Inserts just the id and the owner columns. writePrices then fills in the rest, as it does
    // for an existing row.
    if (!priceId) {
        priceId = db::nextId(connection, "PRC_UNI_PRICE_PRODUCT");
        execute(connection,
                "INSERT INTO PRC_UNI_PRICE_PRODUCT (PRICE_ID, UNION_ID, SALE_ORGID, PRODUCT_ID)"
                " VALUES (?1, ?2, ?3, ?4)",
                {*priceId, owner.unionId, owner.saleOrgId, productId});
        kind = db::ChangeKind::Insert;
    }
    writePrices(connection, *priceId, sendOrgId, prices, user.lastUser);
    logChange(connection, user, "PRC_UNI_PRICE_PRODUCT", *priceId, {}, kind);
    // Returns the id so that the caller learns the one generated for a new row.
    return okRow({{"PRODUCT_ID", productId}, {"PRICE_ID", *priceId}});
}

// Does not test ENABLE_FLAG, so a disabled type can still be edited, enabled again or deleted.
void checkLiveType(db::Connection& connection, const std::string& typeId, const PriceOwner& owner)
{
    if (!rowExists(connection,
                   "SELECT 1 FROM PRC_UNI_PRICE_TYPE WHERE PRICE_TYPE_ID = ?1 AND UNION_ID = ?2"
                   " AND SALE_ORGID = ?3 AND "
                       + liveCondition(),
                   {typeId, owner.unionId, owner.saleOrgId}))
        refuse("not a live price type of this seller in the group");
}

std::string readSlot(const ParamReader& row)
{
    std::string slot = row.requiredText("PRICE_FIELD");
    // The length is tested first, so both characters exist when they are read. "07" passes, while
    // "7", "00" and "10" are refused.
    if (slot.size() != 2 || slot[0] != '0' || slot[1] < '1' || slot[1] > '9')
        refuse("PRICE_FIELD is a slot from 01 to 09");
    return slot;
}

ParamRow deletePriceType(db::Connection& connection, const std::string& typeId,
                         const PriceOwner& owner, const AuditUser& user)
{
    if (typeId.empty())
        refuse("a price type to delete needs its PRICE_TYPE_ID");
    checkLiveType(connection, typeId, owner);
    // Switches the type off in the same step, so ENABLE_FLAG does not stay "1" on a deleted row.
    softDelete(connection, user, {"PRC_UNI_PRICE_TYPE"}, {{"PRICE_TYPE_ID", typeId}},
               {{"ENABLE_FLAG", "0"}});
    return okRow({{"PRICE_TYPE_ID", typeId}});
}

// Creates, changes or deletes a price type and keeps each slot to one live type per seller and
// group. If type 5 holds slot 03, saving type 5 there again passes, because the query leaves out
// its own id. A new type is refused: its empty id binds NULL, and IS DISTINCT FROM treats every
// stored id as different from that. A disabled type still holds its slot.
ParamRow savePriceType(db::Connection& connection, const ParamReader& row)
{
    std::string typeId = row.required("PRICE_TYPE_ID");
    PriceOwner owner = readOwner(connection, row);
    std::string slot = readSlot(row);
    AuditUser user = row.audit();
    // Branches off before the name and flag are read, so a deletion needs neither. The group,
    // seller and slot are read above and must be valid even then.
    if (optionalOperate(row) == "D")
        return deletePriceType(connection, typeId, owner, user);
    std::string name = row.requiredText("PRICE_NAME", 10);
    std::string enabled = row.flag("ENABLE_FLAG");
    if (!typeId.empty())
        checkLiveType(connection, typeId, owner);
    // One live type per slot: a slot binds the type to one price column.
    if (rowExists(connection,
                  "SELECT 1 FROM PRC_UNI_PRICE_TYPE WHERE UNION_ID = ?1 AND SALE_ORGID = ?2"
                  " AND PRICE_FIELD = ?3 AND PRICE_TYPE_ID IS DISTINCT FROM ?4 AND "
                      + liveCondition(),
                  {owner.unionId, owner.saleOrgId, slot, typeId}))
        refuse("the slot already has a live price type");
    db::ChangeKind kind = db::ChangeKind::Update;
    // Runs only after the slot check, so a refused new type neither draws an id nor inserts a row.
    if (typeId.empty()) {
        typeId = db::nextId(connection, "PRC_UNI_PRICE_TYPE");
        execute(connection,
                "INSERT INTO PRC_UNI_PRICE_TYPE (PRICE_TYPE_ID, UNION_ID, SALE_ORGID)"
                " VALUES (?1, ?2, ?3)",
                {typeId, owner.unionId, owner.saleOrgId});
        kind = db::ChangeKind::Insert;
    }
    execute(connection,
            "UPDATE PRC_UNI_PRICE_TYPE SET PRICE_NAME = ?2, PRICE_FIELD = ?3, ENABLE_FLAG = ?4,"
            " LAST_USER = ?5, LAST_UPDATE = ?6, LAST_OPERATE = '1' WHERE PRICE_TYPE_ID = ?1",
            {typeId, name, slot, enabled, user.lastUser, db::currentDateTime()});
    logChange(connection, user, "PRC_UNI_PRICE_TYPE", typeId, {}, kind);
    return okRow({{"PRICE_TYPE_ID", typeId}});
}

// One assignment per buyer, seller and group; an empty PRICE_TYPE_ID removes it.
ParamRow savePriceOrg(db::Connection& connection, const ParamReader& row)
{
    PriceOwner owner = readOwner(connection, row);
    std::string buyerId = row.requiredText("BUY_ORGID");
    std::optional<std::string> typeId = row.optionalText("PRICE_TYPE_ID");
    // The value is dropped; the call is there to insist that the parameter was posted. A missing
    // value removes the assignment below, and a forgotten parameter must not do that.
    row.required("PRICE_TYPE_ID");
    if (!isLiveMember(connection, owner.unionId, buyerId))
        refuse("the buyer is not a member of the group");
    const std::string key = "UNION_ID = ?1 AND SALE_ORGID = ?2 AND BUY_ORGID = ?3";
    const LiveTable table{"PRC_UNI_PRICE_ORG"};
    const RowKey rowKey{
        {"UNION_ID", owner.unionId}, {"SALE_ORGID", owner.saleOrgId}, {"BUY_ORGID", buyerId}};
    // Taken before any write, since it decides whether there is something to remove and whether
    // the log says Update or Insert.
    bool live = rowState(connection, table, rowKey).live;
    AuditUser user = row.audit();
    // The assignment has three key columns but the log takes two keys, so seller and buyer share
    // the second: seller 12 and buyer 34 give "12;34".
    std::string logKey = owner.saleOrgId + ";" + buyerId;
    if (!typeId) {
        // Removing an assignment that is not live changes and logs nothing but still succeeds, so
        // the same removal can be posted twice.
        if (live) {
            execute(
                connection,
                "UPDATE PRC_UNI_PRICE_ORG SET PRICE_TYPE_ID = NULL, LAST_OPERATE = 'D',"
                " LAST_USER = ?4, LAST_UPDATE = ?5 WHERE "
                    + key,
                {owner.unionId, owner.saleOrgId, buyerId, user.lastUser, db::currentDateTime()});
            logChange(connection, user, "PRC_UNI_PRICE_ORG", owner.unionId, logKey,
                      db::ChangeKind::SoftDelete);
        }
        return okRow({{"BUY_ORGID", buyerId}});
    }
    // Stricter than checkLiveType: a buyer can only be given a type that is enabled as well as
    // live.
    if (!rowExists(connection,
                   "SELECT 1 FROM PRC_UNI_PRICE_TYPE WHERE PRICE_TYPE_ID = ?1 AND UNION_ID = ?2"
                   " AND SALE_ORGID = ?3 AND ENABLE_FLAG = '1' AND "
                       + liveCondition(),
                   {*typeId, owner.unionId, owner.saleOrgId}))
        refuse("not an enabled price type of this seller in the group");
    reviveOrInsert(connection, user, table, rowKey, {{"PRICE_TYPE_ID", *typeId}});
    logChange(connection, user, "PRC_UNI_PRICE_ORG", owner.unionId, logKey,
              live ? db::ChangeKind::Update : db::ChangeKind::Insert);
    return okRow({{"BUY_ORGID", buyerId}});
}

} // namespace

void registerUniPriceMethods(BusinessRegistry& registry)
{
    // Prices are saved row by row, so one bad price does not undo the rest. A refused row echoes
    // PRICE_ID as posted, which is empty for a price that was to be created, and PRODUCT_ID then
    // identifies the row.
    registry.add(kClass, "insertUpdatePrcUniPriceProduct",
                 perRow(saveProductPrice, {"PRODUCT_ID", "PRICE_ID"}));
    registry.add(kClass, "insertUpdatePrcUniPriceType", allOrNothing(savePriceType));
    registry.add(kClass, "insertUpdatePrcUniPriceOrg", allOrNothing(savePriceOrg));
}

} // namespace travo::business
