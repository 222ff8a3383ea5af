#pragma once

namespace travo::db {
class Connection;
struct FieldStaging;
} // namespace travo::db

namespace travo::db::pg {

// The changed-field recording of FieldChanges.h on PostgreSQL: a row trigger on every recorded
// table stages both sides of each written row (as JSON, in the session's temporary
// TRAVO_FIELD_STAGE) while the transaction has travo.recording on.

// Creates or refreshes the trigger function and the tables' triggers; refuses a server user
// that may not create temporary tables.
void installFieldStaging(Connection& writer);

// The recording scopes and the filing of FieldChanges.h on this engine.
const FieldStaging& fieldStaging();

} // namespace travo::db::pg
