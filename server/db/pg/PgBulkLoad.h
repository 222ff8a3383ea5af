#pragma once

namespace travo::db {
struct BulkLoad;
} // namespace travo::db

namespace travo::db::pg {

// Bulk loading on PostgreSQL: rows gathered and sent with COPY in blocks (a statement per row
// costs a round trip each and made seeding take minutes), into tables whose plain indexes and
// foreign keys are built again once the rows are in.
const BulkLoad& bulkLoad();

} // namespace travo::db::pg
