#pragma once

#include "server/db/ChangeLog.h"

#include <cstdint>
#include <string>

namespace travo::db {

class Connection;

// While alive, every change to the business tables on this connection stages each changed
// column's old and new value, and writeChangeLog files the staged fields of its table under
// the new SYS_UPDATE_LOG row (SYS_UPDATE_LOG_FIELD). The connection's engine stages them its
// own way (FieldStaging.h), for this connection only, so seeds and other connections never
// see them. Nests; the staged rows are part of the open transaction, so a rolled-back row or
// post records nothing.
class FieldRecording {
public:
    explicit FieldRecording(Connection& connection);
    ~FieldRecording();
    FieldRecording(const FieldRecording&) = delete;
    FieldRecording& operator=(const FieldRecording&) = delete;

private:
    Connection& connection_;
    bool active_ = false;
};

// Process-wide switch (on by default); benchmarks compare posts with and without it.
void setFieldRecordingEnabled(bool enabled);
bool fieldRecordingEnabled();

// Files the staged fields of the table's first staged row under logId and drops them;
// a soft delete keeps the unchanged old values too. Does nothing while not recording.
void fileStagedFields(Connection& connection, const std::string& tableName, std::int64_t logId,
                      ChangeKind kind);

// Columns never listed as changes: who and when, which the log row itself records.
bool isAuditColumn(const std::string& column);

} // namespace travo::db
