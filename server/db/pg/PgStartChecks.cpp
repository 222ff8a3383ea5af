/*
 * Finds out whether the connected PostgreSQL user has the rights a start needs and, where it lacks
 * some, which statements would supply them. One catalog query fills a StartRights, a function that
 * touches no database turns it into GRANT and CREATE ROLE texts, and requireStartRights chains the
 * two and throws when any text comes out. The statements are reported, not executed.
 */
#include "server/db/pg/PgStartChecks.h"

#include "server/db/pg/PgDatabase.h"

namespace travo::db::pg {

namespace {

// One row; the reader's rights only where the role exists, as pg_has_role refuses unknown
// roles.
const char* const kRightsQuery = R"SQL(
SELECT quote_ident(current_user), quote_ident(current_database()),
       COALESCE(quote_ident(current_schema()), ''),
       current_schema() IS NOT NULL AND has_schema_privilege(current_schema(), 'CREATE'),
       r.oid IS NOT NULL,
       u.rolsuper OR u.rolcreaterole,
       r.oid IS NOT NULL AND pg_has_role(current_user, r.oid, 'USAGE'),
       u.rolsuper OR u.rolcreaterole
           OR (r.oid IS NOT NULL AND pg_has_role(current_user, r.oid, 'USAGE WITH ADMIN OPTION')),
       current_schema() IS NOT NULL
           AND has_schema_privilege(current_schema(), 'USAGE WITH GRANT OPTION'),
       r.oid IS NOT NULL AND current_schema() IS NOT NULL
           AND has_schema_privilege(r.oid, current_schema(), 'USAGE')
FROM pg_roles u LEFT JOIN pg_roles r ON r.rolname = ?1
WHERE u.rolname = current_user
)SQL";

} // namespace

StartRights readStartRights(Connection& connection)
{
    Statement query(connection, kRightsQuery);
    query.bind(1, std::string(kReaderRole));
    if (!query.step())
        throw DbError(DbErrorKind::Outage, "cannot read the PostgreSQL user's rights");
    // PostgreSQL writes a boolean as "t" or "f" in text form. The column numbers below follow the
    // select list of kRightsQuery, so a column added or moved there must be moved here too.
    auto flag = [&query](int column) { return query.text(column) == "t"; };
    StartRights rights;
    rights.user = query.text(0);
    rights.database = query.text(1);
    rights.schema = query.text(2);
    rights.createsInSchema = flag(3);
    rights.readerExists = flag(4);
    rights.createsRoles = flag(5);
    rights.takesOnReader = flag(6);
    rights.grantsReader = flag(7);
    rights.grantsSchemaUse = flag(8);
    rights.readerUsesSchema = flag(9);
    return rights;
}

std::vector<std::string> missingRightStatements(const StartRights& rights)
{
    // Without a usable schema on its search path the user sees none: public is the one made
    // with every database.
    const std::string schema = rights.schema.empty() ? "public" : rights.schema;
    const std::string reader = kReaderRole;
    // The order matters to whoever runs the list: a role is created before it is granted. With no
    // usable schema, no reader role and no right to create roles, it holds four statements: USAGE
    // and CREATE on public for the user, CREATE ROLE, membership for the user, and USAGE on public
    // for the reader.
    std::vector<std::string> statements;
    if (rights.schema.empty() || !rights.createsInSchema)
        statements.push_back("GRANT USAGE, CREATE ON SCHEMA " + schema + " TO " + rights.user
                             + ";");
    // A missing role is no obstacle to a user that may create roles, so nothing is listed for it
    // then. For an existing role, membership is asked for just when the user neither has it nor
    // may grant it to itself.
    if (!rights.readerExists && !rights.createsRoles) {
        statements.push_back("CREATE ROLE " + reader + " NOLOGIN;");
        statements.push_back("GRANT " + reader + " TO " + rights.user + ";");
    } else if (rights.readerExists && !rights.takesOnReader && !rights.grantsReader) {
        statements.push_back("GRANT " + reader + " TO " + rights.user + ";");
    }
    // An empty schema means the name above is the fallback public, for which no grant option was
    // read, so the user is not counted on to pass USAGE on.
    const bool userGrantsUse = !rights.schema.empty() && rights.grantsSchemaUse;
    if (!userGrantsUse && !rights.readerUsesSchema)
        statements.push_back("GRANT USAGE ON SCHEMA " + schema + " TO " + reader + ";");
    return statements;
}

void requireStartRights(Connection& connection)
{
    const StartRights rights = readStartRights(connection);
    const std::vector<std::string> statements = missingRightStatements(rights);
    if (statements.empty())
        return;
    // User and database were quoted by quote_ident in the query. Every missing statement goes into
    // this one message, so a single session by the superuser or owner can settle them all.
    std::string message = "the PostgreSQL user " + rights.user
                          + " lacks rights the server needs, and nothing was made; as a"
                            " superuser or the owner of database "
                          + rights.database + ", run there:";
    for (const std::string& statement : statements)
        message += "\n    " + statement;
    message += "\nthen start travo-server again";
    throw DbError(DbErrorKind::Other, message);
}

void analyzeOwnTables(Connection& connection) { connection.analyze(); }

} // namespace travo::db::pg
