// com.business.basedata.OrgAffiliationManager: the coded tree of organisations and superiors.
#include "server/business/BusinessMethods.h"
#include "server/business/BusinessRegistry.h"
#include "server/business/ParamReader.h"
#include "server/business/PlatformLookups.h"
#include "server/business/PostRunner.h"
#include "server/business/Refusal.h"
#include "server/business/SqlValues.h"
#include "server/db/IdGenerator.h"

#include <algorithm>

namespace travo::business {

namespace {

constexpr const char* kClass = "com.business.basedata.OrgAffiliationManager";
constexpr const char* kTable = "BAS_ORG_AFFILIATION";
// This table marks deleted nodes in ENABLE_FLAG.
constexpr const char* kLiveNode = "COALESCE(ENABLE_FLAG, '') <> 'D'";

// A node as the checks need it. NULL parents and codes are read as empty strings, and an empty
// parentOrgId marks a top-level node.
struct Node {
    std::string affiliationId;
    std::string parentOrgId;
    std::string treeCode;
};

// Looks a node up by its organisation, not by its own key. Taking the first row is enough because
// checkTaken keeps an organisation from getting a second live node. A NULL ENABLE_FLAG counts as
// live.
std::optional<Node> findLiveNode(db::Connection& connection, const std::string& orgId)
{
    db::Statement query = prepareBound(
        connection,
        std::string("SELECT AFFILIATION_ID, COALESCE(PARENT_ORGID, ''), COALESCE(TREE_CODE, '')"
                    " FROM BAS_ORG_AFFILIATION WHERE ORG_ID = ?1 AND ")
            + kLiveNode,
        {orgId});
    if (!query.step())
        return std::nullopt;
    return Node{query.text(0), query.text(1), query.text(2)};
}

// Children point at the parent's organisation id, not at its AFFILIATION_ID. That is why a node
// that changes organisation needs repointChildren.
bool hasLiveChildren(db::Connection& connection, const std::string& orgId)
{
    return rowExists(connection,
                     std::string("SELECT 1 FROM BAS_ORG_AFFILIATION WHERE PARENT_ORGID = ?1 AND ")
                         + kLiveNode,
                     {orgId});
}

// 4 digits at the top, the parent's code and 2 more below it, 12 at most; level 1 to 5.
std::string checkCode(db::Connection& connection, const std::string& parentOrgId,
                      const std::string& code, const std::string& postedLevel)
{
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        refuse("TREE_CODE holds other characters than digits");
    if (parentOrgId.empty()) {
        if (code.size() != 4)
            refuse("a top-level code has 4 digits");
    } else {
        std::optional<Node> parent = findLiveNode(connection, parentOrgId);
        if (!parent)
            refuse("the parent node does not exist");
        // Under parent "0102" the code "010203" passes, "010303" fails on the prefix and
        // "01020304" on the length. A parent whose code already has 12 digits can have no
        // children, as theirs would need 14.
        if (code.size() != parent->treeCode.size() + 2 || code.size() > 12
            || code.compare(0, parent->treeCode.size(), parent->treeCode) != 0)
            refuse("the code does not continue the parent's code");
    }
    // The level follows from the length: 4 digits give 1, 6 give 2 and 12 give 5. A posted level
    // is merely compared with it; the derived one is returned for storing.
    std::string level = std::to_string((code.size() - 2) / 2);
    if (!postedLevel.empty() && postedLevel != level)
        refuse("TREE_LEVEL does not match the code");
    return level;
}

// Refuses an organisation or a code that another live node holds. The organisation is tested
// first, so when both are taken the answer is kRefusedSecond.
void checkTaken(db::Connection& connection, const std::string& orgId, const std::string& code,
                const std::string& ownAffiliationId)
{
    // Leaving out the node's own row lets an edit keep its organisation and code. IS DISTINCT FROM
    // is true when just one side is NULL, where <> would yield NULL and hide the row.
    const std::string others =
        std::string(" AND AFFILIATION_ID IS DISTINCT FROM ?2 AND ") + kLiveNode;
    if (rowExists(connection, "SELECT 1 FROM BAS_ORG_AFFILIATION WHERE ORG_ID = ?1" + others,
                  {orgId, SqlValue(ownAffiliationId)}))
        throw Refusal(kRefusedSecond, "the organisation already has a node");
    if (rowExists(connection, "SELECT 1 FROM BAS_ORG_AFFILIATION WHERE TREE_CODE = ?1" + others,
                  {code, SqlValue(ownAffiliationId)}))
        throw Refusal(kRefusedFirst, "another node has the code");
}

// The node's children follow it to its new organisation.
void repointChildren(db::Connection& connection, const std::string& oldOrgId,
                     const std::string& newOrgId, const AuditUser& user, const std::string& now)
{
    // The children are read into a list before the first update, so the query is not still
    // stepping through rows whose PARENT_ORGID is being changed. Direct children are enough:
    // grandchildren point at their own parent's organisation, which stays the same.
    db::Statement children =
        prepareBound(connection,
                     std::string("SELECT AFFILIATION_ID, ORG_ID FROM BAS_ORG_AFFILIATION"
                                 " WHERE PARENT_ORGID = ?1 AND ")
                         + kLiveNode,
                     {oldOrgId});
    std::vector<std::pair<std::string, std::string>> rows;
    while (children.step())
        rows.emplace_back(children.text(0), children.text(1));
    for (const auto& [affiliationId, childOrgId] : rows) {
        execute(connection,
                "UPDATE BAS_ORG_AFFILIATION SET PARENT_ORGID = ?2, LAST_USER = ?3,"
                " LAST_UPDATE = ?4 WHERE AFFILIATION_ID = ?1",
                {affiliationId, newOrgId, user.lastUser, now});
        logChange(connection, user, kTable, childOrgId, affiliationId, db::ChangeKind::Update);
    }
}

// Creates a node when ID is empty, otherwise edits the live node of the organisation given in ID.
// ORG_ID may differ from ID, which hands the node over to another organisation. All refusals come
// before the first write.
ParamRow saveNode(db::Connection& connection, const ParamReader& row)
{
    std::string oldOrgId = row.required("ID");
    std::string orgId = row.requiredText("ORG_ID");
    std::string parentOrgId = row.optionalText("PARENT_ORGID").value_or("");
    std::string code = row.requiredText("TREE_CODE");
    if (!isLiveOrg(connection, orgId))
        refuse("the organisation does not exist");
    if (orgId == parentOrgId)
        refuse("a node is not its own parent");
    std::string level =
        checkCode(connection, parentOrgId, code, row.optionalText("TREE_LEVEL").value_or(""));
    std::optional<Node> node;
    if (!oldOrgId.empty()) {
        node = findLiveNode(connection, oldOrgId);
        if (!node)
            refuse("the node does not exist");
        // Together with the next check this protects the codes below the node, which begin with
        // its own code. Moving or recoding a parent would leave them with the wrong prefix, as
        // nothing here rewrites the children's codes.
        if (node->parentOrgId != parentOrgId)
            refuse("a node keeps its parent");
        if (node->treeCode != code && hasLiveChildren(connection, oldOrgId))
            refuse("the code of a node with children cannot change");
    }
    // This comes after the lookup because an edit must pass its own AFFILIATION_ID to be left out
    // of the search. A new node has none and passes an empty string.
    checkTaken(connection, orgId, code, node ? node->affiliationId : std::string());
    AuditUser user = row.audit();
    std::string now = db::currentDateTime();
    if (!node) {
        std::string affiliationId = db::nextId(connection, kTable);
        execute(connection,
                "INSERT INTO BAS_ORG_AFFILIATION (AFFILIATION_ID, ORG_ID, PARENT_ORGID, TREE_CODE,"
                " TREE_LEVEL, ENABLE_FLAG, LAST_USER, LAST_UPDATE)"
                " VALUES (?1, ?2, ?3, ?4, ?5, '1', ?6, ?7)",
                {affiliationId, orgId, parentOrgId, code, level, user.lastUser, now});
        logChange(connection, user, kTable, orgId, affiliationId, db::ChangeKind::Insert);
        return okRow({{"ORG_ID", orgId}});
    }
    // PARENT_ORGID is not set, since the checks above have shown it unchanged. The row is
    // addressed by AFFILIATION_ID, which stays the same when the organisation changes.
    execute(connection,
            "UPDATE BAS_ORG_AFFILIATION SET ORG_ID = ?2, TREE_CODE = ?3, TREE_LEVEL = ?4,"
            " LAST_USER = ?5, LAST_UPDATE = ?6 WHERE AFFILIATION_ID = ?1",
            {node->affiliationId, orgId, code, level, user.lastUser, now});
    logChange(connection, user, kTable, orgId, node->affiliationId, db::ChangeKind::Update);
    // Children still hold the old organisation id and would lose their parent without this. Their
    // codes stay valid, because a node with live children could not have changed its code above.
    if (orgId != oldOrgId)
        repointChildren(connection, oldOrgId, orgId, user, now);
    return okRow({{"ORG_ID", orgId}});
}

// Marks a childless node as deleted. The row stays in the table, but its organisation and code can
// be used again, as checkTaken looks at live nodes alone.
ParamRow deleteNode(db::Connection& connection, const ParamReader& row)
{
    std::string orgId = row.requiredText("ORG_ID");
    std::optional<Node> node = findLiveNode(connection, orgId);
    if (!node)
        refuse("the node does not exist");
    // Deleting a parent would leave its children pointing at an organisation without a live node,
    // so a subtree has to be removed from the bottom up.
    if (hasLiveChildren(connection, orgId))
        throw Refusal(kRefusedFirst, "the node has children");
    AuditUser user = row.audit();
    execute(connection,
            "UPDATE BAS_ORG_AFFILIATION SET ENABLE_FLAG = 'D', LAST_USER = ?2, LAST_UPDATE = ?3"
            " WHERE AFFILIATION_ID = ?1",
            {node->affiliationId, user.lastUser, db::currentDateTime()});
    // The log gets the organisation first and the node's key second, the same order as for inserts
    // and updates, so a node's entries line up.
    logChange(connection, user, kTable, orgId, node->affiliationId, db::ChangeKind::SoftDelete);
    return okRow({{"ORG_ID", orgId}});
}

} // namespace

// Creating and editing share one method name; saveNode tells them apart by the posted ID.
void registerOrgAffiliationMethods(BusinessRegistry& registry)
{
    registry.add(kClass, "insertUpdateOrgAffiliation", allOrNothing(saveNode));
    registry.add(kClass, "deleteOrgAffiliation", allOrNothing(deleteNode));
}

} // namespace travo::business
