#pragma once

#include <string>
#include <vector>

namespace travo::db {

class Connection;

// One step of the schema's history. Steps run in order, each in its own transaction, and the
// file's PRAGMA user_version records the last one applied; never edit a released step, add one.
struct Migration {
    int version;
    std::string description;
    std::string sql;
};

const std::vector<Migration>& schemaMigrations();
int latestSchemaVersion();

int schemaVersion(Connection& connection);

// Applies every step above the file's version, up to targetVersion (latest by default).
// Throws when the file is newer than this program knows.
void migrate(Connection& connection, int targetVersion = -1);

} // namespace travo::db
