// com.business.admin.UniUnion: groups and their member types.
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

namespace travo::business {

namespace {

// Creates, edits and deletes groups in UNI_UNION and their member types in UNI_ORG_TYPE. Groups
// form a tree in which a child's code extends its parent's. saveUnion reads and checks the fields,
// looks for duplicates, and then inserts or updates depending on whether UNION_ID is empty.
// saveOrgType serves both saving and deleting member types and hands operate "D" to deleteOrgType.
// Deletes are refused while live rows still depend on the group or type.
constexpr const char* kClass = "com.business.admin.UniUnion";
// With 4 digits at the top and 2 more per level, codes run 4, 6, 8, 10, 12, which limits the tree
// to five levels.
constexpr std::size_t kMaxCodeLength = 12;

// An empty text passes, because all_of holds for no characters; the length tests in checkCode turn
// it away.
bool allDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The stored values a new code or an edit is compared with. NULL columns are read as empty text,
// so an empty parentId means a top-level group.
struct StoredUnion {
    std::string parentId;
    std::string code;
};

// Gives nullopt both for an unknown id and for a group that is no longer live; callers turn that
// into a refusal.
std::optional<StoredUnion> findLiveUnion(db::Connection& connection, const std::string& unionId)
{
    db::Statement query =
        prepareBound(connection,
                     "SELECT COALESCE(PARENT_ID, ''), COALESCE(UNION_CODE, '') FROM UNI_UNION"
                     " WHERE UNION_ID = ?1 AND "
                         + liveCondition(),
                     {unionId});
    if (!query.step())
        return std::nullopt;
    return StoredUnion{query.text(0), query.text(1)};
}

// A top-level code has 4 digits; a child's is its parent's code and 2 more, 12 at most.
void checkCode(db::Connection& connection, const std::string& parentId, const std::string& code)
{
    if (!allDigits(code))
        refuse("UNION_CODE holds other characters than digits");
    if (parentId.empty()) {
        if (code.size() != 4)
            refuse("a top-level group code has 4 digits");
        return;
    }
    // The parent has to be live as well, so nothing can be saved under a deleted group.
    std::optional<StoredUnion> parent = findLiveUnion(connection, parentId);
    if (!parent)
        refuse("the parent group does not exist");
    // Under parent 0102 the code 010203 passes: 6 digits are 4 + 2 and the first four match.
    // 010303 fails on the prefix and 01020 on the length. A parent with 12 digits would need a
    // child code of 14, so it can have no children.
    if (code.size() != parent->code.size() + 2 || code.size() > kMaxCodeLength
        || code.compare(0, parent->code.size(), parent->code) != 0)
        refuse("the code does not continue the parent's code");
}

// Looks for another live group with the same code, then for one with the same name. Each conflict
// has its own refusal code, and the code conflict is the one reported when both apply.
void checkDuplicates(db::Connection& connection, const std::string& unionId,
                     const std::string& code, const std::string& name)
{
    // The group being saved must not count as its own duplicate. IS DISTINCT FROM also gives a
    // true or false answer when ?2 is NULL, where a plain <> would match no row and hide the
    // duplicates of a new group.
    const std::string others = " AND UNION_ID IS DISTINCT FROM ?2 AND " + liveCondition();
    if (rowExists(connection, "SELECT 1 FROM UNI_UNION WHERE UNION_CODE = ?1" + others,
                  {code, unionId}))
        throw Refusal(kRefusedFirst, "another group has the code");
    if (rowExists(connection, "SELECT 1 FROM UNI_UNION WHERE UNION_NAME = ?1" + others,
                  {name, unionId}))
        throw Refusal(kRefusedSecond, "another group has the name");
}

// The checked input of one save, shared by insertUnion and updateUnion. The optional members may
// be left out of the request; a missing parentId is treated like an empty one, meaning top level.
struct UnionFields {
    std::optional<std::string> parentId;
    std::string code;
    std::string name;
    std::optional<std::string> type;
    std::optional<std::string> regionId;
    std::string masterOrgId;
    std::optional<std::string> remark;
};

// Reads and checks the fields in one pass, so the first bad field decides the refusal. It does not
// look at UNION_ID, which lets new and existing groups share it.
UnionFields readUnionFields(db::Connection& connection, const ParamReader& row)
{
    UnionFields fields;
    fields.parentId = row.optionalText("PARENT_ID");
    fields.code = row.requiredText("UNION_CODE", kMaxCodeLength);
    fields.name = row.requiredText("UNION_NAME", 24);
    fields.type = row.optionalText("UNION_TYPE");
    if (fields.type && *fields.type != "1" && *fields.type != "2" && *fields.type != "3")
        refuse("unknown UNION_TYPE");
    fields.regionId = row.optionalText("REGION_ID");
    if (fields.regionId
        && !rowExists(connection, "SELECT 1 FROM BAS_REGION WHERE REGION_ID = ?1",
                      {*fields.regionId}))
        refuse("unknown REGION_ID");
    fields.masterOrgId = row.requiredText("MASTER_ORGID");
    if (!isLiveOrg(connection, fields.masterOrgId))
        refuse("unknown MASTER_ORGID");
    fields.remark = row.optionalText("REMARK", 100);
    // Comes last because it needs both the parent and the code. It runs on edits too, so an
    // unchanged code is checked against the parent again.
    checkCode(connection, fields.parentId.value_or(""), fields.code);
    return fields;
}

std::string insertUnion(db::Connection& connection, const UnionFields& fields,
                        const AuditUser& user)
{
    // The id is drawn before the insert because the row, the log entry and the answer to the
    // caller all need it.
    std::string unionId = db::nextId(connection, "UNI_UNION");
    execute(connection,
            "INSERT INTO UNI_UNION (UNION_ID, PARENT_ID, UNION_CODE, UNION_NAME, UNION_TYPE,"
            " REGION_ID, MASTER_ORGID, REMARK, ENABLE_FLAG, LAST_USER, LAST_UPDATE, LAST_OPERATE)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '1', ?9, ?10, '1')",
            {unionId, fields.parentId, fields.code, fields.name, fields.type, fields.regionId,
             fields.masterOrgId, fields.remark, user.lastUser, db::currentDateTime()});
    logChange(connection, user, "UNI_UNION", unionId, {}, db::ChangeKind::Insert);
    return unionId;
}

// Rewrites the editable columns of a live group. PARENT_ID is missing from the SET list because a
// changed parent is refused beforehand, and ENABLE_FLAG keeps its stored value.
void updateUnion(db::Connection& connection, const std::string& unionId, const UnionFields& fields,
                 const AuditUser& user)
{
    std::optional<StoredUnion> stored = findLiveUnion(connection, unionId);
    if (!stored)
        refuse("the group does not exist");
    // Moving a group, or recoding one with children, would break the children's codes.
    if (stored->parentId != fields.parentId.value_or(""))
        refuse("a group keeps its parent");
    // Children are looked up only when the code really changes. Recoding 0102 to 0105 while 010203
    // exists would leave that child with a prefix no longer matching its parent.
    if (stored->code != fields.code
        && rowExists(connection,
                     "SELECT 1 FROM UNI_UNION WHERE PARENT_ID = ?1 AND " + liveCondition(),
                     {unionId}))
        refuse("the code of a group with children cannot change");
    execute(connection,
            "UPDATE UNI_UNION SET UNION_CODE = ?2, UNION_NAME = ?3, UNION_TYPE = ?4,"
            " REGION_ID = ?5, MASTER_ORGID = ?6, REMARK = ?7, LAST_USER = ?8, LAST_UPDATE = ?9"
            " WHERE UNION_ID = ?1",
            {unionId, fields.code, fields.name, fields.type, fields.regionId, fields.masterOrgId,
             fields.remark, user.lastUser, db::currentDateTime()});
    logChange(connection, user, "UNI_UNION", unionId, {}, db::ChangeKind::Update);
}

ParamRow saveUnion(db::Connection& connection, const ParamReader& row)
{
    // An empty UNION_ID asks for a new group; the value picks insertUnion or updateUnion below.
    std::string unionId = row.required("UNION_ID");
    UnionFields fields = readUnionFields(connection, row);
    // Runs before updateUnion checks that the group exists, so an unknown id combined with a taken
    // code is reported as the duplicate. Both write paths rely on this check and do not repeat it.
    checkDuplicates(connection, unionId, fields.code, fields.name);
    AuditUser user = row.audit();
    if (unionId.empty())
        unionId = insertUnion(connection, fields, user);
    else
        updateUnion(connection, unionId, fields, user);
    return okRow({{"UNION_ID", unionId}});
}

// Soft-deletes a group that has neither live members nor live children. Members are tested first,
// so a group with both is refused with kRefusedSecond. Rows already soft-deleted do not stand in
// the way.
ParamRow deleteUnion(db::Connection& connection, const ParamReader& row)
{
    std::string unionId = row.requiredText("UNION_ID");
    if (!findLiveUnion(connection, unionId))
        refuse("the group does not exist");
    if (rowExists(connection, "SELECT 1 FROM UNI_ORG WHERE UNION_ID = ?1 AND " + liveCondition(),
                  {unionId}))
        throw Refusal(kRefusedSecond, "the group has members");
    if (rowExists(connection, "SELECT 1 FROM UNI_UNION WHERE PARENT_ID = ?1 AND " + liveCondition(),
                  {unionId}))
        throw Refusal(kRefusedFirst, "the group has children");
    // ENABLE_FLAG 'D' too: the next-code proposal skips such rows, so the code is free again.
    softDelete(connection, row.audit(), {"UNI_UNION"}, {{"UNION_ID", unionId}},
               {{"ENABLE_FLAG", "D"}});
    return okRow({{"UNION_ID", unionId}});
}

// Both ids must match, so a live type belonging to another group is refused like an unknown one.
void checkLiveType(db::Connection& connection, const std::string& typeId,
                   const std::string& unionId)
{
    if (!rowExists(connection,
                   "SELECT 1 FROM UNI_ORG_TYPE WHERE ORG_TYPE_ID = ?1 AND UNION_ID = ?2 AND "
                       + liveCondition(),
                   {typeId, unionId}))
        refuse("no such member type in the group");
}

// The delete branch of saveOrgType, which has already made sure that the group is live.
ParamRow deleteOrgType(db::Connection& connection, const ParamReader& row,
                       const std::string& typeId, const std::string& unionId)
{
    if (typeId.empty())
        return okRow(); // added and deleted before it was ever saved: nothing to do
    checkLiveType(connection, typeId, unionId);
    // Members take their roles from the type, and editing one with a deleted type fails.
    if (rowExists(connection, "SELECT 1 FROM UNI_ORG WHERE ORG_TYPE_ID = ?1 AND " + liveCondition(),
                  {typeId}))
        throw Refusal(kRefusedFirst, "live members use the member type");
    softDelete(connection, row.audit(), {"UNI_ORG_TYPE"}, {{"ORG_TYPE_ID", typeId}});
    return okRow({{"ORG_TYPE_ID", typeId}});
}

ParamRow saveOrgType(db::Connection& connection, const ParamReader& row)
{
    std::string typeId = row.required("ORG_TYPE_ID");
    std::string unionId = row.requiredText("UNION_ID");
    if (!isLiveUnion(connection, unionId))
        refuse("the group does not exist");
    // Branches off before the name and flags are read, so a delete needs only the ids.
    if (optionalOperate(row) == "D")
        return deleteOrgType(connection, row, typeId, unionId);
    std::string name = row.requiredText("ORG_TYPE_NAME", 40);
    // The UPDATE below writes all four flags each time, so an edit has to send every flag that
    // should stay set; the "0" given here stands in for one left out.
    std::string buyer = row.optionalFlag("BUYER_FLAG", "0");
    std::string seller = row.optionalFlag("SALER_FLAG", "0");
    std::string sender = row.optionalFlag("SENDER_FLAG", "0");
    std::string admin = row.optionalFlag("ADMIN_FLAG", "0");
    std::optional<std::string> remark = row.optionalText("REMARK", 200);
    AuditUser user = row.audit();
    db::ChangeKind kind = db::ChangeKind::Update;
    // A new type first gets a bare row with its two ids, and the UPDATE shared with edits fills in
    // the rest. That keeps the column list in one place, but the two statements belong together:
    // the first alone leaves a type without a name.
    if (typeId.empty()) {
        typeId = db::nextId(connection, "UNI_ORG_TYPE");
        execute(connection, "INSERT INTO UNI_ORG_TYPE (ORG_TYPE_ID, UNION_ID) VALUES (?1, ?2)",
                {typeId, unionId});
        kind = db::ChangeKind::Insert;
    } else {
        // Only an existing id needs this check; a new row has just been written under the right
        // group.
        checkLiveType(connection, typeId, unionId);
    }
    // LAST_OPERATE is set here because the bare insert above leaves it out.
    execute(
        connection,
        "UPDATE UNI_ORG_TYPE SET ORG_TYPE_NAME = ?2, BUYER_FLAG = ?3, SALER_FLAG = ?4,"
        " SENDER_FLAG = ?5, ADMIN_FLAG = ?6, REMARK = ?7, LAST_USER = ?8, LAST_UPDATE = ?9,"
        " LAST_OPERATE = '1' WHERE ORG_TYPE_ID = ?1",
        {typeId, name, buyer, seller, sender, admin, remark, user.lastUser, db::currentDateTime()});
    logChange(connection, user, "UNI_ORG_TYPE", typeId, {}, kind);
    return okRow({{"ORG_TYPE_ID", typeId}});
}

} // namespace

void registerUniUnionMethods(BusinessRegistry& registry)
{
    // deleteOrgType has no entry of its own; it is reached through insert_update_UniOrgType.
    registry.add(kClass, "insert_update_UniUnion", allOrNothing(saveUnion));
    registry.add(kClass, "delete_UniUnion", allOrNothing(deleteUnion));
    registry.add(kClass, "insert_update_UniOrgType", allOrNothing(saveOrgType));
}

} // namespace travo::business
