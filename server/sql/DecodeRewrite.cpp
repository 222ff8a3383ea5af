#include "server/sql/Rewrites.h"

namespace travo::sql {

namespace {

// DECODE compares with "=", except that NULL matches NULL.
ExprPtr matchCondition(const Expr& subject, ExprPtr search)
{
    std::size_t position = search->position;
    if (search->kind == ExprKind::Null)
        return std::make_unique<IsNullExpr>(position, cloneExpr(subject), false);
    bool constant = search->kind == ExprKind::String || search->kind == ExprKind::Number;
    BinaryOp op = constant ? BinaryOp::Equal : BinaryOp::IsSame;
    return std::make_unique<BinaryExpr>(position, op, cloneExpr(subject), std::move(search));
}

} // namespace

// DECODE(x, s1, r1, s2, r2, ..., default) into CASE WHEN x IS NULL / x = s THEN r ... END.
void rewriteDecode(ExprPtr& e)
{
    if (e->kind != ExprKind::Function || as<FunctionCall>(*e)->name != "DECODE")
        return;
    auto* call = as<FunctionCall>(*e);
    auto result = std::make_unique<CaseExpr>(e->position);
    result->end = e->end;
    std::vector<ExprPtr>& args = call->args;
    const Expr& subject = *args[0];
    std::size_t i = 1;
    for (; i + 1 < args.size(); i += 2)
        result->whens.emplace_back(matchCondition(subject, std::move(args[i])),
                                   std::move(args[i + 1]));
    if (i < args.size())
        result->elseResult = std::move(args[i]);
    e = std::move(result);
}

} // namespace travo::sql
