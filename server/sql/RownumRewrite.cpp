#include "server/sql/Rewrites.h"

namespace travo::sql {

// ROWNUM numbers rows as they are read, before ORDER BY; row_number() OVER () does the same.
void rewriteRownum(ExprPtr& e)
{
    if (e->kind != ExprKind::RowNum)
        return;
    std::size_t position = e->position;
    std::size_t end = e->end;
    e = std::make_unique<RowNumberExpr>(position);
    e->end = end;
}

} // namespace travo::sql
