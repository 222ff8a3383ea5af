/*
 * Visits a block's expressions in a fixed order: select items, ON conditions, WHERE, ORDER BY.
 * Slots are passed by reference, so a visitor may replace the whole expression.
 */
#include "server/sql/Select.h"

namespace travo::sql {

std::string FromItem::referenceName() const { return alias.empty() ? table : alias; }

void Select::forEachExpression(const ChildVisitor& visit)
{
    for (SelectItem& item : items) {
        // A star item may have no expression before it is expanded.
        if (item.expr)
            visit(item.expr);
    }
    for (FromItem& item : from) {
        if (item.on)
            visit(item.on);
    }
    if (where)
        visit(where);
    for (OrderItem& item : orderBy)
        visit(item.expr);
}

void Select::forEachConditionBlock(const std::function<void(Select&)>& visit)
{
    forEachExpression([&](ExprPtr& root) { forEachSubqueryBlock(*root, visit); });
}

} // namespace travo::sql
