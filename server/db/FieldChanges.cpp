#include "server/db/FieldChanges.h"

#include "server/db/Connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace travo::db {

namespace {

constexpr const char* kStage = "TRAVO_FIELD_STAGE";
constexpr const char* kColumns = "TRAVO_FIELD_COLUMNS";
constexpr const char* kRecordingFunction = "travo_recording_fields";

std::atomic<bool> recordingEnabled{true};

// How deep the open FieldRecording scopes of one connection are; the triggers' WHEN reads it.
struct RecordingState {
    int depth = 0;
};

std::mutex statesMutex;
std::map<sqlite3*, RecordingState*> states;

void forgetState(void* data)
{
    auto* state = static_cast<RecordingState*>(data);
    std::lock_guard lock(statesMutex);
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (it->second == state) {
            states.erase(it);
            break;
        }
    }
    delete state;
}

void isRecording(sqlite3_context* context, int, sqlite3_value**)
{
    auto* state = static_cast<RecordingState*>(sqlite3_user_data(context));
    sqlite3_result_int(context, state->depth > 0 ? 1 : 0);
}

RecordingState* findState(sqlite3* handle)
{
    std::lock_guard lock(statesMutex);
    auto it = states.find(handle);
    return it == states.end() ? nullptr : it->second;
}

// The function lives as long as the connection; closing it drops the state with it.
RecordingState& stateOf(Connection& connection)
{
    if (RecordingState* state = findState(connection.handle()))
        return *state;
    auto state = std::make_unique<RecordingState>();
    int rc = sqlite3_create_function_v2(connection.handle(), kRecordingFunction, 0, SQLITE_UTF8,
                                        state.get(), &isRecording, nullptr, nullptr, &forgetState);
    if (rc != SQLITE_OK)
        throw DbError(rc, connection.lastError());
    std::lock_guard lock(statesMutex);
    states[connection.handle()] = state.get();
    return *state.release();
}

std::string quotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string quotedText(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// The log's own tables, the id counters and anything holding secrets stay unrecorded.
bool isRecordedTable(const std::string& name, const std::vector<std::string>& columns)
{
    const std::string table = upper(name);
    if (table.rfind("SQLITE_", 0) == 0 || table == "SYS_UPDATE_LOG"
        || table == "SYS_UPDATE_LOG_FIELD" || table == "SYS_SEQUENCE" || table == "SYS_ACCOUNT")
        return false;
    for (const std::string& column : columns) {
        const std::string upperColumn = upper(column);
        if (upperColumn.find("PASSWORD") != std::string::npos
            || upperColumn.find("HASH") != std::string::npos
            || upperColumn.find("SECRET") != std::string::npos)
            return false;
    }
    return true;
}

std::vector<std::string> columnsOf(Connection& connection, const std::string& table)
{
    std::vector<std::string> columns;
    Statement info(connection, "PRAGMA main.table_info(" + quotedName(table) + ")");
    while (info.step())
        columns.push_back(info.text(1));
    return columns;
}

// The listed columns of one side of the row as a JSON array, which keeps each value's type.
std::string rowArray(const std::vector<std::string>& columns, const char* side)
{
    std::string array = "json_array(";
    for (std::size_t i = 0; i < columns.size(); ++i)
        array += (i ? ", " : "") + std::string(side) + "." + quotedName(columns[i]);
    return array + ")";
}

std::string namesArray(const std::vector<std::string>& columns)
{
    std::string array = "json_array(";
    for (std::size_t i = 0; i < columns.size(); ++i)
        array += (i ? ", " : "") + quotedText(upper(columns[i]));
    return array + ")";
}

// One cheap INSERT per written row; the two sides are compared when the change is logged.
std::string triggerSql(const std::string& table, const std::vector<std::string>& columns,
                       const std::string& event)
{
    const bool isInsert = event == "insert";
    const bool isDelete = event == "delete";
    return "CREATE TEMP TRIGGER " + quotedName("travo_fields_" + table + "_" + event) + " AFTER "
           + upper(event) + " ON main." + quotedName(table) + " WHEN " + kRecordingFunction
           + "() BEGIN INSERT INTO " + kStage + " (TABLE_NAME, ROW_ID, OLD_ROW, NEW_ROW) VALUES ("
           + quotedText(upper(table)) + ", " + (isDelete ? "OLD" : "NEW") + ".rowid, "
           + (isInsert ? std::string("NULL") : rowArray(columns, "OLD")) + ", "
           + (isDelete ? std::string("NULL") : rowArray(columns, "NEW")) + "); END;";
}

bool isStaging(Connection& connection)
{
    Statement query(connection, "SELECT 1 FROM sqlite_temp_master WHERE type = 'table'"
                                " AND name = 'TRAVO_FIELD_STAGE'");
    return query.step();
}

// Built from the tables as they stand, so later migrations' tables and columns are covered.
// Inside the post's transaction: a rolled-back first post takes them along and the next one
// builds them again.
void installStaging(Connection& connection)
{
    std::string sql = std::string("CREATE TEMP TABLE ") + kStage
                      + " (SEQ INTEGER PRIMARY KEY, TABLE_NAME TEXT NOT NULL,"
                        " ROW_ID INTEGER NOT NULL, OLD_ROW TEXT, NEW_ROW TEXT); CREATE TEMP TABLE "
                      + kColumns + " (TABLE_NAME TEXT PRIMARY KEY, COLUMNS TEXT NOT NULL);";
    std::vector<std::string> tables;
    {
        Statement list(connection, "SELECT name FROM main.sqlite_master WHERE type = 'table'"
                                   " AND sql NOT LIKE '%WITHOUT ROWID%' ORDER BY name");
        while (list.step())
            tables.push_back(list.text(0));
    }
    for (const std::string& table : tables) {
        std::vector<std::string> all = columnsOf(connection, table);
        if (!isRecordedTable(table, all))
            continue;
        std::vector<std::string> listed;
        for (const std::string& column : all) {
            if (!isAuditColumn(column))
                listed.push_back(column);
        }
        if (listed.empty())
            continue;
        sql += std::string("INSERT INTO ") + kColumns + " VALUES (" + quotedText(upper(table))
               + ", " + namesArray(listed) + ");";
        for (const char* event : {"insert", "update", "delete"})
            sql += triggerSql(table, listed, event);
    }
    connection.exec(sql);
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
    RecordingState& state = stateOf(connection);
    if (state.depth == 0 && !isStaging(connection))
        installStaging(connection);
    ++state.depth;
    active_ = true;
}

FieldRecording::~FieldRecording()
{
    if (!active_)
        return;
    RecordingState* state = findState(connection_.handle());
    if (!state || --state->depth > 0)
        return;
    try {
        // Fields of changes nobody logged go with the post.
        connection_.exec(std::string("DELETE FROM temp.") + kStage);
    } catch (...) {
        // The transaction ends right after; a failure here leaves nothing that lasts.
    }
}

void fileStagedFields(Connection& connection, const std::string& tableName, std::int64_t logId,
                      ChangeKind kind)
{
    RecordingState* state = findState(connection.handle());
    if (!state || state->depth == 0)
        return;
    const std::string table = upper(tableName);
    Statement first(connection, std::string("SELECT ROW_ID FROM temp.") + kStage
                                    + " WHERE TABLE_NAME = ?1 ORDER BY SEQ LIMIT 1");
    first.bind(1, table);
    if (!first.step())
        return;
    const std::int64_t rowId = first.integer(0);
    // A row written twice in one change (insert, then update) shows its first old value and
    // its last new one; what ends where it began is no change, except that a soft delete
    // lists the old values it keeps.
    const std::string stage = std::string("temp.") + kStage;
    Statement file(connection,
                   std::string("INSERT INTO SYS_UPDATE_LOG_FIELD (LOG_ID, FIELD_NO, FIELD_NAME,"
                               " OLD_VALUE, NEW_VALUE) SELECT ?1, ROW_NUMBER() OVER (ORDER BY"
                               " c.key), c.value, o.value, n.value FROM temp.")
                       + kColumns
                       + " t, json_each(t.COLUMNS) c LEFT JOIN json_each((SELECT OLD_ROW FROM "
                       + stage
                       + " WHERE TABLE_NAME = ?2 AND ROW_ID = ?3 ORDER BY SEQ LIMIT 1)) o"
                         " ON o.key = c.key LEFT JOIN json_each((SELECT NEW_ROW FROM "
                       + stage
                       + " WHERE TABLE_NAME = ?2 AND ROW_ID = ?3 ORDER BY SEQ DESC LIMIT 1)) n"
                         " ON n.key = c.key WHERE t.TABLE_NAME = ?2 AND (o.value IS NOT n.value"
                         " OR (?4 AND o.value IS NOT NULL))");
    file.bind(1, logId);
    file.bind(2, table);
    file.bind(3, rowId);
    file.bind(4, kind == ChangeKind::SoftDelete ? 1 : 0);
    file.run();
    Statement drop(connection, "DELETE FROM " + stage + " WHERE TABLE_NAME = ?1 AND ROW_ID = ?2");
    drop.bind(1, table);
    drop.bind(2, rowId);
    drop.run();
}

} // namespace travo::db
