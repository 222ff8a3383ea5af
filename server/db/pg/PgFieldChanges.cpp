/*
 * Records which fields each logged change altered, using triggers that stage the old and new row
 * as JSON. installFieldStaging lays the stage table and triggers; after that, beginFieldRecording,
 * the writes, fileStagedFields for each logged change and endFieldRecording must share one
 * transaction, because the setting that wakes the triggers lasts only that long. Filing compares
 * the two sides of one staged row, writes the differences to SYS_UPDATE_LOG_FIELD and removes that
 * row from the stage. Nesting depth and column lists are kept for each connection in a shared map.
 */
#include "server/db/pg/PgFieldChanges.h"

#include "server/db/Connection.h"
#include "server/db/FieldChanges.h"
#include "server/db/pg/PgConnection.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace travo::db::pg {

namespace {

// Each part can be run again on a database that already has it. The trigger's arguments name the
// key columns, and a separator follows each value, so the keys (a, bc) and (ab, c) stay different.
// current_setting with true yields NULL instead of an error where the setting was never made. The
// backend's PID keeps sessions apart in the one table. Returning NULL is harmless in an AFTER
// trigger, whose result is ignored.
const char* const kStage = R"SQL(
CREATE UNLOGGED TABLE IF NOT EXISTS TRAVO_FIELD_STAGE (
    SEQ BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    PID INTEGER NOT NULL,
    TABLE_NAME TEXT NOT NULL,
    ROW_KEY TEXT NOT NULL,
    OLD_ROW JSONB,
    NEW_ROW JSONB
);
CREATE INDEX IF NOT EXISTS IDX_TRAVO_FIELD_STAGE ON TRAVO_FIELD_STAGE (PID, TABLE_NAME, SEQ);
CREATE OR REPLACE FUNCTION TRAVO_STAGE_FIELDS() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    written jsonb := CASE WHEN TG_OP = 'DELETE' THEN to_jsonb(OLD) ELSE to_jsonb(NEW) END;
    key text := '';
BEGIN
    IF COALESCE(current_setting('travo.recording', true), '') <> 'on' THEN
        RETURN NULL;
    END IF;
    FOR i IN 0 .. TG_NARGS - 1 LOOP
        key := key || COALESCE(written ->> TG_ARGV[i], '') || chr(31);
    END LOOP;
    INSERT INTO TRAVO_FIELD_STAGE (PID, TABLE_NAME, ROW_KEY, OLD_ROW, NEW_ROW)
    VALUES (pg_backend_pid(), upper(TG_TABLE_NAME), key,
            CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE to_jsonb(OLD) END,
            CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE to_jsonb(NEW) END);
    RETURN NULL;
END $$;
)SQL";

std::string upper(std::string text)
{
    // toupper is undefined for negative values, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Expects upper-case names. One column whose name contains PASSWORD, HASH or SECRET leaves out the
// whole table, since the trigger would stage the entire row. The TRAVO_ prefix covers the stage
// itself: a trigger there would fire on its own inserts without end.
bool isRecordedTable(const std::string& table, const std::vector<std::string>& columns)
{
    if (table == "SYS_UPDATE_LOG" || table == "SYS_UPDATE_LOG_FIELD" || table == "SYS_SEQUENCE"
        || table == "SYS_ACCOUNT" || table.rfind("TRAVO_", 0) == 0)
        return false;
    return std::none_of(columns.begin(), columns.end(), [](const std::string& column) {
        return column.find("PASSWORD") != std::string::npos
               || column.find("HASH") != std::string::npos
               || column.find("SECRET") != std::string::npos;
    });
}

struct TableColumns {
    std::vector<std::string> all; // lower case, in table order
    std::vector<std::string> key; // the primary key's
};

// Reads ordinary tables of the current schema, without system or dropped columns. Table names come
// back in upper case, column names as stored, which is how they appear as keys in the staged JSON.
// Key columns follow table order, whatever their order in the index.
std::map<std::string, TableColumns> schemaTables(Connection& connection)
{
    std::map<std::string, TableColumns> tables;
    Statement columns(connection,
                      "SELECT upper(c.relname), a.attname, EXISTS (SELECT 1 FROM pg_index i"
                      " WHERE i.indrelid = c.oid AND i.indisprimary AND a.attnum = ANY(i.indkey))"
                      " FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid"
                      " WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r'"
                      " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum");
    while (columns.step()) {
        TableColumns& table = tables[columns.text(0)];
        table.all.push_back(columns.text(1));
        if (columns.text(2) == "t")
            table.key.push_back(columns.text(1));
    }
    return tables;
}

// Per connection: how deep its open recordings are, and each table's listed columns.
struct RecordingState {
    // Only the outermost begin and end switch the recording, so a nested pair leaves it running.
    int depth = 0;
    // Filled at the connection's first recording and kept for the later ones.
    std::map<std::string, std::vector<std::string>> listed;
};

std::mutex statesMutex;
std::map<PgConnection*, RecordingState> states;

RecordingState& stateOf(Connection& connection)
{
    // The lock covers only the lookup. The reference stays valid afterwards because std::map does
    // not move its entries, but the state itself is used unlocked, so one connection must not
    // record from two threads at once.
    std::lock_guard lock(statesMutex);
    return states[connection.postgres()];
}

} // namespace

void installFieldStaging(Connection& writer)
{
    writer.exec(kStage);
    for (const auto& [table, columns] : schemaTables(writer)) {
        std::vector<std::string> names;
        for (const std::string& column : columns.all)
            names.push_back(upper(column));
        // Without a primary key there is nothing to build ROW_KEY from, and the table's rows could
        // not be told apart.
        if (!isRecordedTable(table, names) || columns.key.empty())
            continue;
        std::string arguments;
        // Key columns id and line become 'id', 'line'.
        for (const std::string& key : columns.key)
            arguments += (arguments.empty() ? "'" : ", '") + key + "'";
        // Dropping the trigger first lets a table whose key has changed get new arguments.
        writer.exec("DROP TRIGGER IF EXISTS TRAVO_FIELDS ON " + table
                    + "; CREATE TRIGGER TRAVO_FIELDS AFTER INSERT OR UPDATE OR DELETE ON " + table
                    + " FOR EACH ROW EXECUTE FUNCTION TRAVO_STAGE_FIELDS(" + arguments + ")");
    }
}

void beginFieldRecording(Connection& connection)
{
    RecordingState& state = stateOf(connection);
    if (state.depth++ > 0)
        return;
    if (state.listed.empty()) {
        for (const auto& [table, columns] : schemaTables(connection)) {
            for (const std::string& column : columns.all) {
                if (!isAuditColumn(column))
                    state.listed[table].push_back(column);
            }
        }
    }
    // For this transaction only: a post that fails leaves the setting behind with it.
    connection.exec("SELECT set_config('travo.recording', 'on', true)");
}

void endFieldRecording(Connection& connection)
{
    RecordingState& state = stateOf(connection);
    // Each end must match one begin; an inner end only lowers the depth and leaves the staged rows
    // for the outer one.
    if (--state.depth > 0)
        return;
    try {
        // Fields of changes nobody logged go with the post.
        connection.exec("DELETE FROM TRAVO_FIELD_STAGE WHERE PID = pg_backend_pid();"
                        " SELECT set_config('travo.recording', 'off', true)");
    } catch (...) {
        // The transaction ends right after; a failure here leaves nothing that lasts.
    }
}

// Files one row per call: the table's earliest staged row that is still there. Several logged
// changes to one table must therefore be filed in the order their rows were first written. Outside
// a recording, or with nothing staged, it does nothing.
void fileStagedFields(Connection& connection, const std::string& tableName, std::int64_t logId,
                      ChangeKind kind)
{
    RecordingState& state = stateOf(connection);
    const std::string table = upper(tableName);
    auto listed = state.listed.find(table);
    if (state.depth == 0 || listed == state.listed.end())
        return;
    // A row written twice in one change shows its first old value and its last new one.
    Statement first(connection, "SELECT ROW_KEY, OLD_ROW FROM TRAVO_FIELD_STAGE WHERE PID ="
                                " pg_backend_pid() AND TABLE_NAME = ?1 ORDER BY SEQ LIMIT 1");
    first.bind(1, table);
    if (!first.step())
        return;
    const std::string key = first.text(0);
    const std::optional<std::string> oldRow = first.optionalText(1);
    Statement last(connection, "SELECT NEW_ROW FROM TRAVO_FIELD_STAGE WHERE PID = pg_backend_pid()"
                               " AND TABLE_NAME = ?1 AND ROW_KEY = ?2 ORDER BY SEQ DESC LIMIT 1");
    last.bind(1, table).bind(2, key);
    // The row found by the first query matches this one too, so there is always an answer.
    last.step();
    const std::optional<std::string> newRow = last.optionalText(0);
    // Builds a PostgreSQL array literal such as {"id","name"}; a size above 1 means a name already
    // follows the brace, so a comma is due.
    std::string columns = "{";
    for (const std::string& column : listed->second)
        columns += (columns.size() > 1 ? ",\"" : "\"") + column + "\"";
    columns += "}";
    // What ends where it began is no change, except that a soft delete lists the old values
    // it keeps; fields in table order.
    Statement file(connection,
                   "INSERT INTO SYS_UPDATE_LOG_FIELD (LOG_ID, FIELD_NO, FIELD_NAME, OLD_VALUE,"
                   " NEW_VALUE) SELECT CAST(?1 AS BIGINT), row_number() OVER (ORDER BY c.ord),"
                   " upper(c.name), s.o ->> c.name, s.n ->> c.name FROM unnest(CAST(?2 AS TEXT[]))"
                   " WITH ORDINALITY AS c(name, ord), (SELECT CAST(?3 AS JSONB) AS o,"
                   " CAST(?4 AS JSONB) AS n) AS s WHERE (s.o ->> c.name) IS DISTINCT FROM"
                   " (s.n ->> c.name) OR (CAST(?5 AS BOOLEAN) AND s.o ->> c.name IS NOT NULL)"
                   " ORDER BY c.ord");
    // Going from {a:1, b:2} to {a:1, b:3} files only b, as field 1, because row_number counts
    // after the WHERE has filtered. A soft delete with the same values files a as well, with 1 on
    // both sides. For an insert the old side is NULL, so fields that are NULL in the new row are
    // left out.
    file.bind(1, logId).bind(2, columns);
    file.bindText(3, oldRow).bindText(4, newRow);
    file.bind(5, kind == ChangeKind::SoftDelete ? "true" : "false");
    file.run();
    // Removes every staged write of this row, so the next call for the table finds the next row.
    Statement drop(connection, "DELETE FROM TRAVO_FIELD_STAGE WHERE PID = pg_backend_pid()"
                               " AND TABLE_NAME = ?1 AND ROW_KEY = ?2");
    drop.bind(1, table).bind(2, key);
    drop.run();
}

} // namespace travo::db::pg
