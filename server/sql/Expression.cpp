/*
 * Walks, splits, rejoins and copies expression trees whose nodes are owned through ExprPtr. The
 * recursive walks go through forEachChild, which leaves out the blocks of IN and EXISTS;
 * forEachSubqueryBlock hands those out. Splitting and joining move the terms instead of copying
 * them, so the caller's pointer is empty afterwards. Copying starts in cloneExpr, which copies
 * leaves itself and passes the other kinds to cloneComposite, which calls back for each child.
 */
#include "server/sql/Expression.h"

#include "server/sql/Select.h"
#include "server/sql/Translator.h"

namespace travo::sql {

// A null root is left alone. Since the children are done before the node, whatever the rewrite
// puts in place of the node is not visited again, so a rewrite that wraps its node, such as a
// division's operand in a cast, does not loop.
void rewriteBottomUp(ExprPtr& root, const ChildVisitor& rewrite)
{
    if (!root)
        return;
    root->forEachChild([&](ExprPtr& child) { rewriteBottomUp(child, rewrite); });
    rewrite(root);
}

// The visitor must not keep the references beyond the life of the tree, and it sees the operand of
// an IN subquery but nothing from inside the block.
void visitTopDown(const Expr& root, const std::function<void(const Expr&)>& visit)
{
    visit(root);
    // forEachChild is non-const so that rewrites can replace children; visiting changes nothing.
    const_cast<Expr&>(root).forEachChild([&](ExprPtr& child) {
        if (child)
            visitTopDown(*child, visit);
    });
}

// Constructor and destructor are defined here because the header only declares Select, and
// destroying a unique_ptr to it needs the full type.
InSubqueryExpr::InSubqueryExpr(std::size_t at, ExprPtr of, std::unique_ptr<Select> select,
                               bool isNot)
    : Expr(ExprKind::InSubquery, at), operand(std::move(of)), subquery(std::move(select)),
      negated(isNot)
{
}

InSubqueryExpr::~InSubqueryExpr() = default;

ExistsExpr::ExistsExpr(std::size_t at, std::unique_ptr<Select> select, bool isNot)
    : Expr(ExprKind::Exists, at), subquery(std::move(select)), negated(isNot)
{
}

ExistsExpr::~ExistsExpr() = default;

// A node's own block comes before those in its children, so for x IN (block) the block is visited
// first and then x is searched. To reach blocks nested deeper, the visitor has to search the
// expressions of the block it is given.
void forEachSubqueryBlock(Expr& root, const std::function<void(Select&)>& visit)
{
    if (root.kind == ExprKind::InSubquery)
        visit(*as<InSubqueryExpr>(root)->subquery);
    else if (root.kind == ExprKind::Exists)
        visit(*as<ExistsExpr>(root)->subquery);
    root.forEachChild([&](ExprPtr& child) {
        if (child)
            forEachSubqueryBlock(*child, visit);
    });
}

namespace {

// Goes left before right, so terms keep the order in which they were written: (a AND b) AND (c OR
// d) gives a, b, c OR d. An OR stays whole, as its sides are not conditions that must each hold.
void splitInto(ExprPtr condition, std::vector<ExprPtr>& terms)
{
    if (condition->kind == ExprKind::Binary && as<BinaryExpr>(*condition)->op == BinaryOp::And) {
        auto* binary = as<BinaryExpr>(*condition);
        // Both children are moved out of the AND node, which is then destroyed with condition when
        // this call returns.
        splitInto(std::move(binary->left), terms);
        splitInto(std::move(binary->right), terms);
        return;
    }
    terms.push_back(std::move(condition));
}

} // namespace

// A null condition gives an empty list, which joinConjuncts turns back into null.
std::vector<ExprPtr> splitConjuncts(ExprPtr condition)
{
    std::vector<ExprPtr> terms;
    if (condition)
        splitInto(std::move(condition), terms);
    return terms;
}

// Builds a left-leaning tree: a, b, c becomes (a AND b) AND c. A single term comes back as it is,
// with no AND around it, and each new AND takes the position of the first term.
ExprPtr joinConjuncts(std::vector<ExprPtr> terms)
{
    ExprPtr result;
    for (ExprPtr& term : terms) {
        if (!result) {
            result = std::move(term);
            continue;
        }
        std::size_t position = result->position;
        result = std::make_unique<BinaryExpr>(position, BinaryOp::And, std::move(result),
                                              std::move(term));
    }
    return result;
}

namespace {

// For the optional children only: a LIKE's escape, and a CASE's operand and ELSE. The other
// children must not be null, as cloneExpr takes a reference.
ExprPtr cloneOrNull(const ExprPtr& e) { return e ? cloneExpr(*e) : nullptr; }

// The node constructors take just the start position and leave end at 0, so the copy needs the
// original's end set here.
template <typename T> std::unique_ptr<T> withSpan(std::unique_ptr<T> copy, const Expr& original)
{
    copy->end = original.end;
    return copy;
}

// Fields that are not constructor arguments are copied one by one, so a field added to one of
// these nodes must be added here as well or the copy silently keeps its default.
ExprPtr cloneComposite(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Unary: {
        const auto* u = as<UnaryExpr>(e);
        return withSpan(std::make_unique<UnaryExpr>(e.position, u->op, cloneExpr(*u->operand)), e);
    }
    case ExprKind::Binary: {
        const auto* b = as<BinaryExpr>(e);
        return withSpan(std::make_unique<BinaryExpr>(e.position, b->op, cloneExpr(*b->left),
                                                     cloneExpr(*b->right)),
                        e);
    }
    case ExprKind::IsNull: {
        const auto* n = as<IsNullExpr>(e);
        return withSpan(
            std::make_unique<IsNullExpr>(e.position, cloneExpr(*n->operand), n->negated), e);
    }
    case ExprKind::Between: {
        const auto* b = as<BetweenExpr>(e);
        auto copy = std::make_unique<BetweenExpr>(e.position);
        copy->operand = cloneExpr(*b->operand);
        copy->low = cloneExpr(*b->low);
        copy->high = cloneExpr(*b->high);
        copy->negated = b->negated;
        return withSpan(std::move(copy), e);
    }
    case ExprKind::InList: {
        const auto* in = as<InListExpr>(e);
        auto copy = std::make_unique<InListExpr>(e.position);
        copy->operand = cloneExpr(*in->operand);
        for (const ExprPtr& item : in->items)
            copy->items.push_back(cloneExpr(*item));
        copy->negated = in->negated;
        return withSpan(std::move(copy), e);
    }
    case ExprKind::Like: {
        const auto* l = as<LikeExpr>(e);
        auto copy = std::make_unique<LikeExpr>(e.position);
        copy->operand = cloneExpr(*l->operand);
        copy->pattern = cloneExpr(*l->pattern);
        copy->escape = cloneOrNull(l->escape);
        copy->negated = l->negated;
        return withSpan(std::move(copy), e);
    }
    case ExprKind::Function: {
        const auto* f = as<FunctionCall>(e);
        auto copy = std::make_unique<FunctionCall>(e.position, f->name);
        for (const ExprPtr& arg : f->args)
            copy->args.push_back(cloneExpr(*arg));
        copy->distinct = f->distinct;
        copy->star = f->star;
        return withSpan(std::move(copy), e);
    }
    case ExprKind::Case: {
        const auto* c = as<CaseExpr>(e);
        auto copy = std::make_unique<CaseExpr>(e.position);
        copy->operand = cloneOrNull(c->operand);
        for (const auto& [when, then] : c->whens)
            copy->whens.emplace_back(cloneExpr(*when), cloneExpr(*then));
        copy->elseResult = cloneOrNull(c->elseResult);
        return withSpan(std::move(copy), e);
    }
    case ExprKind::Cast: {
        const auto* c = as<CastExpr>(e);
        auto copy = std::make_unique<CastExpr>(e.position);
        copy->operand = cloneExpr(*c->operand);
        copy->typeName = c->typeName;
        copy->precision = c->precision;
        copy->scale = c->scale;
        // The target is copied along with the written type, so a cast that has already been mapped
        // stays mapped in the copy.
        copy->target = c->target;
        return withSpan(std::move(copy), e);
    }
    // A new node kind with children needs its own case above; otherwise its copy is null and ends
    // up as a child that other code dereferences.
    default:
        return nullptr;
    }
}

} // namespace

// Leaves have no owned children, so their copy constructors do the whole job, including position,
// end and a column's outer-join marker. A subquery condition at any depth throws, because
// cloneComposite comes back here for each child.
ExprPtr cloneExpr(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Column:
        return std::make_unique<ColumnRef>(*as<ColumnRef>(e));
    case ExprKind::String:
        return std::make_unique<StringLiteral>(*as<StringLiteral>(e));
    case ExprKind::Number:
        return std::make_unique<NumberLiteral>(*as<NumberLiteral>(e));
    case ExprKind::Null:
        return std::make_unique<NullLiteral>(*as<NullLiteral>(e));
    case ExprKind::RowNum:
        return std::make_unique<RowNumExpr>(*as<RowNumExpr>(e));
    case ExprKind::RowNumber:
        return std::make_unique<RowNumberExpr>(*as<RowNumberExpr>(e));
    case ExprKind::InSubquery:
    case ExprKind::Exists:
        // Only a condition holds one, and the rewrites copy values, never conditions.
        throw SqlError(e.position, "a subquery condition is not allowed here");
    default:
        return cloneComposite(e);
    }
}

} // namespace travo::sql
