#pragma once

#include "server/business/SqlValues.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace travo::business {

// A table whose rows are soft-deleted through LAST_OPERATE 'D'. The tables that carry
// LAST_USER_ID get it stamped beside LAST_USER on every change. Table and column names go
// into the SQL text, so they come from the code, never from a post; values are bound.
struct LiveTable {
    std::string name;
    bool stampsUserId = false;
};

// One row's key: (column, value) pairs. The change log records the first two values in order.
using RowKey = std::vector<std::pair<std::string, std::string>>;

// A posted LAST_OPERATE: "1" keeps the row live, "D" soft-deletes it; anything else refuses
// the row. optionalOperate reads an absent value as "1".
void checkOperate(const std::string& operate);
std::string optionalOperate(const ParamReader& row);

// Where a keyed row stands.
struct RowState {
    bool exists = false; // stored, live or soft-deleted
    bool live = false;
};

RowState rowState(db::Connection& connection, const LiveTable& table, const RowKey& key);

// Columns set beside the key when a row is written.
using ColumnValues = std::vector<std::pair<std::string, SqlValue>>;

// Inserts the row as live, or revives a soft-deleted one (or updates a live one) with the
// same key; columns are written either way. The caller logs the change it means.
void reviveOrInsert(db::Connection& connection, const AuditUser& user, const LiveTable& table,
                    const RowKey& key, const ColumnValues& columns = {});

// Soft-deletes the row if it is live, setting alsoSet beside LAST_OPERATE, and logs that;
// returns whether it was live.
bool softDelete(db::Connection& connection, const AuditUser& user, const LiveTable& table,
                const RowKey& key, const ColumnValues& alsoSet = {});

} // namespace travo::business
