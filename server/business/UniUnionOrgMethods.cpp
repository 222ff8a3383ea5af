// com.business.admin.UniUnionOrg: the member organisations of a group.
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

// Maintains which organisations belong to a group, as UNI_ORG rows addressed by UNION_ID and
// ORG_ID and carrying the member type. saveMember reads the state of the row once and lets it
// decide both how strictly the organisation is checked and which kind of change is logged.
// deleteMember confirms a live membership before it soft-deletes the row.
constexpr const char* kClass = "com.business.admin.UniUnionOrg";
const LiveTable kTable{"UNI_ORG"};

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
    RowKey key{{"UNION_ID", unionId}, {"ORG_ID", orgId}};
    bool live = rowState(connection, kTable, key).live;
    // Named, so that the window can say which of the ticked organisations cannot join.
    const Refusal::Keys concerned{{"ORG_ID", orgId}};
    if (!live && !isEnabledOrg(connection, orgId))
        throw Refusal(kResultFailed, "only an enabled organisation can join", concerned);
    if (live && !isLiveOrg(connection, orgId))
        throw Refusal(kResultFailed, "the organisation does not exist", concerned);
    AuditUser user = row.audit();
    reviveOrInsert(connection, user, kTable, key, {{"ORG_TYPE_ID", typeId}});
    // A revived membership is a new member as far as the log's reader is concerned.
    logChange(connection, user, kTable.name, unionId, orgId,
              live ? db::ChangeKind::Update : db::ChangeKind::Insert);
    return okRow({{"UNION_ID", unionId}, {"ORG_ID", orgId}});
}

ParamRow deleteMember(db::Connection& connection, const ParamReader& row)
{
    std::string unionId = row.requiredText("UNION_ID");
    std::string orgId = row.requiredText("ORG_ID");
    if (!isLiveMember(connection, unionId, orgId))
        refuse("no such live member");
    softDelete(connection, row.audit(), kTable, {{"UNION_ID", unionId}, {"ORG_ID", orgId}});
    return okRow({{"UNION_ID", unionId}, {"ORG_ID", orgId}});
}

} // namespace

void registerUniUnionOrgMethods(BusinessRegistry& registry)
{
    registry.add(kClass, "insert_update_UniUnionOrg", allOrNothing(saveMember));
    registry.add(kClass, "delete_UniOrg", allOrNothing(deleteMember));
}

} // namespace travo::business
