#pragma once

#include "server/db/Connection.h"

#include <string>

namespace travo::db::sqlite {

// The platform's database in a SQLite file, as db::openWritable and db::openReadOnly open it.
// Writable: created when missing (readable by its owner only), WAL mode, busy timeout, schema
// migrated to the latest version. An in-memory database, a URI, and an existing file that holds
// tables but no workbench schema are refused (DbError).
Connection openWritable(const std::string& path);
// As openWritable, but a missing file is refused (DbError), never created.
Connection openExistingWritable(const std::string& path);
// Read-only, with the busy timeout; the file must exist and be migrated.
Connection openReadOnly(const std::string& path);

// How long a connection waits for another writer before SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 10000;

} // namespace travo::db::sqlite
