// com.business.admin.UniUser: which platform users act for which group.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.admin.UniUser";

// An enabled, undeleted user of an enabled, undeleted organisation.
bool isActiveUser(db::Connection& connection, const std::string& userId)
{
    return rowExists(connection,
                     "SELECT 1 FROM USR_USER U JOIN BAS_ORG O ON O.ORG_ID = U.ORG_ID"
                     " WHERE U.USER_ID = ?1 AND U.ENABLE_FLAG = '1' AND O.ENABLE_FLAG = '1' AND "
                         + liveCondition("U.") + " AND " + liveCondition("O."),
                     {userId});
}

ParamRow addUser(db::Connection& connection, const ParamReader& row)
{
    std::string userId = row.requiredText("USER_ID");
    std::string unionId = row.requiredText("UNION_ID");
    if (!isLiveUnion(connection, unionId))
        refuse("the group does not exist");
    if (!isActiveUser(connection, userId))
        refuse("unknown or disabled user");
    std::optional<std::string> state =
        firstText(connection,
                  "SELECT COALESCE(LAST_OPERATE, '') FROM UNI_USER_UNION"
                  " WHERE USER_ID = ?1 AND UNION_ID = ?2",
                  {userId, unionId});
    if (state && *state != "D")
        refuse("the user already belongs to the group");
    AuditUser user = row.audit();
    execute(connection,
            "INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_USER, LAST_USER_ID, LAST_UPDATE,"
            " LAST_OPERATE) VALUES (?1, ?2, ?3, ?4, ?5, '1') ON CONFLICT (USER_ID, UNION_ID)"
            " DO UPDATE SET LAST_USER = excluded.LAST_USER, LAST_USER_ID = excluded.LAST_USER_ID,"
            " LAST_UPDATE = excluded.LAST_UPDATE, LAST_OPERATE = '1'",
            {userId, unionId, user.lastUser, user.userId, db::currentDateTime()});
    logChange(connection, user, "UNI_USER_UNION", unionId, userId, db::ChangeKind::Insert);
    return okRow({{"USER_ID", userId}});
}

ParamRow removeUser(db::Connection& connection, const ParamReader& row)
{
    std::string userId = row.requiredText("USER_ID");
    std::string unionId = row.requiredText("UNION_ID");
    AuditUser user = row.audit();
    std::int64_t changed =
        execute(connection,
                "UPDATE UNI_USER_UNION SET LAST_OPERATE = 'D', LAST_USER = ?3, LAST_USER_ID = ?4,"
                " LAST_UPDATE = ?5 WHERE USER_ID = ?1 AND UNION_ID = ?2 AND " + liveCondition(),
                {userId, unionId, user.lastUser, user.userId, db::currentDateTime()});
    if (changed == 0)
        refuse("the user does not belong to the group");
    logChange(connection, user, "UNI_USER_UNION", unionId, userId, db::ChangeKind::SoftDelete);
    return okRow({{"USER_ID", userId}});
}

} // namespace

void registerUniUserMethods(BusinessRegistry& registry)
{
    registry.add(kClass, "insertUniUser", perRow(addUser, {"USER_ID"}));
    registry.add(kClass, "deleteUniUser", allOrNothing(removeUser));
}

} // namespace travo::business
