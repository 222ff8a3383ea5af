#pragma once

#include "server/db/ChangeLog.h"

#include <cstdint>
#include <string>

namespace travo::db {

class Connection;

// How one engine stages the changed fields of a connection's writes and files them under a
// change-log row: one table per engine, shared by its connections, which keeps what it needs
// per connection itself. FieldRecording and fileStagedFields (FieldChanges.h) go through it.
struct FieldStaging {
    // A recording scope opens on the connection; scopes nest.
    void (*begin)(Connection& connection);
    // The scope closes; never throws.
    void (*end)(Connection& connection) noexcept;
    // Files the staged fields of the table's first staged row under logId and drops them;
    // nothing while the connection does not record.
    void (*file)(Connection& connection, const std::string& tableName, std::int64_t logId,
                 ChangeKind kind);
};

} // namespace travo::db
