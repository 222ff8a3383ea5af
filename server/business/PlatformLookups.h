#pragma once

#include <string>

namespace travo::db {
class Connection;
}

namespace travo::business {

// Checks of the referenced rows that several business classes share. "Live" means not
// soft-deleted (LAST_OPERATE other than 'D', or NULL).
bool isLiveUnion(db::Connection& connection, const std::string& unionId);
bool isLiveOrg(db::Connection& connection, const std::string& orgId);
bool isEnabledOrg(db::Connection& connection, const std::string& orgId);
bool isLiveMember(db::Connection& connection, const std::string& unionId, const std::string& orgId);
bool isLiveProduct(db::Connection& connection, const std::string& productId);

// The SQL condition for a live row of the table aliased by prefix ("" or "A.").
std::string liveCondition(const std::string& prefix = "");

} // namespace travo::business
