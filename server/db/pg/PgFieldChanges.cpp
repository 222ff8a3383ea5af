#include "server/db/pg/PgFieldChanges.h"

#include "server/db/Connection.h"
#include "server/db/FieldChanges.h"
#include "server/db/FieldStaging.h"
#include "server/db/pg/PgConnection.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace travo::db::pg {

namespace {

// Each writing session stages in a temporary table of its own: no other session's rows, no
// shared sequence or index pages, no serializable read locks (PostgreSQL takes none on
// temporary tables). Made inside the post's transaction, so a rolled-back first post takes it
// along and the next one makes it again. (Emptying it at every commit costs more than the
// post's own work.)
const char* const kSessionStage =
    "CREATE TEMP TABLE IF NOT EXISTS TRAVO_FIELD_STAGE (SEQ BIGINT GENERATED ALWAYS AS IDENTITY,"
    " TABLE_NAME TEXT NOT NULL, ROW_KEY TEXT NOT NULL, OLD_ROW JSONB, NEW_ROW JSONB,"
    " PRIMARY KEY (TABLE_NAME, SEQ))";

// No autovacuum reaches a temporary table: what the posts' deletes leave behind is cut away
// after this many recordings of a session.
constexpr int kRecordingsBetweenTruncates = 1000;

// The function only writes while the transaction records, so sessions that never record (seeds,
// the reader) need no stage of their own.
const char* const kStageFunction = R"SQL(
CREATE OR REPLACE FUNCTION TRAVO_STAGE_FIELDS() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    old_side jsonb;
    new_side jsonb;
    key text := '';
BEGIN
    IF COALESCE(current_setting('travo.recording', true), '') <> 'on' THEN
        RETURN NULL;
    END IF;
    IF TG_OP <> 'INSERT' THEN
        old_side := to_jsonb(OLD);
    END IF;
    IF TG_OP <> 'DELETE' THEN
        new_side := to_jsonb(NEW);
    END IF;
    FOR i IN 0 .. TG_NARGS - 1 LOOP
        key := key || COALESCE(COALESCE(new_side, old_side) ->> TG_ARGV[i], '') || chr(31);
    END LOOP;
    INSERT INTO pg_temp.TRAVO_FIELD_STAGE (TABLE_NAME, ROW_KEY, OLD_ROW, NEW_ROW)
    VALUES (upper(TG_TABLE_NAME), key, old_side, new_side);
    RETURN NULL;
END $$;
)SQL";

// Earlier servers staged in one table shared by all sessions; nothing reads it any more.
const char* const kDropSharedStage = R"SQL(
DO $$ BEGIN
  EXECUTE format('DROP TABLE IF EXISTS %I.travo_field_stage', current_schema());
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

// Per connection: how deep its open recordings are, and each recorded table's listed columns
// as a text[] literal in table order.
struct RecordingState {
    int depth = 0;
    int sinceTruncate = 0;
    std::map<std::string, std::string> listed;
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

std::string textArray(const std::vector<std::string>& names)
{
    std::string array = "{";
    for (const std::string& name : names)
        array += (array.size() > 1 ? ",\"" : "\"") + name + "\"";
    return array + "}";
}

// Posts stage in a table of their session; a server whose user may not make one would fail
// every post, so it does not start.
void requireSessionStage(Connection& writer)
{
    Statement may(writer, "SELECT has_database_privilege(current_database(), 'TEMPORARY')");
    if (may.step() && may.text(0) == "t")
        return;
    throw std::runtime_error("the PostgreSQL user of the server may not create temporary tables"
                             " (GRANT TEMPORARY ON DATABASE ... TO that user)");
}

} // namespace

void installFieldStaging(Connection& writer)
{
    requireSessionStage(writer);
    writer.exec(kDropSharedStage);
    writer.exec(kStageFunction);
    for (const auto& [table, columns] : schemaTables(writer)) {
        std::vector<std::string> names;
        for (const std::string& column : columns.all)
            names.push_back(upper(column));
        if (!isRecordedTable(table, names) || columns.key.empty())
            continue;
        std::string arguments;
        for (const std::string& key : columns.key)
            arguments += (arguments.empty() ? "'" : ", '") + key + "'";
        writer.exec("DROP TRIGGER IF EXISTS TRAVO_FIELDS ON " + table
                    + "; CREATE TRIGGER TRAVO_FIELDS AFTER INSERT OR UPDATE OR DELETE ON " + table
                    + " FOR EACH ROW EXECUTE FUNCTION TRAVO_STAGE_FIELDS(" + arguments + ")");
    }
}

namespace {

void beginFieldRecording(Connection& connection)
{
    RecordingState& state = stateOf(connection);
    if (state.depth++ > 0)
        return;
    if (state.listed.empty()) {
        for (const auto& [table, columns] : schemaTables(connection)) {
            std::vector<std::string> listed;
            for (const std::string& column : columns.all) {
                if (!isAuditColumn(column))
                    listed.push_back(column);
            }
            state.listed[table] = textArray(listed);
        }
    }
    // Fields of changes nobody logged, left by an earlier recording, go first. The setting
    // holds for this transaction only: a post that fails leaves it behind with it.
    std::string sql = std::string(kSessionStage) + ";";
    if (++state.sinceTruncate >= kRecordingsBetweenTruncates) {
        state.sinceTruncate = 0;
        sql += " TRUNCATE pg_temp.TRAVO_FIELD_STAGE;";
    } else {
        sql += " DELETE FROM pg_temp.TRAVO_FIELD_STAGE;";
    }
    connection.exec(sql + " SELECT set_config('travo.recording', 'on', true)");
}

// No round trip: the transaction ends right after, taking the setting along, and what its
// last writes staged is dropped when the next recording begins. Nothing is filed meanwhile.
void endFieldRecording(Connection& connection) noexcept { --stateOf(connection).depth; }

void fileStagedFields(Connection& connection, const std::string& tableName, std::int64_t logId,
                      ChangeKind kind)
{
    RecordingState& state = stateOf(connection);
    const std::string table = upper(tableName);
    auto listed = state.listed.find(table);
    if (state.depth == 0 || listed == state.listed.end())
        return;
    // One round trip: the table's first staged row, that row's first old and last new side
    // (a row written twice in one change), its fields filed and its staged rows dropped. What
    // ends where it began is no change, except that a soft delete lists the old values it
    // keeps; fields in table order.
    Statement file(
        connection,
        "WITH first AS (SELECT ROW_KEY, OLD_ROW FROM pg_temp.TRAVO_FIELD_STAGE"
        " WHERE TABLE_NAME = ?1 ORDER BY SEQ LIMIT 1),"
        " last AS (SELECT s.NEW_ROW FROM pg_temp.TRAVO_FIELD_STAGE s JOIN first f"
        " ON s.ROW_KEY = f.ROW_KEY WHERE s.TABLE_NAME = ?1 ORDER BY s.SEQ DESC LIMIT 1),"
        " dropped AS (DELETE FROM pg_temp.TRAVO_FIELD_STAGE s USING first f"
        " WHERE s.TABLE_NAME = ?1 AND s.ROW_KEY = f.ROW_KEY)"
        " INSERT INTO SYS_UPDATE_LOG_FIELD (LOG_ID, FIELD_NO, FIELD_NAME, OLD_VALUE, NEW_VALUE)"
        " SELECT CAST(?2 AS BIGINT), row_number() OVER (ORDER BY c.ord), upper(c.name),"
        " s.o ->> c.name, s.n ->> c.name FROM unnest(CAST(?3 AS TEXT[])) WITH ORDINALITY AS"
        " c(name, ord), (SELECT f.OLD_ROW AS o, l.NEW_ROW AS n FROM first f, last l) AS s"
        " WHERE (s.o ->> c.name) IS DISTINCT FROM (s.n ->> c.name)"
        " OR (CAST(?4 AS BOOLEAN) AND s.o ->> c.name IS NOT NULL) ORDER BY c.ord");
    file.bind(1, table).bind(2, logId).bind(3, listed->second);
    file.bind(4, kind == ChangeKind::SoftDelete ? "true" : "false");
    file.run();
}

} // namespace

const FieldStaging& fieldStaging()
{
    static constexpr FieldStaging staging{&beginFieldRecording, &endFieldRecording,
                                          &fileStagedFields};
    return staging;
}

} // namespace travo::db::pg
