#pragma once

namespace travo::db {

struct BulkLoad;

// Bulk loading on SQLite: a prepared INSERT per table inside one transaction, with a page
// cache large enough for the secondary indexes while they fill.
const BulkLoad& sqliteBulkLoad();

} // namespace travo::db
