/*
 * Holds the account side of signing in: which users may act, which password hash they have and
 * whether they hold the workbench right. The condition kActiveUser is shared by the lookup by user
 * code and by the credential query, so both agree on who is active. The credential query is also
 * handed out as SQL text, which the session lookup embeds, and credentialStillHolds then compares
 * the result with what the session recorded. Password writes go through storeHash, whether for one
 * user or for a batch.
 */
#include "server/auth/Accounts.h"

#include "server/auth/Secrets.h"
#include "server/db/ChangeLog.h"
#include "server/db/Connection.h"

#include <stdexcept>
#include <vector>

namespace travo::auth {

namespace {

// NULL becomes an empty string. The LEFT JOIN in kActiveUser gives NULL organisation columns for a
// user who works for no organisation.
std::string column(db::Statement& statement, int index)
{
    return statement.isNull(index) ? std::string() : statement.text(index);
}

// One statement covers both the first password and a change: a conflict on USER_ID replaces the
// hash and the date in the existing row.
void storeHash(db::Connection& connection, const std::string& userId, const std::string& hash)
{
    db::Statement store(
        connection, "INSERT INTO SYS_ACCOUNT (USER_ID, PASSWORD_HASH, LAST_UPDATE)"
                    " VALUES (?1, ?2, ?3) ON CONFLICT (USER_ID) DO UPDATE SET"
                    " PASSWORD_HASH = excluded.PASSWORD_HASH, LAST_UPDATE = excluded.LAST_UPDATE");
    store.bind(1, userId).bind(2, hash).bind(3, db::currentDateTime());
    store.run();
}

// A user who may act: enabled and live, working for no organisation or for one that is
// enabled and live.
const char* const kActiveUser =
    " FROM USR_USER U LEFT JOIN BAS_ORG O ON O.ORG_ID = U.ORG_ID"
    " WHERE U.ENABLE_FLAG = '1' AND COALESCE(U.LAST_OPERATE, '1') <> 'D'"
    " AND (U.ORG_ID IS NULL OR (O.ENABLE_FLAG = '1' AND COALESCE(O.LAST_OPERATE, '1') <> 'D'))";

} // namespace

std::optional<Operator> findOperator(db::Connection& connection, const std::string& userCode)
{
    db::Statement find(connection, std::string("SELECT U.USER_ID, U.USER_CODE, U.USER_NAME,"
                                               " U.ORG_ID, O.ORG_ABBR, O.ORG_NAME")
                                       + kActiveUser + " AND U.USER_CODE = ?1");
    find.bind(1, userCode);
    if (!find.step())
        return std::nullopt;
    return Operator{column(find, 0), column(find, 1), column(find, 2),
                    column(find, 3), column(find, 4), column(find, 5)};
}

// The expression is pasted into the SQL as text, so pass a placeholder or a column such as
// L.USER_ID, not a user's id itself. An active user with the right but no stored hash yields '',
// while a user failing any condition yields no row and so NULL. kFindLive calls this during static
// initialisation, so kActiveUser must stay a plain pointer to a literal: as a std::string it might
// not be built yet.
std::string currentCredentialSql(const std::string& userIdExpression)
{
    return std::string("(SELECT COALESCE((SELECT PASSWORD_HASH FROM SYS_ACCOUNT A"
                       " WHERE A.USER_ID = U.USER_ID), '')")
           + kActiveUser + " AND U.USER_ID = " + userIdExpression
           + " AND U.USER_ID IN (SELECT USER_ID FROM TRAVO_WORKBENCH_OPERATOR))";
}

std::optional<std::string> currentCredential(db::Connection& connection, const std::string& userId)
{
    db::Statement find(connection, "SELECT " + currentCredentialSql("?1"));
    find.bind(1, userId);
    // Selecting a scalar subquery gives one row even when nobody matches, so it is the NULL test
    // that recognises a user who may no longer act.
    if (!find.step() || find.isNull(0))
        return std::nullopt;
    return find.text(0);
}

// A session records a fingerprint of the hash, not of the password. Storing a new hash therefore
// ends the match, even for the same password, since the new hash has a new salt. No current
// credential means false.
bool credentialStillHolds(const std::optional<std::string>& current, const std::string& credential)
{
    return current && sameSecret(fingerprint(*current), credential);
}

// Looks at the stored row alone, without asking whether the user is active. A missing row and a
// NULL hash both come back empty, which verifyPassword refuses for any password.
std::string passwordHash(db::Connection& connection, const std::string& userId)
{
    db::Statement find(connection, "SELECT PASSWORD_HASH FROM SYS_ACCOUNT WHERE USER_ID = ?1");
    find.bind(1, userId);
    return find.step() ? column(find, 0) : std::string();
}

void setPassword(db::Connection& connection, const std::string& userCode,
                 const std::string& password)
{
    // Going through findOperator also refuses users whose organisation is disabled, before any
    // time is spent on the slow hash.
    std::optional<Operator> user = findOperator(connection, userCode);
    if (!user)
        throw std::runtime_error("no enabled user with the code " + userCode);
    storeHash(connection, user->userId, hashPassword(password));
}

int setMissingPasswords(db::Connection& connection, const std::string& password)
{
    // They share the password: the slow function runs once for all of them.
    const SharedPasswordHashes hashes(password);
    // Organisations are not looked at here, so users of a disabled one get a password too. Having
    // a row in SYS_ACCOUNT is what counts as having a password, whatever the row holds.
    db::Statement users(connection, "SELECT USER_ID FROM USR_USER WHERE ENABLE_FLAG = '1'"
                                    " AND COALESCE(LAST_OPERATE, '1') <> 'D'"
                                    " AND USER_ID NOT IN (SELECT USER_ID FROM SYS_ACCOUNT)");
    // The ids are collected before the first write, because storeHash inserts into SYS_ACCOUNT,
    // the table this query is reading.
    std::vector<std::string> ids;
    while (users.step())
        ids.push_back(users.text(0));
    for (const std::string& id : ids)
        storeHash(connection, id, hashes.next());
    return static_cast<int>(ids.size());
}

bool holdsWorkbenchRight(db::Connection& connection, const std::string& userId)
{
    db::Statement find(connection, "SELECT 1 FROM TRAVO_WORKBENCH_OPERATOR WHERE USER_ID = ?1");
    find.bind(1, userId);
    return find.step();
}

int grantWorkbench(db::Connection& connection, const std::string& userCode)
{
    db::Statement users(connection, "SELECT USER_ID FROM USR_USER WHERE USER_CODE = ?1"
                                    " AND COALESCE(LAST_OPERATE, '1') <> 'D'");
    users.bind(1, userCode);
    std::vector<std::string> ids;
    while (users.step())
        ids.push_back(users.text(0));
    // A user who already holds the right keeps the old row and date but is still counted. With two
    // live users under the code, one of them already granted, one row is added and 2 is returned.
    for (const std::string& id : ids) {
        db::Statement grant(connection,
                            "INSERT INTO TRAVO_WORKBENCH_OPERATOR (USER_ID, GRANTED_DATE)"
                            " VALUES (?1, ?2) ON CONFLICT (USER_ID) DO NOTHING");
        grant.bind(1, id).bind(2, db::currentDateTime());
        grant.run();
    }
    return static_cast<int>(ids.size());
}

int revokeWorkbench(db::Connection& connection, const std::string& userCode)
{
    // Counts users, not deleted rights, so a user who never held the right is included. Unlike
    // grantWorkbench, it does not filter on LAST_OPERATE, so the right can also be taken from
    // users marked as deleted.
    db::Statement count(connection, "SELECT COUNT(*) FROM USR_USER WHERE USER_CODE = ?1");
    count.bind(1, userCode);
    count.step();
    const int users = static_cast<int>(count.integer(0));
    db::Statement revoke(connection, "DELETE FROM TRAVO_WORKBENCH_OPERATOR WHERE USER_ID IN"
                                     " (SELECT USER_ID FROM USR_USER WHERE USER_CODE = ?1)");
    revoke.bind(1, userCode);
    revoke.run();
    return users;
}

} // namespace travo::auth
