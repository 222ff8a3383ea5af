#include "server/query/SchemaCatalog.h"

#include "server/query/ReadOnlyConnection.h"
#include "server/query/ReadableTables.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace travo::query {

namespace {

// A double quote is not accepted, so a name that passes cannot close the quoted identifier it is
// placed in. The empty name needs its own test, as all_of accepts it.
bool isPlainName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '$' || c == '#';
    });
}

std::string toUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Restores the query phase however the lookup ends.
class CatalogPhase {
public:
    explicit CatalogPhase(ReadOnlyConnection& connection) : connection_(connection)
    {
        connection_.setPhase(ReadOnlyConnection::Phase::Catalog);
    }
    // Sets Query whatever phase came before, so these must not nest: an inner one would end the
    // outer one's Catalog phase early.
    ~CatalogPhase() { connection_.setPhase(ReadOnlyConnection::Phase::Query); }

private:
    ReadOnlyConnection& connection_;
};

} // namespace

std::optional<std::vector<std::string>> SchemaCatalog::columns(
    const std::string& upperTableName) const
{
    // Only the platform's tables reach the pragma (plain identifiers all).
    if (!isReadableTable(upperTableName) || !isPlainName(upperTableName))
        return std::nullopt;
    CatalogPhase phase(connection_);
    db::Statement info(connection_.connection(), "PRAGMA table_info(\"" + upperTableName + "\")");
    std::vector<std::string> names;
    while (info.step())
        names.push_back(toUpper(info.text(1)));
    if (names.empty())
        return std::nullopt;
    return names;
}

std::vector<std::vector<std::string>> SchemaCatalog::uniqueKeys(
    const std::string& upperTableName) const
{
    std::vector<std::vector<std::string>> keys;
    if (!isReadableTable(upperTableName) || !isPlainName(upperTableName))
        return keys;
    CatalogPhase phase(connection_);
    std::vector<std::pair<int, std::string>> primary;
    db::Statement info(connection_.connection(), "PRAGMA table_info(\"" + upperTableName + "\")");
    while (info.step()) {
        // Field 5 is the column's place in the primary key, counted from 1, or 0 outside it. Rows
        // come in table order: a table (A, B) with PRIMARY KEY (B, A) gives (2, A), (1, B), which
        // the sort turns into B, A.
        if (info.integer(5) > 0)
            primary.emplace_back(static_cast<int>(info.integer(5)), toUpper(info.text(1)));
    }
    std::sort(primary.begin(), primary.end());
    // Taken from table_info because an INTEGER PRIMARY KEY that is the rowid has no entry in
    // index_list. Other primary keys can appear twice in the result, once more through their
    // index.
    if (!primary.empty()) {
        keys.emplace_back();
        for (const auto& [order, name] : primary)
            keys.back().push_back(name);
    }
    std::vector<std::string> indexes;
    db::Statement list(connection_.connection(), "PRAGMA index_list(\"" + upperTableName + "\")");
    while (list.step()) {
        // Unique over every row: a partial index promises nothing about the others.
        if (list.integer(2) == 1 && list.integer(4) == 0)
            indexes.push_back(list.text(1));
    }
    for (const std::string& index : indexes) {
        if (!isPlainName(index))
            continue;
        std::vector<std::string> columns;
        bool onExpression = false;
        db::Statement parts(connection_.connection(), "PRAGMA index_info(\"" + index + "\")");
        while (parts.step()) {
            // An expression has no column name, and the whole index is then left out: UNIQUE (A,
            // lower(B)) cut down to A would claim that A alone is unique.
            if (parts.isNull(2))
                onExpression = true;
            else
                columns.push_back(toUpper(parts.text(2)));
        }
        if (!onExpression && !columns.empty())
            keys.push_back(std::move(columns));
    }
    return keys;
}

std::vector<sql::ForeignKey> SchemaCatalog::foreignKeys(const std::string& upperTableName) const
{
    std::vector<sql::ForeignKey> references;
    if (!isReadableTable(upperTableName) || !isPlainName(upperTableName))
        return references;
    CatalogPhase phase(connection_);
    db::Statement list(connection_.connection(),
                       "PRAGMA foreign_key_list(\"" + upperTableName + "\")");
    // A reference over several columns takes one row per column under a shared id: ids 0, 0, 1
    // give two entries, the first with two columns. As ids start at 0, -1 makes the first row open
    // an entry.
    std::int64_t current = -1;
    while (list.step()) {
        if (list.integer(0) != current) {
            current = list.integer(0);
            references.push_back({{}, toUpper(list.text(2)), {}});
        }
        references.back().columns.push_back(toUpper(list.text(3)));
        // Without the parent's columns a reference names its primary key; left blank, such a
        // reference matches no join and is never relied on.
        references.back().parentColumns.push_back(list.isNull(4) ? "" : toUpper(list.text(4)));
    }
    return references;
}

bool SchemaCatalog::leadsIndex(const std::string& upperTableName,
                               const std::string& upperColumnName) const
{
    if (!isReadableTable(upperTableName) || !isPlainName(upperTableName))
        return false;
    CatalogPhase phase(connection_);
    std::vector<std::string> indexes;
    db::Statement list(connection_.connection(), "PRAGMA index_list(\"" + upperTableName + "\")");
    while (list.step()) {
        if (list.integer(4) == 0) // a partial index lacks rows
            indexes.push_back(list.text(1));
    }
    for (const std::string& index : indexes) {
        if (!isPlainName(index))
            continue;
        db::Statement parts(connection_.connection(), "PRAGMA index_info(\"" + index + "\")");
        // The columns come in index order, so a single step reads the leading one: an index on (A,
        // B) answers true for A and false for B.
        if (parts.step() && !parts.isNull(2) && toUpper(parts.text(2)) == upperColumnName)
            return true;
    }
    return false;
}

std::optional<sql::ColumnDeclaration> SchemaCatalog::columnDeclaration(
    const std::string& upperTableName, const std::string& upperColumnName) const
{
    if (!isReadableTable(upperTableName) || !isPlainName(upperTableName))
        return std::nullopt;
    const char* type = nullptr;
    const char* collation = nullptr;
    int notNull = 0;
    if (sqlite3_table_column_metadata(connection_.connection().handle(), "main",
                                      upperTableName.c_str(), upperColumnName.c_str(), &type,
                                      &collation, &notNull, nullptr, nullptr)
        != SQLITE_OK)
        return std::nullopt;
    // Type and collation share one string, so comparing it compares both: a VARCHAR(10) column
    // with the default collation gives "VARCHAR(10) COLLATE BINARY". SQLite leaves the type null
    // when none is declared.
    return sql::ColumnDeclaration{toUpper(type ? type : "") + " COLLATE "
                                      + toUpper(collation ? collation : "BINARY"),
                                  notNull != 0};
}

} // namespace travo::query
