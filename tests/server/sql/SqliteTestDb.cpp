/*
 * Runs SQL on one SQLite connection, held from construction to destruction, and describes its
 * tables to the translator. translate passes the object itself as the catalog, so the column, key
 * and declaration lookups read the schema that exec has built. SQL that fails in exec or query
 * throws with SQLite's message and the statement, while a lookup of an unknown table gives an
 * empty result.
 */
#include "tests/server/sql/SqliteTestDb.h"

#include <sqlite3.h>

#include <stdexcept>

namespace travo::sql::test {

SqliteTestDb::SqliteTestDb()
{
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open an in-memory database");
}

SqliteTestDb::SqliteTestDb(const std::string& path)
{
    // Read-only mode doesn't create a missing file but fails, and writes through exec are then
    // refused by SQLite.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
}

// sqlite3_close refuses to close while a statement is open, so each method finalizes its own
// before it returns or throws.
SqliteTestDb::~SqliteTestDb() { sqlite3_close(db_); }

// Accepts several statements separated by semicolons. Those before a failing one keep their effect
// unless the SQL opened a transaction.
void SqliteTestDb::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql);
    }
}

// Runs only the first statement in sql. The names are filled before any row is read, so they are
// there for an empty result too.
Rows SqliteTestDb::query(const std::string& sql, std::vector<std::string>* names)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    int count = sqlite3_column_count(statement);
    if (names) {
        names->clear();
        for (int i = 0; i < count; ++i)
            names->push_back(sqlite3_column_name(statement, i));
    }
    Rows rows;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < count; ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            // Values are read as text, so the number 5 comes back as "5". A null pointer stands
            // for SQL NULL, which stays distinct from an empty string.
            row.push_back(text ? Value(reinterpret_cast<const char*>(text)) : std::nullopt);
        }
        rows.push_back(std::move(row));
    }
    // The message is copied before the statement is finalized, as later calls on the connection
    // may replace it.
    std::string error = step == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    if (!error.empty())
        throw std::runtime_error(error + " in: " + sql);
    return rows;
}

Translation SqliteTestDb::translate(std::string_view oracleSql) const
{
    return translateToSqlite(oracleSql, *this);
}

std::optional<std::vector<std::string>> SqliteTestDb::columns(
    const std::string& upperTableName) const
{
    std::string sql = "SELECT name FROM pragma_table_info(?)";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, upperTableName.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> names;
    while (sqlite3_step(statement) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (names.empty())
        return std::nullopt;
    return names;
}

// The first result column numbers the key a row belongs to: 0 for the primary key, seq + 1 for an
// index, so the two can't collide. Partial indexes are left out because they guarantee uniqueness
// only for the rows they cover.
std::vector<std::vector<std::string>> SqliteTestDb::uniqueKeys(
    const std::string& upperTableName) const
{
    // The primary key, then each full unique index, as the server's catalog reads them.
    const std::string sql = "SELECT 0, name FROM pragma_table_info(?1) WHERE pk > 0"
                            " UNION ALL SELECT l.seq + 1, i.name FROM pragma_index_list(?1) l,"
                            " pragma_index_info(l.name) i WHERE l.\"unique\" = 1 AND l.partial = 0"
                            " AND l.origin <> 'pk'";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, upperTableName.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::vector<std::string>> keys;
    int current = -1;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        int key = sqlite3_column_int(statement, 0);
        // A change of number opens a new key, and starting from -1 makes the first row open one.
        // Rows (0, A), (0, B), (2, C) give {A, B} and {C}.
        if (key != current)
            keys.emplace_back();
        current = key;
        keys.back().emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    sqlite3_finalize(statement);
    return keys;
}

std::optional<ColumnDeclaration> SqliteTestDb::columnDeclaration(
    const std::string& upperTableName, const std::string& upperColumnName) const
{
    const char* type = nullptr;
    const char* collation = nullptr;
    int notNull = 0;
    if (sqlite3_table_column_metadata(db_, "main", upperTableName.c_str(), upperColumnName.c_str(),
                                      &type, &collation, &notNull, nullptr, nullptr)
        != SQLITE_OK)
        return std::nullopt;
    // A plain text column gives "TEXT COLLATE BINARY"; one declared without a type gives just the
    // collation part, after a leading space.
    return ColumnDeclaration{std::string(type ? type : "") + " COLLATE "
                                 + (collation ? collation : "BINARY"),
                             notNull != 0};
}

} // namespace travo::sql::test
