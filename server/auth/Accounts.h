#pragma once

#include "server/auth/Operator.h"

#include <optional>
#include <string>

namespace travo::db {
class Connection;
}

namespace travo::auth {

// The live, enabled user with that code and the organisation it works for (which must be live
// and enabled too).
std::optional<Operator> findOperator(db::Connection& connection, const std::string& userCode);

// The user's password hash (empty when none was set) while the user and their organisation are
// live and enabled and the user holds the workbench right; nothing once any of it ends.
std::optional<std::string> currentCredential(db::Connection& connection, const std::string& userId);
// The same as one value of SQL for the user whose id the expression gives: NULL for nothing.
std::string currentCredentialSql(const std::string& userIdExpression);
// Whether a session opened with `credential` (the fingerprint of the hash it was checked
// against) still matches the account's current credential.
bool credentialStillHolds(const std::optional<std::string>& current, const std::string& credential);

// The stored password hash of a user; empty when none was ever set.
std::string passwordHash(db::Connection& connection, const std::string& userId);

// Stores the hash of a new password for the user with that code; throws std::runtime_error
// when there is no such user.
void setPassword(db::Connection& connection, const std::string& userCode,
                 const std::string& password);

// Gives every live user without a password this one (the demo's operators), each hash with a
// salt of its own; returns their number.
int setMissingPasswords(db::Connection& connection, const std::string& password);

// Whether the user may use the operators' workbench: only users given the right sign in.
bool holdsWorkbenchRight(db::Connection& connection, const std::string& userId);

// Give or take the workbench right of the users with that code (live users only when giving);
// return how many users had the code (0: none, nothing changed).
int grantWorkbench(db::Connection& connection, const std::string& userCode);
int revokeWorkbench(db::Connection& connection, const std::string& userCode);

} // namespace travo::auth
