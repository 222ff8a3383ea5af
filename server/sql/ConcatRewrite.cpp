/*
 * Rebuilds chains of || so that NULL operands behave as in Oracle. rewriteConcat descends to the
 * top of a chain, flatten takes it apart from left to right, and each operand is rewritten and
 * passed through emptyIfNull before it is joined on again. Run it once per tree: a second pass
 * would wrap the finished chain again.
 */
#include "server/sql/Rewrites.h"

namespace travo::sql {

namespace {

bool isConcat(const Expr& e)
{
    return e.kind == ExprKind::Binary && as<BinaryExpr>(e)->op == BinaryOp::Concat;
}

void flatten(ExprPtr e, std::vector<ExprPtr>& operands)
{
    if (isConcat(*e)) {
        auto* binary = as<BinaryExpr>(*e);
        flatten(std::move(binary->left), operands);
        flatten(std::move(binary->right), operands);
        return;
    }
    operands.push_back(std::move(e));
}

ExprPtr emptyIfNull(ExprPtr operand)
{
    // Constants of these kinds are not NULL and need no COALESCE.
    if (operand->kind == ExprKind::String || operand->kind == ExprKind::Number)
        return operand;
    std::size_t position = operand->position;
    auto call = std::make_unique<FunctionCall>(position, "COALESCE");
    call->args.push_back(std::move(operand));
    call->args.push_back(std::make_unique<StringLiteral>(position, ""));
    return call;
}

} // namespace

// Oracle's || skips NULL operands and an empty result is NULL:
// a || b becomes NULLIF(COALESCE(a, '') || COALESCE(b, ''), ''). Walks the tree itself, so that
// a chain a || b || c becomes one NULLIF.
void rewriteConcat(ExprPtr& e)
{
    if (!isConcat(*e)) {
        e->forEachChild([](ExprPtr& child) { rewriteConcat(child); });
        return;
    }
    // Read now, since flatten takes the node away.
    std::size_t position = e->position;
    std::size_t end = e->end;
    std::vector<ExprPtr> operands;
    flatten(std::move(e), operands);
    ExprPtr chain;
    for (ExprPtr& operand : operands) {
        // The operand is no chain itself any more, but one inside it, as in a function's argument,
        // gets its own NULLIF.
        rewriteConcat(operand);
        ExprPtr piece = emptyIfNull(std::move(operand));
        chain = chain ? std::make_unique<BinaryExpr>(position, BinaryOp::Concat, std::move(chain),
                                                     std::move(piece))
                      : std::move(piece);
    }
    auto nullIf = std::make_unique<FunctionCall>(position, "NULLIF");
    nullIf->args.push_back(std::move(chain));
    nullIf->args.push_back(std::make_unique<StringLiteral>(position, ""));
    nullIf->end = end;
    e = std::move(nullIf);
}

} // namespace travo::sql
