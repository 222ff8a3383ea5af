#include "server/sql/Rewrites.h"

#include "server/sql/Parser.h"
#include "server/sql/Translator.h"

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

std::size_t nodeCount(const Expr& e)
{
    std::size_t count = 0;
    visitTopDown(e, [&count](const Expr&) { ++count; });
    return count;
}

} // namespace

// DECODE(x, s1, r1, s2, r2, ..., default) into CASE WHEN x IS NULL / x = s THEN r ... END.
void rewriteDecode(ExprPtr& e, std::size_t& copiedNodes)
{
    if (e->kind != ExprKind::Function || as<FunctionCall>(*e)->name != "DECODE")
        return;
    auto* call = as<FunctionCall>(*e);
    std::vector<ExprPtr>& args = call->args;
    const Expr& subject = *args[0];
    // Each search repeats the subject, so nested DECODEs would grow the tree exponentially.
    copiedNodes += nodeCount(subject) * ((args.size() - 1) / 2);
    if (copiedNodes > Parser::maxExpressions)
        throw SqlError(e->position, "DECODE would repeat its first argument into more than "
                                        + std::to_string(Parser::maxExpressions) + " expressions");
    auto result = std::make_unique<CaseExpr>(e->position);
    result->end = e->end;
    std::size_t i = 1;
    for (; i + 1 < args.size(); i += 2)
        result->whens.emplace_back(matchCondition(subject, std::move(args[i])),
                                   std::move(args[i + 1]));
    if (i < args.size())
        result->elseResult = std::move(args[i]);
    e = std::move(result);
}

} // namespace travo::sql
