#pragma once

#include "server/db/Connection.h"

#include <string>
#include <vector>

namespace travo::db::pg {

// The rights of the server's PostgreSQL user that a start needs, read before anything is made.
struct StartRights {
    std::string user; // quoted as SQL needs it
    std::string database; // quoted
    std::string schema; // quoted; empty when no schema on the search path may be used
    bool createsInSchema = false;
    bool readerExists = false;
    bool createsRoles = false;
    bool takesOnReader = false; // already a member of the reader role
    bool grantsReader = false; // may make itself a member
    bool grantsSchemaUse = false; // may let the reader use the schema
    bool readerUsesSchema = false;
};

StartRights readStartRights(Connection& connection);

// The statements a superuser or the database's owner must run first; empty when none.
std::vector<std::string> missingRightStatements(const StartRights& rights);

// Throws DbError naming those statements when any right is missing; makes nothing.
void requireStartRights(Connection& connection);

// ANALYZE over the tables the server's user owns in its schema (Connection::analyze).
void analyzeOwnTables(Connection& connection);

} // namespace travo::db::pg
