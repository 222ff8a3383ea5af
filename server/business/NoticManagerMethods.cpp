// com.notic.NoticManager: announcements addressed to groups.
#include "server/business/ActingUser.h"
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"
#include "server/db/IdGenerator.h"

namespace travo::business {

namespace {

constexpr const char* kClass = "com.notic.NoticManager";
constexpr const char* kTable = "SYS_AFFICHE";

// Only a member of an announcement's group may write or publish it.
void checkMember(db::Connection& connection, const std::string& userId, const std::string& unionId)
{
    // The user id may come from the post or the session and can be empty; that case is refused
    // before any query is run. The membership row must itself be live, so a soft-deleted
    // membership no longer gives the right to write.
    if (userId.empty()
        || !rowExists(connection,
                      "SELECT 1 FROM UNI_USER_UNION WHERE USER_ID = ?1 AND UNION_ID = ?2 AND "
                          + liveCondition(),
                      {userId, unionId}))
        refuse("the user does not belong to the announcement's group");
}

// Callers take nullopt to mean that no announcement has this id. COALESCE turns a stored NULL
// group into an empty string, so a row without a group goes on to checkMember instead of being
// reported as missing.
std::optional<std::string> storedUnion(db::Connection& connection, const std::string& id)
{
    return firstText(connection, "SELECT COALESCE(UNION_ID, '') FROM SYS_AFFICHE WHERE ID = ?1",
                     {id});
}

struct NoticeFields {
    std::string start;
    std::optional<std::string> end;
    std::string type;
    std::string title;
    std::optional<std::string> content;
    std::string unionId;
    std::string publicFlag;
    std::string sellerFlag;
    std::string buyerFlag;
};

// Reads and checks all posted fields before saveNotice writes anything. A missing required name
// throws ParamError, while a bad value refuses the row.
NoticeFields readNotice(db::Connection& connection, const ParamReader& row)
{
    NoticeFields fields;
    fields.start = row.requiredDate("START_DATE");
    fields.end = row.optionalDate("END_DATE");
    // Both dates were normalised to the same fixed-width form, so comparing the strings compares
    // the times. Equal values pass. A date without a time counts as midnight: start "2024-03-05
    // 09:00" with end "2024-03-05" gives an end of 00:00:00 on that day and is refused.
    if (fields.end && *fields.end < fields.start)
        refuse("the end lies before the start");
    fields.type = row.optionalText("AFFICHE_TYPE", 1).value_or("1");
    fields.title = row.requiredText("AFFICHE_TITLE", 50);
    fields.content = row.optionalText("AFFICHE_CONTENT", 500);
    fields.unionId = row.requiredText("UNION_ID");
    if (!isLiveUnion(connection, fields.unionId))
        refuse("the group does not exist");
    fields.publicFlag = row.optionalFlag("PUBLIC_FLAG", "0");
    fields.sellerFlag = row.optionalFlag("SALER_FLAG", "0");
    fields.buyerFlag = row.optionalFlag("BUYER_FLAG", "0");
    return fields;
}

// Every save leaves the announcement unpublished, so a changed text is published anew.
// A new announcement is written in one INSERT: an UPDATE after it would look the row up in the
// key's index, and on PostgreSQL that read of the index page conflicts with every other post
// inserting a neighbouring id under SERIALIZABLE, failing posts that share nothing.
ParamRow saveNotice(db::Connection& connection, const ParamReader& row)
{
    std::string id = row.required("ID");
    NoticeFields fields = readNotice(connection, row);
    AuditUser user = row.audit();
    checkMember(connection, user.userId, fields.unionId);
    const std::string now = db::currentDateTime();
    const bool isNew = id.empty();
    if (isNew) {
        id = db::nextId(connection, kTable);
        execute(connection,
                "INSERT INTO SYS_AFFICHE (ID, AFFICHE_TYPE, AFFICHE_TITLE, AFFICHE_CONTENT,"
                " UNION_ID, START_DATE, END_DATE, PUBLIC_FLAG, SALER_FLAG, BUYER_FLAG,"
                " ENABLE_FLAG, CHECK_USER, CHECK_DATE, LAST_USER, LAST_USER_ID, LAST_UPDATE,"
                " LAST_OPERATE, CREATE_USER, CREATE_DATE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8,"
                " ?9, ?10, '0', NULL, NULL, ?11, ?12, ?13, '1', ?14, ?13)",
                {id, fields.type, fields.title, fields.content, fields.unionId, fields.start,
                 fields.end, fields.publicFlag, fields.sellerFlag, fields.buyerFlag, user.lastUser,
                 user.userId, now, user.userName});
    } else {
        std::optional<std::string> previousUnion = storedUnion(connection, id);
        if (!previousUnion)
            refuse("no such announcement");
        checkMember(connection, user.userId, *previousUnion);
        execute(
            connection,
            "UPDATE SYS_AFFICHE SET AFFICHE_TYPE = ?2, AFFICHE_TITLE = ?3, AFFICHE_CONTENT = ?4,"
            " UNION_ID = ?5, START_DATE = ?6, END_DATE = ?7, PUBLIC_FLAG = ?8, SALER_FLAG = ?9,"
            " BUYER_FLAG = ?10, ENABLE_FLAG = '0', CHECK_USER = NULL, CHECK_DATE = NULL,"
            " LAST_USER = ?11, LAST_USER_ID = ?12, LAST_UPDATE = ?13, LAST_OPERATE = '1'"
            " WHERE ID = ?1",
            {id, fields.type, fields.title, fields.content, fields.unionId, fields.start,
             fields.end, fields.publicFlag, fields.sellerFlag, fields.buyerFlag, user.lastUser,
             user.userId, now});
    }
    logChange(connection, user, kTable, id, {},
              isNew ? db::ChangeKind::Insert : db::ChangeKind::Update);
    return okRow({{"ID", id}});
}

ParamRow publishNotice(db::Connection& connection, const ParamReader& row)
{
    std::string id = row.requiredText("ID");
    std::optional<std::string> unionId = storedUnion(connection, id);
    if (!unionId)
        refuse("no such announcement");
    AuditUser user = row.audit();
    checkMember(connection, user.userId, *unionId);
    // The reviewer is a person: signed in, the operator by name (a post may give their code).
    const std::string checkUser =
        actingUser() ? user.userName : row.optionalText("CHECK_USER").value_or(user.lastUser);
    std::int64_t changed =
        execute(connection,
                "UPDATE SYS_AFFICHE SET ENABLE_FLAG = '1', CHECK_USER = ?2, CHECK_DATE = ?3,"
                " LAST_USER = ?4, LAST_USER_ID = ?5, LAST_UPDATE = ?3"
                " WHERE ID = ?1 AND COALESCE(ENABLE_FLAG, '0') <> '1'",
                {id, checkUser, db::currentDateTime(), user.lastUser, user.userId});
    // Publishing a published announcement changes nothing and is no failure.
    if (changed > 0)
        logChange(connection, user, kTable, id, {}, db::ChangeKind::Review);
    return okRow({{"ID", id}});
}

// The announcement list has no deletion filter, so deleting removes the row. As with
// writing and publishing, only a member of the announcement's group may delete it.
ParamRow deleteNotice(db::Connection& connection, const ParamReader& row)
{
    std::string id = row.requiredText("ID");
    // The group has to be read before the DELETE, because the membership check depends on the
    // stored row and not on a posted group.
    std::optional<std::string> unionId = storedUnion(connection, id);
    if (!unionId)
        refuse("no such announcement");
    AuditUser user = row.audit();
    checkMember(connection, user.userId, *unionId);
    execute(connection, "DELETE FROM SYS_AFFICHE WHERE ID = ?1", {id});
    logChange(connection, user, kTable, id, {}, db::ChangeKind::Delete);
    return okRow({{"ID", id}});
}

} // namespace

void registerNoticManagerMethods(BusinessRegistry& registry)
{
    registry.add(kClass, "insertUpdateNotic", allOrNothing(saveNotice));
    registry.add(kClass, "confirmNotic", allOrNothing(publishNotice));
    registry.add(kClass, "deleteNotic", allOrNothing(deleteNotice));
}

} // namespace travo::business
