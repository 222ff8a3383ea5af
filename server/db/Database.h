#pragma once

#include "server/db/Connection.h"

#include <string>

namespace travo::db {

// The one place that opens the platform's database: a SQLite file (see SqliteDatabase.h), or
// (given a postgresql:// URI) its database on a PostgreSQL server (see pg/PgDatabase.h).
// Writable: a file is created when missing, the schema migrated to the latest version. An
// in-memory database, a file: URI, and an existing file that holds tables but no workbench
// schema are refused (DbError).
Connection openWritable(const std::string& path);

// As openWritable, but a missing file is refused (DbError), never created: for the commands
// that change an existing database.
Connection openExistingWritable(const std::string& path);

// Reading: opened read-only (the file must exist and be migrated); the query servlet adds its
// own guards on top.
Connection openReadOnly(const std::string& path);

// True when the file holds no organisations, regions or products yet (so seeding is allowed).
bool isEmptyDatabase(Connection& connection);

} // namespace travo::db
