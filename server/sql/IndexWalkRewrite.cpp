#include "server/sql/Rewrites.h"

#include "server/sql/Translator.h"

#include <algorithm>

namespace travo::sql {

namespace {

const ColumnRef* asQualifiedColumn(const Expr* e)
{
    if (!e || e->kind != ExprKind::Column)
        return nullptr;
    const auto* column = static_cast<const ColumnRef*>(e);
    return column->qualifier.empty() ? nullptr : column;
}

bool isConstant(const Expr* e)
{
    return e
           && (e->kind == ExprKind::String || e->kind == ExprKind::Number
               || e->kind == ExprKind::Null);
}

// The top-level AND-ed conditions of a WHERE.
void collectConjuncts(Expr* e, std::vector<Expr*>& conjuncts)
{
    if (!e)
        return;
    if (e->kind == ExprKind::Binary && static_cast<BinaryExpr*>(e)->op == BinaryOp::And) {
        auto* binary = static_cast<BinaryExpr*>(e);
        collectConjuncts(binary->left.get(), conjuncts);
        collectConjuncts(binary->right.get(), conjuncts);
        return;
    }
    conjuncts.push_back(e);
}

// The column a condition bounds by constants (=, <, >, BETWEEN, IN (...)), so that an index of
// it could find the rows; null for anything else.
const ColumnRef* boundColumn(const Expr* e)
{
    switch (e->kind) {
    case ExprKind::Binary: {
        const auto* binary = static_cast<const BinaryExpr*>(e);
        static const BinaryOp bounding[] = {BinaryOp::Equal, BinaryOp::Less, BinaryOp::LessEqual,
                                            BinaryOp::Greater, BinaryOp::GreaterEqual};
        if (std::find(std::begin(bounding), std::end(bounding), binary->op) == std::end(bounding))
            return nullptr;
        if (isConstant(binary->right.get()))
            return asQualifiedColumn(binary->left.get());
        if (isConstant(binary->left.get()))
            return asQualifiedColumn(binary->right.get());
        return nullptr;
    }
    case ExprKind::Between: {
        const auto* between = static_cast<const BetweenExpr*>(e);
        return between->negated ? nullptr : asQualifiedColumn(between->operand.get());
    }
    case ExprKind::InList: {
        const auto* in = static_cast<const InListExpr*>(e);
        return in->negated ? nullptr : asQualifiedColumn(in->operand.get());
    }
    default:
        return nullptr;
    }
}

const FromItem* findItem(const Select& select, const std::string& name)
{
    for (const FromItem& item : select.from) {
        if (item.referenceName() == name)
            return &item;
    }
    return nullptr;
}

// Whether another table's rows could be found through an index from a constant filter: then
// the engine should start there, and walking the order's index could read far more rows.
bool anotherTableIsFiltered(Select& select, const std::string& walked, const Catalog& catalog)
{
    std::vector<Expr*> conjuncts;
    collectConjuncts(select.where.get(), conjuncts);
    return std::any_of(conjuncts.begin(), conjuncts.end(), [&](Expr* condition) {
        const ColumnRef* column = boundColumn(condition);
        if (!column || column->qualifier == walked)
            return false;
        const FromItem* item = findItem(select, column->qualifier);
        return item && !item->table.empty() && catalog.leadsIndex(item->table, column->name);
    });
}

// Whether a WHERE condition ties a column of one item to a column of the other by equality.
bool joinedByEquality(Select& select, const std::string& one, const std::string& other)
{
    std::vector<Expr*> conjuncts;
    collectConjuncts(select.where.get(), conjuncts);
    return std::any_of(conjuncts.begin(), conjuncts.end(), [&](Expr* condition) {
        if (condition->kind != ExprKind::Binary)
            return false;
        auto* binary = static_cast<BinaryExpr*>(condition);
        const ColumnRef* left = asQualifiedColumn(binary->left.get());
        const ColumnRef* right = asQualifiedColumn(binary->right.get());
        return binary->op == BinaryOp::Equal && left && right
               && ((left->qualifier == one && right->qualifier == other)
                   || (left->qualifier == other && right->qualifier == one));
    });
}

// The inner-joined item the driving one reaches by an equality goes second, so that the loop
// right under the walk is the one its rows lead to.
void followWithPartner(Select& select)
{
    const std::string driving = select.from.front().referenceName();
    auto partner = std::find_if(select.from.begin() + 1, select.from.end(), [&](FromItem& item) {
        return item.join == JoinKind::Comma
               && joinedByEquality(select, driving, item.referenceName());
    });
    if (partner != select.from.end())
        std::rotate(select.from.begin() + 1, partner, partner + 1);
}

} // namespace

void walkOrderIndex(Select& select, const Catalog& catalog)
{
    if (select.orderBy.empty() || select.distinct || select.from.size() < 2)
        return;
    const ColumnRef* first = asQualifiedColumn(select.orderBy.front().expr.get());
    if (!first)
        return;
    auto walked = std::find_if(select.from.begin(), select.from.end(), [&](const FromItem& item) {
        return item.referenceName() == first->qualifier;
    });
    // Only an inner-joined table may drive: an outer-joined one must follow its partner.
    if (walked == select.from.end() || walked->table.empty() || walked->join != JoinKind::Comma
        || !catalog.leadsIndex(walked->table, first->name)
        || anotherTableIsFiltered(select, first->qualifier, catalog))
        return;
    // Inner joins give the same rows in any order; an outer join's ON still only names items
    // before it, as the moved one now comes first.
    std::rotate(select.from.begin(), walked, walked + 1);
    select.from.front().join = JoinKind::Comma;
    followWithPartner(select);
    select.drivenByFirstItem = true;
}

} // namespace travo::sql
