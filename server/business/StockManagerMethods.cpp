// com.business.stock.StockManager: which organisations may see an owner's stock.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.stock.StockManager";

ParamRow saveSetting(db::Connection& connection, const ParamReader& row)
{
    std::string ownerId = row.requiredText("OWNER_ORGID");
    std::string viewerId = row.requiredText("ORG_ID");
    std::string operate = row.requiredText("LAST_OPERATE");
    if (ownerId == viewerId)
        refuse("an owner does not open its stock to itself");
    if (operate != "1" && operate != "D")
        refuse("unknown LAST_OPERATE");
    std::optional<std::string> state =
        firstText(connection,
                  "SELECT COALESCE(LAST_OPERATE, '') FROM STK_ORG_SET"
                  " WHERE OWNER_ORGID = ?1 AND ORG_ID = ?2",
                  {ownerId, viewerId});
    bool live = state && *state != "D";
    AuditUser user = row.audit();
    std::string now = db::currentDateTime();
    if (operate == "D") {
        if (!live)
            refuse("no such live setting");
        execute(connection,
                "UPDATE STK_ORG_SET SET LAST_OPERATE = 'D', LAST_USER = ?3, LAST_USER_ID = ?4,"
                " LAST_UPDATE = ?5 WHERE OWNER_ORGID = ?1 AND ORG_ID = ?2",
                {ownerId, viewerId, user.lastUser, user.userId, now});
        logChange(connection, user, "STK_ORG_SET", ownerId, viewerId,
                  db::ChangeKind::SoftDelete);
        return okRow({{"OWNER_ORGID", ownerId}, {"ORG_ID", viewerId}});
    }
    std::string showQty = row.flag("SHOW_QTY");
    if (!isLiveOrg(connection, ownerId) || !isLiveOrg(connection, viewerId))
        refuse("unknown organisation");
    execute(connection,
            "INSERT INTO STK_ORG_SET (OWNER_ORGID, ORG_ID, SHOW_QTY, LAST_USER, LAST_USER_ID,"
            " LAST_UPDATE, LAST_OPERATE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, '1')"
            " ON CONFLICT (OWNER_ORGID, ORG_ID) DO UPDATE SET SHOW_QTY = excluded.SHOW_QTY,"
            " LAST_USER = excluded.LAST_USER, LAST_USER_ID = excluded.LAST_USER_ID,"
            " LAST_UPDATE = excluded.LAST_UPDATE, LAST_OPERATE = '1'",
            {ownerId, viewerId, showQty, user.lastUser, user.userId, now});
    logChange(connection, user, "STK_ORG_SET", ownerId, viewerId,
              live ? db::ChangeKind::Update : db::ChangeKind::Insert);
    return okRow({{"OWNER_ORGID", ownerId}, {"ORG_ID", viewerId}});
}

} // namespace

void registerStockManagerMethods(BusinessRegistry& registry)
{
    registry.add(kClass, "stockOrgManager", allOrNothing(saveSetting));
}

} // namespace travo::business
