#pragma once

#include "server/sql/Select.h"

#include <optional>
#include <string>
#include <vector>

namespace travo::sql {

class Catalog;

// The FROM items of one query block, in FROM order, with the columns each one offers.
class Scope {
public:
    struct Entry {
        std::string referenceName;
        std::optional<std::vector<std::string>> columns; // nullopt: table unknown to the catalog
        std::size_t position = 0;
        std::string table; // empty for a subquery
    };

    // Subqueries must have their labels already. Gives unaliased subqueries a private alias.
    // outer: the scope of the block whose condition holds this one, whose FROM items its
    // columns may name too.
    Scope(Select& select, const Catalog& catalog, const Scope* outer = nullptr);

    const std::vector<Entry>& entries() const { return entries_; }

    // Index of the entry a qualifier names, or nullopt.
    std::optional<std::size_t> find(const std::string& qualifier) const;

    // Index of the entry a column belongs to; throws SqlError when that cannot be told, or
    // when it names an outer block's item.
    std::size_t resolve(const ColumnRef& column) const;

    // Checks that every qualified column names a FROM item of this block or an outer one (and
    // a column of it, when known).
    void checkQualified(const ColumnRef& column) const;

private:
    std::vector<Entry> entries_;
    const Scope* outer_ = nullptr;
};

} // namespace travo::sql
