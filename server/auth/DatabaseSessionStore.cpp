/*
 * Keeps sessions as rows of TRAVO_SESSION, each call borrowing a connection from KeptConnections.
 * The token is turned into its fingerprint before it reaches SQL, and that fingerprint is the key
 * by which find and close locate the row. Signing in writes the row and clears out expired ones,
 * find reads it and renews its last use, and close deletes it. Expiry is decided inside the SQL,
 * where withNow puts the database's clock in place of NOW.
 */
#include "server/auth/DatabaseSessionStore.h"

#include "server/auth/Accounts.h"
#include "server/auth/Secrets.h"

namespace travo::auth {

namespace {

// The text with each NOW as milliseconds since 1970 by the database's clock (one value for
// the whole statement).
std::string withNow(std::string sql)
{
    const std::string now = "CAST(EXTRACT(EPOCH FROM statement_timestamp()) * 1000 AS BIGINT)";
    // Replaces the letters wherever they occur, even inside a longer name, so no column or table
    // in these statements may contain NOW. The search resumes after the inserted text.
    for (std::size_t at = sql.find("NOW"); at != std::string::npos; at = sql.find("NOW", at)) {
        sql.replace(at, 3, now);
        at += now.size();
    }
    return sql;
}

// A live session's last use is refreshed at most once a second: most requests then only read.
// The account's current credential comes in the same round trip, for the check every call
// makes.
const std::string kFindLive = withNow(
    "WITH LIVE AS (SELECT S.USER_ID, S.USER_CODE, S.USER_NAME, S.ORG_ID, S.ORG_ABBR, S.ORG_NAME,"
    " S.CREDENTIAL, S.LAST_USE FROM TRAVO_SESSION S WHERE S.TOKEN_HASH = ?1"
    " AND S.LAST_USE >= NOW - S.IDLE_LIMIT),"
    " TOUCHED AS (UPDATE TRAVO_SESSION SET LAST_USE = NOW"
    " WHERE TOKEN_HASH = ?1 AND EXISTS (SELECT 1 FROM LIVE WHERE LAST_USE < NOW"
    " - 1000) RETURNING 1)"
    " SELECT L.USER_ID, L.USER_CODE, L.USER_NAME, L.ORG_ID, L.ORG_ABBR, L.ORG_NAME, L.CREDENTIAL, "
    + currentCredentialSql("L.USER_ID") + " FROM LIVE L");

std::string text(db::Statement& statement, int column)
{
    return statement.isNull(column) ? std::string() : statement.text(column);
}

} // namespace

DatabaseSessionStore::DatabaseSessionStore(std::string uri, std::chrono::seconds idleTimeout)
    : SessionStore(idleTimeout), connections_(std::move(uri))
{
}

void DatabaseSessionStore::keep(const std::string& token, const Live& live)
{
    // The row carries its own idle limit in milliseconds, for example 1800 seconds stored as
    // 1800000. Expiry thus follows the limit the session was opened with, even when another server
    // with a different timeout looks it up.
    connections_.with([&](db::Connection& connection) {
        // Sign-ins are rare beside calls: the expired sessions go here.
        connection.exec(withNow("DELETE FROM TRAVO_SESSION WHERE LAST_USE < NOW - IDLE_LIMIT"));
        db::Statement store(
            connection,
            withNow("INSERT INTO TRAVO_SESSION (TOKEN_HASH, USER_ID, USER_CODE, USER_NAME,"
                    " ORG_ID, ORG_ABBR, ORG_NAME, CREDENTIAL, LAST_USE, IDLE_LIMIT)"
                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NOW"
                    ", CAST(?9 AS BIGINT))"));
        const Operator& user = live.user;
        store.bind(1, fingerprint(token))
            .bind(2, user.userId)
            .bind(3, user.userCode)
            .bind(4, user.userName)
            .bind(5, user.orgId)
            .bind(6, user.orgAbbr)
            .bind(7, user.orgName);
        // A session without a credential is stored with NULL, and find then leaves credentialHolds
        // unset instead of judging it.
        if (live.credential)
            store.bind(8, *live.credential);
        else
            store.bindNull(8);
        store.bind(9, static_cast<std::int64_t>(idleTimeout().count()) * 1000);
        store.run();
        // KeptConnections::with stores the result of the work in a variable, so the work has to
        // return something.
        return true;
    });
}

std::optional<SessionStore::Live> DatabaseSessionStore::find(const std::string& token)
{
    return connections_.with([&](db::Connection& connection) -> std::optional<Live> {
        // PostgreSQL carries out the TOUCHED update although the final SELECT never mentions it.
        // The SELECT reads from LIVE, so an expired session gives no row and is not revived; its
        // row stays until a later keep or close removes it.
        db::Statement find(connection, kFindLive);
        find.bind(1, fingerprint(token));
        if (!find.step())
            return std::nullopt;
        Live live{{text(find, 0), text(find, 1), text(find, 2), text(find, 3), text(find, 4),
                   text(find, 5)},
                  find.optionalText(6),
                  std::nullopt};
        // Column 7 is NULL once the user is disabled or loses the workbench right, which makes
        // this false, as does a changed password hash. The session is still returned, and the
        // caller learns the outcome from credentialHolds.
        if (live.credential)
            live.credentialHolds = credentialStillHolds(find.optionalText(7), *live.credential);
        find.run();
        return live;
    });
}

bool DatabaseSessionStore::close(const std::string& token)
{
    return connections_.with([&](db::Connection& connection) {
        db::Statement drop(connection, withNow("DELETE FROM TRAVO_SESSION WHERE TOKEN_HASH = ?1"
                                               " AND LAST_USE >= NOW - IDLE_LIMIT RETURNING 1"));
        drop.bind(1, fingerprint(token));
        // RETURNING gives a row only if this statement deleted a session still within its idle
        // limit, so the step itself tells whether the token was live.
        const bool live = drop.step();
        drop.run();
        // An expired one goes too, but was not live.
        db::Statement expired(connection, "DELETE FROM TRAVO_SESSION WHERE TOKEN_HASH = ?1");
        expired.bind(1, fingerprint(token));
        expired.run();
        return live;
    });
}

} // namespace travo::auth
