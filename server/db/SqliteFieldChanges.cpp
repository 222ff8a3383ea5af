#include "server/db/SqliteFieldChanges.h"

#include "server/db/Connection.h"
#include "server/db/FieldChanges.h"
#include "server/db/FieldStaging.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace travo::db {

namespace {

constexpr const char* kStage = "TRAVO_FIELD_STAGE";
constexpr const char* kRecordingFunction = "travo_recording_fields";

// Per connection: how deep its open FieldRecording scopes are (the triggers' WHEN reads it)
// and the recording's own statements, prepared once and reused by every post.
struct RecordingState {
    int depth = 0;
    // Per recorded table: its listed columns as a JSON array of names, in table order.
    std::map<std::string, std::string> columns;
    std::optional<Statement> stagingCheck;
    std::optional<Statement> firstStaged;
    std::optional<Statement> lastStaged;
    std::optional<Statement> changedFields;
    std::optional<Statement> fileField;
    std::optional<Statement> dropStaged;
    std::optional<Statement> clearStage;

    void dropStatements()
    {
        stagingCheck.reset();
        firstStaged.reset();
        lastStaged.reset();
        changedFields.reset();
        fileField.reset();
        dropStaged.reset();
        clearStage.reset();
    }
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

// A closing connection waits for its open statements; the kept ones go first so it closes.
int finalizeOnClose(unsigned event, void* data, void*, void*)
{
    if (event == SQLITE_TRACE_CLOSE)
        static_cast<RecordingState*>(data)->dropStatements();
    return 0;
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
    RecordingState& kept = *state;
    {
        std::lock_guard lock(statesMutex);
        states[connection.handle()] = state.release();
    }
    sqlite3_trace_v2(connection.handle(), SQLITE_TRACE_CLOSE, &finalizeOnClose, &kept);
    // The staged rows never need a disk; where the setting cannot change any more (an open
    // transaction already using temporary storage), they stay where they are.
    try {
        connection.exec("PRAGMA temp_store = MEMORY");
    } catch (const DbError&) {
    }
    return kept;
}

// Prepared on first use, reset after each use so that it holds nothing open between posts.
class KeptStatement {
public:
    KeptStatement(std::optional<Statement>& slot, Connection& connection, const std::string& sql)
        : statement_(slot ? *slot : slot.emplace(connection, sql))
    {
    }
    ~KeptStatement() { statement_.reset(); }
    KeptStatement(const KeptStatement&) = delete;
    KeptStatement& operator=(const KeptStatement&) = delete;
    Statement* operator->() { return &statement_; }
    Statement& operator*() { return statement_; }

private:
    Statement& statement_;
};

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
    std::string array = "[";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        array += i ? ",\"" : "\"";
        for (char c : upper(columns[i]))
            array += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        array += '"';
    }
    return array + "]";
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

bool isStaging(Connection& connection, RecordingState& state)
{
    KeptStatement query(state.stagingCheck, connection,
                        std::string("SELECT 1 FROM sqlite_temp_master WHERE type = 'table'"
                                    " AND name = '")
                            + kStage + "'");
    return query->step();
}

// Built from the tables as they stand, so later migrations' tables and columns are covered.
// Inside the post's transaction: a rolled-back first post takes them along and the next one
// builds them again.
void installStaging(Connection& connection, RecordingState& state)
{
    // Statements kept from staging tables a rollback took away are prepared anew.
    state.dropStatements();
    state.columns.clear();
    std::string sql = std::string("CREATE TEMP TABLE ") + kStage
                      + " (SEQ INTEGER PRIMARY KEY, TABLE_NAME TEXT NOT NULL,"
                        " ROW_ID INTEGER NOT NULL, OLD_ROW TEXT, NEW_ROW TEXT);";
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
        state.columns[upper(table)] = namesArray(listed);
        for (const char* event : {"insert", "update", "delete"})
            sql += triggerSql(table, listed, event);
    }
    connection.exec(sql);
}

// A row written twice in one change (insert, then update) shows its first old value and its
// last new one; what ends where it began is no change, except that a soft delete lists the
// old values it keeps. json_extract parses each side once per statement; json_each yields
// the columns in table order.
void fileRow(Connection& connection, RecordingState& state, const std::string& columns,
             const Statement& oldRow, const Statement& newRow, std::int64_t logId, ChangeKind kind)
{
    KeptStatement changed(
        state.changedFields, connection,
        "SELECT NAME, OLD_VALUE, NEW_VALUE FROM (SELECT value AS NAME, json_extract(?1, '$['"
        " || key || ']') AS OLD_VALUE, json_extract(?2, '$[' || key || ']') AS NEW_VALUE FROM"
        " json_each(?3)) WHERE OLD_VALUE IS NOT NEW_VALUE OR (?4 AND OLD_VALUE IS NOT NULL)");
    sqlite3_bind_value(changed->handle(), 1, sqlite3_column_value(oldRow.handle(), 0));
    sqlite3_bind_value(changed->handle(), 2, sqlite3_column_value(newRow.handle(), 0));
    changed->bind(3, columns);
    changed->bind(4, kind == ChangeKind::SoftDelete ? 1 : 0);
    KeptStatement file(state.fileField, connection,
                       "INSERT INTO SYS_UPDATE_LOG_FIELD (LOG_ID, FIELD_NO, FIELD_NAME, OLD_VALUE,"
                       " NEW_VALUE) VALUES (?1, ?2, ?3, ?4, ?5)");
    std::int64_t fieldNo = 0;
    while (changed->step()) {
        file->bind(1, logId);
        file->bind(2, ++fieldNo);
        // The values go over as they are, so each keeps its stored type.
        for (int column = 0; column < 3; ++column)
            sqlite3_bind_value(file->handle(), column + 3,
                               sqlite3_column_value(changed->handle(), column));
        file->run();
        file->reset();
    }
}

void beginRecording(Connection& connection)
{
    RecordingState& state = stateOf(connection);
    if (state.depth == 0 && !isStaging(connection, state))
        installStaging(connection, state);
    ++state.depth;
}

void endRecording(Connection& connection) noexcept
{
    RecordingState* state = findState(connection.handle());
    if (!state || --state->depth > 0)
        return;
    try {
        // Fields of changes nobody logged go with the post.
        KeptStatement clear(state->clearStage, connection,
                            std::string("DELETE FROM temp.") + kStage);
        clear->run();
    } catch (...) {
        // The transaction ends right after; a failure here leaves nothing that lasts.
    }
}

void fileStaged(Connection& connection, const std::string& tableName, std::int64_t logId,
                ChangeKind kind)
{
    RecordingState* state = findState(connection.handle());
    if (!state || state->depth == 0)
        return;
    const std::string table = upper(tableName);
    const std::string stage = std::string("temp.") + kStage;
    KeptStatement first(state->firstStaged, connection,
                        "SELECT OLD_ROW, ROW_ID FROM " + stage
                            + " WHERE TABLE_NAME = ?1 ORDER BY SEQ LIMIT 1");
    first->bind(1, table);
    if (!first->step())
        return;
    const std::int64_t rowId = first->integer(1);
    KeptStatement last(state->lastStaged, connection,
                       "SELECT NEW_ROW FROM " + stage
                           + " WHERE TABLE_NAME = ?1 AND ROW_ID = ?2 ORDER BY SEQ DESC LIMIT 1");
    last->bind(1, table);
    last->bind(2, rowId);
    last->step();
    auto columns = state->columns.find(table);
    if (columns != state->columns.end())
        fileRow(connection, *state, columns->second, *first, *last, logId, kind);
    KeptStatement drop(state->dropStaged, connection,
                       "DELETE FROM " + stage + " WHERE TABLE_NAME = ?1 AND ROW_ID = ?2");
    drop->bind(1, table);
    drop->bind(2, rowId);
    drop->run();
}

} // namespace

const FieldStaging& sqliteFieldStaging()
{
    static constexpr FieldStaging staging{&beginRecording, &endRecording, &fileStaged};
    return staging;
}

} // namespace travo::db
