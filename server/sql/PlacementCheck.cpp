/*
 * Rejects constructs that stand where the later passes cannot take them, changing nothing in the
 * tree. Each clause's expressions are walked node by node, and the first violation throws SqlError
 * with that node's position.
 */
#include "server/sql/Rewrites.h"

#include "server/sql/Translator.h"

namespace travo::sql {

namespace {

// Shared by the select list and ORDER BY, which differ only in whether ROWNUM may appear.
void checkOutsideWhere(const Expr& root, bool rowNumAllowed, const Scope& scope)
{
    visitTopDown(root, [&](const Expr& e) {
        if (e.kind == ExprKind::Column) {
            const auto* column = as<ColumnRef>(e);
            if (column->outerMarker)
                throw SqlError(e.position, "the outer-join marker (+) is only allowed in WHERE");
            scope.checkQualified(*column);
        }
        if (e.kind == ExprKind::RowNum && !rowNumAllowed)
            throw SqlError(e.position, "ROWNUM is only supported in the select list");
    });
}

} // namespace

void checkPlacement(Select& select, const Scope& scope)
{
    for (SelectItem& item : select.items) {
        // Star items carry no expression, so only their qualifier is checked.
        if (item.expr)
            checkOutsideWhere(*item.expr, true, scope);
        if (item.kind == SelectItemKind::QualifiedStar && !scope.find(item.qualifier))
            throw SqlError(item.position, "unknown table or alias " + item.qualifier + " in "
                                              + item.qualifier + ".*");
    }
    for (OrderItem& item : select.orderBy)
        checkOutsideWhere(*item.expr, false, scope);
    if (!select.where)
        return;
    // WHERE gets its own walk because (+) must pass here, while ROWNUM must not.
    visitTopDown(*select.where, [&](const Expr& e) {
        if (e.kind == ExprKind::Column)
            scope.checkQualified(*as<ColumnRef>(e));
        if (e.kind == ExprKind::RowNum)
            throw SqlError(e.position, "ROWNUM is only supported in the select list");
    });
}

} // namespace travo::sql
