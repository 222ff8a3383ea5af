/*
 * Hands out a block's expressions in clause order, skipping empty slots. The visitor receives the
 * owning pointer, so it may replace a whole expression.
 */
#include "server/sql/Select.h"

namespace travo::sql {

std::string FromItem::referenceName() const { return alias.empty() ? table : alias; }

void Select::forEachExpression(const ChildVisitor& visit)
{
    for (SelectItem& item : items) {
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

} // namespace travo::sql
