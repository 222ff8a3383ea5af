#pragma once

#include <string>

namespace travo::db {

class Connection;

// Kinds of change recorded in SYS_UPDATE_LOG.OPTION_TYPE.
enum class ChangeKind {
    Insert = 1,
    Update = 2,
    Review = 3,
    Disable = 4,
    SoftDelete = 5,
    Delete = 6,
};

struct ChangeLogEntry {
    std::string tableName;
    std::string keyId1;
    std::string keyId2; // empty for a one-part key (stored as NULL)
    std::string userId;
    std::string userName;
    ChangeKind kind = ChangeKind::Update;
};

// Writes one SYS_UPDATE_LOG row stamped with the current local time; call inside the
// transaction of the change it records, after the change. Inside a FieldRecording the row's
// changed fields go to SYS_UPDATE_LOG_FIELD under the new LOG_ID.
void writeChangeLog(Connection& connection, const ChangeLogEntry& entry);

// The current local time as 'YYYY-MM-DD HH:MM:SS', the stored date form.
std::string currentDateTime();

} // namespace travo::db
