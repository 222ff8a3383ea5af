#pragma once

#include "server/db/Connection.h"
#include "server/db/Schema.h"

#include <string>

namespace travo::db::pg {

// The platform's database on a PostgreSQL server, as db::openWritable and db::openReadOnly
// open a SQLite file: writable connections migrate the schema to the latest version.
Connection openWritable(const std::string& uri);
// Every transaction on it is READ ONLY.
Connection openReadOnly(const std::string& uri);

// The role the query servlet reads as: SELECT on every table but the accounts table, nothing
// else.
constexpr const char* kReaderRole = "travo_reader";

// Creates the reader role when missing and gives it exactly those rights over the schema's
// tables, and lets the connection's own user take it on. Needs CREATEROLE, or a role made
// beforehand by the database's owner (see the README).
void grantReading(Connection& writer);

// A connection for the query servlet: the server's user, acting as the reader role, with
// every transaction READ ONLY.
Connection openQueryReader(const std::string& uri);

// A schema step's SQLite text as PostgreSQL text: the same tables, columns and indexes, with
// TEXT compared byte by byte as SQLite compares it, INTEGER as BIGINT, dates as the DATETIME
// domain over text, the change log's key generated, untyped columns as text. (The triggers
// that keep numbers and changed fields as SQLite does are laid at each start, after the steps.)
std::string postgresSchemaSql(const Migration& step);

int schemaVersion(Connection& connection);
void migrate(Connection& connection, int targetVersion = -1);

} // namespace travo::db::pg
