/*
 * Tells which FROM item of a query block a column belongs to. The constructor records one entry
 * per item in FROM order, so an entry's index is also the item's index, and the lookups search
 * those entries. A qualifier missing here is looked for in the enclosing scopes, which are held by
 * pointer and must outlive this one. Failures are thrown as SqlError with the position of the
 * offending name.
 */
#include "server/sql/Scope.h"

#include "server/sql/Translator.h"

#include <algorithm>

namespace travo::sql {

namespace {

// The match is exact, so both sides must already be in the same letter case.
bool hasColumn(const std::vector<std::string>& columns, const std::string& name)
{
    return std::find(columns.begin(), columns.end(), name) != columns.end();
}

} // namespace

Scope::Scope(Select& select, const Catalog& catalog, const Scope* outer) : outer_(outer)
{
    // Unaliased subqueries become _SUBQUERY1, _SUBQUERY2 and so on. The alias is stored in the
    // Select itself, so a later Scope over the same block finds it and keeps it.
    int unnamed = 0;
    for (FromItem& item : select.from) {
        Entry entry;
        entry.position = item.position;
        if (item.subquery) {
            // Oracle names cannot start with "_", so this alias cannot clash with one.
            if (item.alias.empty())
                item.alias = "_SUBQUERY" + std::to_string(++unnamed);
            std::vector<std::string> labels;
            for (const SelectItem& column : item.subquery->items)
                labels.push_back(column.label);
            entry.columns = std::move(labels);
        } else {
            // Only tables the catalog knows are read: the engines' own catalogs and any
            // other name are refused here, not left for the engine to find. Oracle has no
            // table named like SQLite's own.
            if (item.table.rfind("SQLITE_", 0) == 0)
                throw SqlError(item.position, "unknown table " + item.table);
            entry.table = item.table;
            entry.columns = catalog.columns(item.table);
            if (!entry.columns)
                throw SqlError(item.position, "unknown table " + item.table);
        }
        entry.referenceName = item.referenceName();
        // Runs before the entry is added, so it compares with earlier items only: FROM A, A fails
        // at the second A, while FROM A, A B passes.
        if (find(entry.referenceName))
            throw SqlError(item.position,
                           "the table or alias " + entry.referenceName + " appears twice in FROM");
        entries_.push_back(std::move(entry));
    }
}

std::optional<std::size_t> Scope::find(const std::string& qualifier) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].referenceName == qualifier)
            return i;
    }
    return std::nullopt;
}

void Scope::checkQualified(const ColumnRef& column) const
{
    // Unqualified names pass unchecked here; only resolve places them.
    if (column.qualifier.empty())
        return;
    // The block's own items are tried first, so an inner alias hides an outer one of the same
    // name. The climb ends at the scope without an outer one, which throws.
    auto index = find(column.qualifier);
    if (!index && outer_) {
        outer_->checkQualified(column);
        return;
    }
    if (!index)
        throw SqlError(column.position, "unknown table or alias " + column.qualifier + " in "
                                            + column.qualifier + "." + column.name);
    const Entry& entry = entries_[*index];
    if (entry.columns && !hasColumn(*entry.columns, column.name))
        throw SqlError(column.position, "unknown column " + column.qualifier + "." + column.name);
}

std::size_t Scope::resolve(const ColumnRef& column) const
{
    if (!column.qualifier.empty()) {
        // This throws for a qualifier unknown at every level. One that passes but is not found
        // here must therefore name an outer block's item, which has no index in this scope.
        checkQualified(column);
        if (!find(column.qualifier))
            throw SqlError(column.position, "ORA-01705: an outer join cannot be specified on a "
                                            "correlation column such as "
                                                + column.qualifier + "." + column.name);
        return *find(column.qualifier);
    }
    // Unqualified names are looked up in this block only. ID found in both A and B gives two
    // matches and is ambiguous; no match at all falls through to the last throw.
    std::vector<std::size_t> matches;
    bool someUnknown = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].columns)
            someUnknown = true;
        else if (hasColumn(*entries_[i].columns, column.name))
            matches.push_back(i);
    }
    if (matches.size() == 1 && !someUnknown)
        return matches.front();
    if (matches.size() > 1)
        throw SqlError(column.position,
                       "column " + column.name + " is ambiguous: qualify it with a table alias");
    throw SqlError(column.position, "cannot tell which table column " + column.name
                                        + " belongs to: qualify it with a table alias");
}

} // namespace travo::sql
