/*
 * Replaces each star in a select list with one item per table column, keeping the order of the
 * list and of the tables in scope. The columns come from the scope's entries, so a table whose
 * columns are unknown is an error.
 */
#include "server/sql/Rewrites.h"

#include "server/sql/Parser.h"
#include "server/sql/Translator.h"

namespace travo::sql {

namespace {

void appendColumns(const Scope::Entry& entry, std::size_t position, std::vector<SelectItem>& items)
{
    if (!entry.columns)
        throw SqlError(position, "unknown table " + entry.table + ": \"*\" cannot be expanded");
    for (const std::string& name : *entry.columns) {
        // Tested before each added column and counting the items already taken over, so a list of
        // exactly `maxColumns` passes.
        if (items.size() == Parser::maxColumns)
            throw SqlError(position, "the select list would have more than "
                                         + std::to_string(Parser::maxColumns) + " columns");
        SelectItem item;
        item.position = position;
        auto column = std::make_unique<ColumnRef>(position);
        // The qualifier keeps columns of the same name in two tables apart.
        column->qualifier = entry.referenceName;
        column->name = name;
        item.expr = std::move(column);
        item.label = name;
        items.push_back(std::move(item));
    }
}

} // namespace

void expandStars(Select& select, const Scope& scope)
{
    bool any = false;
    for (const SelectItem& item : select.items)
        any = any || item.kind != SelectItemKind::Expression;
    if (!any)
        return;
    std::vector<SelectItem> items;
    for (SelectItem& item : select.items) {
        if (item.kind == SelectItemKind::Expression) {
            // Moves the item out of the old list, so after a later throw the tree must not be
            // used.
            items.push_back(std::move(item));
        } else if (item.kind == SelectItemKind::Star) {
            for (const Scope::Entry& entry : scope.entries())
                appendColumns(entry, item.position, items);
        } else {
            appendColumns(scope.entries()[*scope.find(item.qualifier)], item.position, items);
        }
    }
    select.items = std::move(items);
}

} // namespace travo::sql
