#include "server/sql/Rewrites.h"

namespace travo::sql {

// Oracle divides exactly (7/2 is 3.5); SQLite and PostgreSQL truncate integers, so the dividend
// is made REAL.
void rewriteDivision(ExprPtr& e)
{
    if (e->kind != ExprKind::Binary || as<BinaryExpr>(*e)->op != BinaryOp::Divide)
        return;
    auto* division = as<BinaryExpr>(*e);
    auto cast = std::make_unique<CastExpr>(division->left->position);
    cast->end = division->left->end;
    cast->typeName = "REAL";
    cast->target = CastType::Real;
    cast->operand = std::move(division->left);
    division->left = std::move(cast);
}

} // namespace travo::sql
