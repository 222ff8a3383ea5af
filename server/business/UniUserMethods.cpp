// com.business.admin.UniUser: which platform users act for which group.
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

// Links platform users to the groups they act for, in UNI_USER_UNION. addUser checks the group,
// the user and the present membership in that order, then writes the row and logs it. removeUser
// relies on the result of softDelete alone. Both build the row key through membershipKey.
constexpr const char* kClass = "com.business.admin.UniUser";
const LiveTable kTable{"UNI_USER_UNION", true};

// Group first: the change log names the group, then the user.
RowKey membershipKey(const std::string& unionId, const std::string& userId)
{
    return {{"UNION_ID", unionId}, {"USER_ID", userId}};
}

// An enabled, undeleted user of an enabled, undeleted organisation.
bool isActiveUser(db::Connection& connection, const std::string& userId)
{
    // The inner join also rules out a user whose ORG_ID matches no organisation. Each table gets
    // its own live condition with its alias, since one for U alone would let users of a deleted
    // organisation through.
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
    RowKey key = membershipKey(unionId, userId);
    // Without this test a repeated call would go on to the write and be logged as a second Insert.
    if (rowState(connection, kTable, key).live)
        refuse("the user already belongs to the group");
    AuditUser user = row.audit();
    reviveOrInsert(connection, user, kTable, key);
    logChange(connection, user, kTable.name, unionId, userId, db::ChangeKind::Insert);
    return okRow({{"USER_ID", userId}});
}

// Neither the group nor the user is looked up, so a membership can still be removed once its user
// has been disabled.
ParamRow removeUser(db::Connection& connection, const ParamReader& row)
{
    std::string userId = row.requiredText("USER_ID");
    std::string unionId = row.requiredText("UNION_ID");
    if (!softDelete(connection, row.audit(), kTable, membershipKey(unionId, userId)))
        refuse("the user does not belong to the group");
    return okRow({{"USER_ID", userId}});
}

} // namespace

void registerUniUserMethods(BusinessRegistry& registry)
{
    // The echoed column matches the answer of addUser, which returns USER_ID without the group.
    registry.add(kClass, "insertUniUser", perRow(addUser, {"USER_ID"}));
    registry.add(kClass, "deleteUniUser", allOrNothing(removeUser));
}

} // namespace travo::business
