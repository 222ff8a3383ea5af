/*
 * Opens and closes recording scopes on a connection and files what was staged in them, handing the
 * work to the function table of the connection's engine. The process-wide switch is consulted when
 * a scope opens, not when it closes or when fields are filed.
 */
#include "server/db/FieldChanges.h"

#include "server/db/Connection.h"
#include "server/db/FieldStaging.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iterator>

namespace travo::db {

namespace {

std::atomic<bool> recordingEnabled{true};

std::string upper(std::string text)
{
    // toupper is undefined for negative values, so bytes of non-ASCII text go through unsigned
    // char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

} // namespace

bool isAuditColumn(const std::string& column)
{
    static const char* const audit[] = {"LAST_USER",   "LAST_USER_ID",   "LAST_UPDATE",
                                        "CREATE_USER", "CREATE_USER_ID", "CREATE_DATE"};
    const std::string name = upper(column);
    return std::find(std::begin(audit), std::end(audit), name) != std::end(audit);
}

void setFieldRecordingEnabled(bool enabled) { recordingEnabled = enabled; }

bool fieldRecordingEnabled() { return recordingEnabled; }

FieldRecording::FieldRecording(Connection& connection) : connection_(connection)
{
    if (!fieldRecordingEnabled())
        return;
    connection.fieldStaging().begin(connection);
    // Remembered per scope, so one that began still ends if the switch is turned off meanwhile.
    active_ = true;
}

FieldRecording::~FieldRecording()
{
    if (active_)
        connection_.fieldStaging().end(connection_);
}

void fileStagedFields(Connection& connection, const std::string& tableName, std::int64_t logId,
                      ChangeKind kind)
{
    connection.fieldStaging().file(connection, tableName, logId, kind);
}

} // namespace travo::db
