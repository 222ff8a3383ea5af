#pragma once

#include "server/db/ChangeLog.h"

#include <cstdint>
#include <string>

namespace travo::db {
class Connection;
}

namespace travo::db::pg {

// The changed-field recording of FieldChanges.h on PostgreSQL: a row trigger on every recorded
// table stages both sides of each written row (as JSON, in the session's temporary
// TRAVO_FIELD_STAGE) while the transaction has travo.recording on.

// Creates or refreshes the trigger function and the tables' triggers; refuses a server user
// that may not create temporary tables.
void installFieldStaging(Connection& writer);

void beginFieldRecording(Connection& connection);
void endFieldRecording(Connection& connection);
void fileStagedFields(Connection& connection, const std::string& tableName, std::int64_t logId,
                      ChangeKind kind);

} // namespace travo::db::pg
