// com.business.admin.TraBuyCatalog: drug stores of buying organisations and their users.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/LiveRows.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"
#include "server/db/IdGenerator.h"

#include <algorithm>
#include <set>

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.admin.TraBuyCatalog";
const LiveTable kCatalogs{"TRA_BUY_CATALOG", true};
const LiveTable kAssignments{"TRA_USER_BUY_CATALOG", true};

// Matches the id together with its organisation, so a drug store of another organisation counts as
// missing, just like a deleted one.
bool isLiveCatalogOf(db::Connection& connection, const std::string& catalogId,
                     const std::string& buyOrgId)
{
    return rowExists(connection,
                     "SELECT 1 FROM TRA_BUY_CATALOG WHERE CATALOG_ID = ?1 AND BUY_ORGID = ?2 AND "
                         + liveCondition(),
                     {catalogId, buyOrgId});
}

// Creates a drug store when CATALOG_ID is empty and renames an existing one otherwise. The
// organisation is written only on insert, so a drug store cannot move to another one here.
ParamRow saveCatalog(db::Connection& connection, const ParamReader& row)
{
    std::string catalogId = row.required("CATALOG_ID");
    std::string name = row.requiredText("CATALOG_NAME", 10);
    std::string buyOrgId = row.requiredText("BUY_ORGID");
    if (!isLiveOrg(connection, buyOrgId))
        refuse("the organisation does not exist");
    if (!catalogId.empty() && !isLiveCatalogOf(connection, catalogId, buyOrgId))
        refuse("no such drug store of the organisation");
    // IS DISTINCT FROM lets one query serve both cases. Saving store 12 under its own name skips
    // row 12 and passes. A new store has an empty id, which binds NULL; a plain <> would then
    // match nothing, whereas this compares every stored id as different and finds the clash. This
    // refusal has its own code, "-1", so the caller can tell it from the plain failure "0".
    if (rowExists(connection,
                  "SELECT 1 FROM TRA_BUY_CATALOG WHERE BUY_ORGID = ?1 AND CATALOG_NAME = ?2"
                  " AND CATALOG_ID IS DISTINCT FROM ?3 AND "
                      + liveCondition(),
                  {buyOrgId, name, catalogId}))
        throw Refusal(kRefusedFirst, "the organisation has a drug store of that name");
    AuditUser user = row.audit();
    db::ChangeKind kind = db::ChangeKind::Update;
    // Inserts only the id and its organisation. The UPDATE below then writes the name and audit
    // columns for new and existing stores alike.
    if (catalogId.empty()) {
        catalogId = db::nextId(connection, "TRA_BUY_CATALOG");
        execute(connection, "INSERT INTO TRA_BUY_CATALOG (CATALOG_ID, BUY_ORGID) VALUES (?1, ?2)",
                {catalogId, buyOrgId});
        kind = db::ChangeKind::Insert;
    }
    execute(connection,
            "UPDATE TRA_BUY_CATALOG SET CATALOG_NAME = ?2, LAST_USER = ?3, LAST_USER_ID = ?4,"
            " LAST_UPDATE = ?5, LAST_OPERATE = '1' WHERE CATALOG_ID = ?1",
            {catalogId, name, user.lastUser, user.userId, db::currentDateTime()});
    logChange(connection, user, "TRA_BUY_CATALOG", catalogId, {}, kind);
    return okRow({{"CATALOG_ID", catalogId}});
}

// Returns a finished list, so callers can change the assignments while looping without a query
// still reading them.
std::vector<std::string> liveAssignedUsers(db::Connection& connection, const std::string& catalogId)
{
    return allTexts(connection,
                    "SELECT USER_ID FROM " + kAssignments.name + " WHERE CATALOG_ID = ?1 AND "
                        + liveCondition(),
                    {catalogId});
}

// The result of softDelete is not examined, because the callers pass only users they have just
// found in liveAssignedUsers.
void endAssignment(db::Connection& connection, const std::string& catalogId,
                   const std::string& userId, const AuditUser& user)
{
    softDelete(connection, user, kAssignments, {{"CATALOG_ID", catalogId}, {"USER_ID", userId}});
}

ParamRow deleteCatalog(db::Connection& connection, const ParamReader& row)
{
    std::string catalogId = row.requiredText("CATALOG_ID");
    std::string buyOrgId = row.requiredText("BUY_ORGID");
    if (!isLiveCatalogOf(connection, catalogId, buyOrgId))
        refuse("no such drug store of the organisation");
    AuditUser user = row.audit();
    // The assignments end along with the drug store, so none stays live for a deleted store. A
    // refusal on the way undoes both parts through allOrNothing.
    for (const std::string& userId : liveAssignedUsers(connection, catalogId))
        endAssignment(connection, catalogId, userId, user);
    softDelete(connection, user, kCatalogs, {{"CATALOG_ID", catalogId}});
    return okRow({{"CATALOG_ID", catalogId}});
}

// Creates, revives or changes one user's assignment. The caller must already have checked that the
// drug store is live and belongs to buyOrgId.
void assignUser(db::Connection& connection, const ParamReader& row, const std::string& catalogId,
                const std::string& buyOrgId)
{
    std::string userId = row.requiredText("USER_ID");
    std::optional<std::string> relation = row.optionalText("RELATION_FLAG");
    if (relation && *relation != "0" && *relation != "1")
        refuse("RELATION_FLAG is 1, 0 or empty");
    if (!rowExists(connection,
                   "SELECT 1 FROM USR_USER WHERE USER_ID = ?1 AND ORG_ID = ?2"
                   " AND ENABLE_FLAG = '1' AND "
                       + liveCondition(),
                   {userId, buyOrgId}))
        refuse("only enabled users of the organisation are assigned");
    db::Statement stored =
        prepareBound(connection,
                     "SELECT COALESCE(LAST_OPERATE, ''), RELATION_FLAG FROM TRA_USER_BUY_CATALOG"
                     " WHERE CATALOG_ID = ?1 AND USER_ID = ?2",
                     {catalogId, userId});
    bool exists = stored.step();
    // The text is read only if step found a row. COALESCE turns a NULL LAST_OPERATE into "", which
    // counts as live.
    bool live = exists && stored.text(0) != "D";
    // Two missing flags compare as equal. With "1" stored on a live row, posting "1" returns here
    // without a write or log entry, while "0" goes on as an Update. A soft-deleted row goes on
    // even with the same flag and is logged as Insert.
    if (live && stored.optionalText(1) == relation)
        return; // unchanged
    AuditUser user = row.audit();
    reviveOrInsert(connection, user, kAssignments, {{"CATALOG_ID", catalogId}, {"USER_ID", userId}},
                   {{"BUY_ORGID", buyOrgId}, {"RELATION_FLAG", relation}});
    logChange(connection, user, kAssignments.name, catalogId, userId,
              live ? db::ChangeKind::Update : db::ChangeKind::Insert);
}

// The posted list becomes the drug store's whole assignment: all rows, or none.
ParamRows replaceAssignment(db::Connection& connection, const ParamRows& params)
{
    // Checked here as well as in the runner, because params.front() below is undefined for an
    // empty post.
    if (params.empty())
        throw ParamError("the post has no parameter rows");
    ParamReader first(params.front());
    // The first row sets the drug store for the whole post, and assign compares every row with it.
    // These reads happen outside the runner, so an exception here goes to the caller and does not
    // become a result row.
    const std::string catalogId = first.required("CATALOG_ID");
    const std::string buyOrgId = first.required("BUY_ORGID");
    // Shared by the two lambdas: assign fills it and endOthers reads it. Capturing by reference
    // works because runAllOrNothing calls both before it returns.
    std::set<std::string> posted;
    auto assign = [&](db::Connection& c, const ParamReader& row) {
        if (row.requiredText("CATALOG_ID") != catalogId
            || row.requiredText("BUY_ORGID") != buyOrgId)
            refuse("one post assigns one drug store");
        if (!isLiveCatalogOf(c, catalogId, buyOrgId))
            refuse("no such drug store of the organisation");
        assignUser(c, row, catalogId, buyOrgId);
        // Recorded even when assignUser found nothing to change, otherwise endOthers would end
        // that assignment. A user posted twice appears once in the set.
        posted.insert(row.required("USER_ID"));
        return okRow({{"USER_ID", row.required("USER_ID")}});
    };
    auto endOthers = [&](db::Connection& c) {
        AuditUser user = first.audit();
        // Runs after all rows are assigned. If A, B and C were assigned and the post names B and
        // D, the list now holds all four, and A and C are ended.
        for (const std::string& userId : liveAssignedUsers(c, catalogId)) {
            if (!posted.count(userId))
                endAssignment(c, catalogId, userId, user);
        }
    };
    return runAllOrNothing(connection, params, assign, endOthers);
}

// Ends one user's assignment, or with no USER_ID every assignment of the drug store.
ParamRow endAssignments(db::Connection& connection, const ParamReader& row)
{
    std::string catalogId = row.requiredText("CATALOG_ID");
    std::string buyOrgId = row.requiredText("BUY_ORGID");
    std::optional<std::string> userId = row.optionalText("USER_ID");
    if (!isLiveCatalogOf(connection, catalogId, buyOrgId))
        refuse("no such drug store of the organisation");
    AuditUser user = row.audit();
    std::vector<std::string> users = liveAssignedUsers(connection, catalogId);
    // A named user must be in the live list, or the row is refused. Without a name the whole list
    // is ended, and a drug store with no assignments still answers with success.
    if (userId) {
        if (std::find(users.begin(), users.end(), *userId) == users.end())
            refuse("the user is not assigned to the drug store");
        users = {*userId};
    }
    for (const std::string& assigned : users)
        endAssignment(connection, catalogId, assigned, user);
    return okRow({{"CATALOG_ID", catalogId}});
}

} // namespace

void registerTraBuyCatalogMethods(BusinessRegistry& registry)
{
    registry.add(kClass, "insertUpdateBuyCatalog", allOrNothing(saveCatalog));
    registry.add(kClass, "deleteBuyCatalog", allOrNothing(deleteCatalog));
    // Registered without a wrapper, because it needs the whole post to work out who was left out.
    // It calls runAllOrNothing itself.
    registry.add(kClass, "insertUpdateTraUserBuyCatalog", replaceAssignment);
    registry.add(kClass, "deleteTraUserBuyCatalog", allOrNothing(endAssignments));
}

} // namespace travo::business
