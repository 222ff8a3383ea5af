// com.business.admin.UniUnionOrg: the member organisations of a group.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.admin.UniUnionOrg";

// The membership's LAST_OPERATE: nullopt when the organisation never was a member.
std::optional<std::string> membershipState(db::Connection& connection,
                                           const std::string& unionId,
                                           const std::string& orgId)
{
    return firstText(connection,
                     "SELECT COALESCE(LAST_OPERATE, '') FROM UNI_ORG"
                     " WHERE UNION_ID = ?1 AND ORG_ID = ?2",
                     {unionId, orgId});
}

// Adds a membership, revives a soft-deleted one, or changes the member type of a live one.
ParamRow saveMember(db::Connection& connection, const ParamReader& row)
{
    std::string unionId = row.requiredText("UNION_ID");
    std::string orgId = row.requiredText("ORG_ID");
    std::string typeId = row.requiredText("ORG_TYPE_ID");
    if (!isLiveUnion(connection, unionId))
        refuse("the group does not exist");
    if (!rowExists(connection,
                   "SELECT 1 FROM UNI_ORG_TYPE WHERE ORG_TYPE_ID = ?1 AND UNION_ID = ?2 AND "
                       + liveCondition(),
                   {typeId, unionId}))
        refuse("the member type is not a live type of the group");
    std::optional<std::string> state = membershipState(connection, unionId, orgId);
    bool live = state && *state != "D";
    if (!live && !isEnabledOrg(connection, orgId))
        refuse("only an enabled organisation can join");
    if (live && !isLiveOrg(connection, orgId))
        refuse("the organisation does not exist");
    AuditUser user = row.audit();
    std::string now = db::currentDateTime();
    if (!state) {
        execute(connection,
                "INSERT INTO UNI_ORG (UNION_ID, ORG_ID, ORG_TYPE_ID, LAST_USER, LAST_UPDATE,"
                " LAST_OPERATE) VALUES (?1, ?2, ?3, ?4, ?5, '1')",
                {unionId, orgId, typeId, user.lastUser, now});
    } else {
        execute(connection,
                "UPDATE UNI_ORG SET ORG_TYPE_ID = ?3, LAST_USER = ?4, LAST_UPDATE = ?5,"
                " LAST_OPERATE = '1' WHERE UNION_ID = ?1 AND ORG_ID = ?2",
                {unionId, orgId, typeId, user.lastUser, now});
    }
    // A revived membership is a new member as far as the log's reader is concerned.
    logChange(connection, user, "UNI_ORG", unionId, orgId,
              live ? db::ChangeKind::Update : db::ChangeKind::Insert);
    return okRow({{"UNION_ID", unionId}, {"ORG_ID", orgId}});
}

ParamRow deleteMember(db::Connection& connection, const ParamReader& row)
{
    std::string unionId = row.requiredText("UNION_ID");
    std::string orgId = row.requiredText("ORG_ID");
    if (!isLiveMember(connection, unionId, orgId))
        refuse("no such live member");
    AuditUser user = row.audit();
    execute(connection,
            "UPDATE UNI_ORG SET LAST_OPERATE = 'D', LAST_USER = ?3, LAST_UPDATE = ?4"
            " WHERE UNION_ID = ?1 AND ORG_ID = ?2",
            {unionId, orgId, user.lastUser, db::currentDateTime()});
    logChange(connection, user, "UNI_ORG", unionId, orgId, db::ChangeKind::SoftDelete);
    return okRow({{"UNION_ID", unionId}, {"ORG_ID", orgId}});
}

} // namespace

void registerUniUnionOrgMethods(BusinessRegistry& registry)
{
    registry.add(kClass, "insert_update_UniUnionOrg", allOrNothing(saveMember));
    registry.add(kClass, "delete_UniOrg", allOrNothing(deleteMember));
}

} // namespace travo::business
