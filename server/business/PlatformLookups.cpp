/*
 * Answers whether a referenced row exists and may be used, with one query for each question. The
 * checks share liveCondition for soft deletion and bind the ids as values, so an unknown id and a
 * deleted row both give false.
 */
#include "server/business/PlatformLookups.h"

#include "server/business/SqlValues.h"

namespace travo::business {

std::string liveCondition(const std::string& prefix)
{
    // Without COALESCE a NULL LAST_OPERATE would make the comparison NULL and hide a live row. The
    // prefix becomes part of the SQL text, so it must come from code and not from input.
    return "COALESCE(" + prefix + "LAST_OPERATE, '') <> 'D'";
}

bool isLiveUnion(db::Connection& connection, const std::string& unionId)
{
    return rowExists(connection,
                     "SELECT 1 FROM UNI_UNION WHERE UNION_ID = ?1 AND " + liveCondition(),
                     {unionId});
}

bool isLiveOrg(db::Connection& connection, const std::string& orgId)
{
    return rowExists(connection, "SELECT 1 FROM BAS_ORG WHERE ORG_ID = ?1 AND " + liveCondition(),
                     {orgId});
}

// Stricter than isLiveOrg: a live organisation whose ENABLE_FLAG is NULL or not '1' fails.
bool isEnabledOrg(db::Connection& connection, const std::string& orgId)
{
    return rowExists(connection,
                     "SELECT 1 FROM BAS_ORG WHERE ORG_ID = ?1 AND ENABLE_FLAG = '1' AND "
                         + liveCondition(),
                     {orgId});
}

// Looks at the membership row alone; whether the group and the organisation are themselves live
// needs separate checks.
bool isLiveMember(db::Connection& connection, const std::string& unionId, const std::string& orgId)
{
    return rowExists(connection,
                     "SELECT 1 FROM UNI_ORG WHERE UNION_ID = ?1 AND ORG_ID = ?2 AND "
                         + liveCondition(),
                     {unionId, orgId});
}

bool isLiveProduct(db::Connection& connection, const std::string& productId)
{
    return rowExists(connection,
                     "SELECT 1 FROM BAS_PRODUCT WHERE PRODUCT_ID = ?1 AND " + liveCondition(),
                     {productId});
}

} // namespace travo::business
