#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace travo::sql {

// A statement outside the supported subset, or malformed. position: 0-based offset into the input.
class SqlError : public std::runtime_error {
public:
    SqlError(std::size_t position, const std::string& message);
    std::size_t position() const;

private:
    std::size_t position_;
};

// Columns of a table that reference a unique key of another table, whose every referencing
// value the database holds a row for (names upper-case, parentColumns in the columns' order).
struct ForeignKey {
    std::vector<std::string> columns;
    std::string parentTable;
    std::vector<std::string> parentColumns;
};

// A column's declared type as the engine spells it, with its collation where the engine gives
// one (equal texts compare alike only under one collation), and whether it refuses NULL.
struct ColumnDeclaration {
    std::string type;
    bool notNull = false;
};

// Tells the translator which columns a table has (names upper-case); nullopt for an unknown table.
class Catalog {
public:
    virtual ~Catalog() = default;
    virtual std::optional<std::vector<std::string>> columns(
        const std::string& upperTableName) const = 0;
    // The table's unique keys (primary key first), each its columns' names upper-case; none
    // known by default.
    virtual std::vector<std::vector<std::string>> uniqueKeys(
        const std::string& upperTableName) const
    {
        return {};
    }
    // The table's references that the database enforces; none known by default.
    virtual std::vector<ForeignKey> foreignKeys(const std::string& upperTableName) const
    {
        return {};
    }
    // How the table declares the column (names upper-case); unknown by default, and then no
    // rewrite relies on it.
    virtual std::optional<ColumnDeclaration> columnDeclaration(
        const std::string& upperTableName, const std::string& upperColumnName) const
    {
        return std::nullopt;
    }
    // Whether an index of the table has the column as its first; none known by default.
    virtual bool leadsIndex(const std::string& upperTableName,
                            const std::string& upperColumnName) const
    {
        return false;
    }
};

struct Translation {
    std::string sql; // the target dialect's text, one SELECT statement
    // Result column names: upper-cased, aliases as given but upper-cased, `*`/`A.*` expanded
    // via the catalog, repeated names suffixed _1, _2 ...
    std::vector<std::string> columnLabels;
    // One row, one column: the number of rows `sql` gives, counted without its ORDER BY and
    // without what cannot change the number (see CountStatement.h).
    std::string countSql;
};

// Longest statement text translated; the windows' longest is a few kilobytes.
constexpr std::size_t kMaxStatementBytes = 2 * 1024 * 1024;

// Throws SqlError. The catalog is needed for `*`, `A.*` and unqualified marked columns.
// paged: the statement is read in parts, so its order is made total (see makeOrderTotal).
Translation translateToSqlite(std::string_view oracleSql, const Catalog& catalog,
                              bool paged = false);
// The same rewritten tree printed for PostgreSQL, with the same labels and count.
Translation translateToPostgres(std::string_view oracleSql, const Catalog& catalog,
                                bool paged = false);

} // namespace travo::sql
