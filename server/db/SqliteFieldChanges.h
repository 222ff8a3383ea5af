#pragma once

namespace travo::db {

struct FieldStaging;

// The changed-field recording of FieldChanges.h on SQLite: TEMP triggers of the recording
// connection stage both sides of each written row (as JSON arrays, in its temporary
// TRAVO_FIELD_STAGE) while one of its recording scopes is open.
const FieldStaging& sqliteFieldStaging();

} // namespace travo::db
