// com.business.stock.StockManager: which organisations may see an owner's stock.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/LiveRows.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.stock.StockManager";
const LiveTable kTable{"STK_ORG_SET", true};

// Opens, changes or ends one viewer's access to one owner's stock. The two organisation ids form
// the key, and the operation decides which path is taken.
ParamRow saveSetting(db::Connection& connection, const ParamReader& row)
{
    std::string ownerId = row.requiredText("OWNER_ORGID");
    std::string viewerId = row.requiredText("ORG_ID");
    std::string operate = row.requiredText("LAST_OPERATE");
    if (ownerId == viewerId)
        refuse("an owner does not open its stock to itself");
    checkOperate(operate);
    RowKey key{{"OWNER_ORGID", ownerId}, {"ORG_ID", viewerId}};
    AuditUser user = row.audit();
    // Deletion returns before SHOW_QTY is read and before the organisations are checked. A setting
    // can therefore still be removed when one of its organisations is no longer live.
    if (operate == "D") {
        if (!softDelete(connection, user, kTable, key))
            refuse("no such live setting");
        return okRow({{"OWNER_ORGID", ownerId}, {"ORG_ID", viewerId}});
    }
    std::string showQty = row.flag("SHOW_QTY");
    if (!isLiveOrg(connection, ownerId) || !isLiveOrg(connection, viewerId))
        refuse("unknown organisation");
    // Must be read before reviveOrInsert, after which the row is live in either case and the log
    // could no longer tell Insert from Update.
    bool live = rowState(connection, kTable, key).live;
    reviveOrInsert(connection, user, kTable, key, {{"SHOW_QTY", showQty}});
    logChange(connection, user, kTable.name, ownerId, viewerId,
              live ? db::ChangeKind::Update : db::ChangeKind::Insert);
    return okRow({{"OWNER_ORGID", ownerId}, {"ORG_ID", viewerId}});
}

} // namespace

void registerStockManagerMethods(BusinessRegistry& registry)
{
    // One refused setting undoes the whole post.
    registry.add(kClass, "stockOrgManager", allOrNothing(saveSetting));
}

} // namespace travo::business
