// Sub-selects in the forms the engines plan as semi-joins and anti-joins.
//
// A join onto a DISTINCT sub-select of one column becomes `k IN (SELECT c ...)`: the engines
// build the whole DISTINCT before they join, where a semi-join stops at the first match (and
// PostgreSQL hashes it). SQLite guesses an IN list's length instead of estimating it, and for
// a partner column with many rows per value scans the partner's table (measured 1.5 times
// slower than the join); there the partner must be a unique key. The DISTINCT of an IN or
// EXISTS block goes, as the set is the same.
// A NOT IN whose sides provably never hold NULL is marked, so that an engine may print it as
// NOT EXISTS: NOT IN must answer NULL when the block yields a NULL, which keeps PostgreSQL
// from planning it as an anti-join.

#include "server/sql/Rewrites.h"

#include "server/sql/Translator.h"

#include <algorithm>

namespace travo::sql {

namespace {

const ColumnRef* asColumn(const Expr* e)
{
    return e && e->kind == ExprKind::Column ? as<ColumnRef>(*e) : nullptr;
}

FromItem* findItem(Select& select, const std::string& referenceName)
{
    for (FromItem& item : select.from) {
        if (item.referenceName() == referenceName)
            return &item;
    }
    return nullptr;
}

// The block's one column, when it is a plain column.
const ColumnRef* onlyColumn(const Select& block)
{
    if (block.items.size() != 1)
        return nullptr;
    return asColumn(block.items.front().expr.get());
}

// The declared type of a column of a FROM item, followed through sub-selects that pass a
// column on unchanged; nullopt when it cannot be told.
std::optional<ColumnDeclaration> declarationOf(Select& block, const std::string& qualifier,
                                               const std::string& name, const Catalog& catalog)
{
    FromItem* item = findItem(block, qualifier);
    if (!item)
        return std::nullopt;
    if (!item->subquery)
        return catalog.columnDeclaration(item->table, name);
    Select& inner = *item->subquery;
    for (const SelectItem& column : inner.items) {
        if (column.label != name)
            continue;
        const ColumnRef* source = asColumn(column.expr.get());
        if (!source)
            return std::nullopt;
        std::string owner = source->qualifier;
        if (owner.empty()) {
            try {
                Scope scope(inner, catalog);
                owner = scope.entries()[scope.resolve(*source)].referenceName;
            } catch (const SqlError&) {
                return std::nullopt;
            }
        }
        return declarationOf(inner, owner, source->name, catalog);
    }
    return std::nullopt;
}

bool isComparison(BinaryOp op)
{
    switch (op) {
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual:
    case BinaryOp::IsSame:
        return true;
    default:
        return false;
    }
}

// Whether the node's children are compared as they are (so that an equal value in place of
// one changes no answer).
bool comparesChildren(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Binary:
        return isComparison(as<BinaryExpr>(e)->op);
    case ExprKind::IsNull:
    case ExprKind::Between:
    case ExprKind::InList:
        return true;
    default:
        return false;
    }
}

// Whether every column of the item `name` under e is an operand of a comparison.
bool readOnlyByComparisons(Expr& e, const std::string& name, bool compared)
{
    if (const ColumnRef* column = asColumn(&e))
        return column->qualifier != name || compared;
    bool only = true;
    const bool childrenCompared = comparesChildren(e);
    e.forEachChild([&](ExprPtr& child) {
        only = only && readOnlyByComparisons(*child, name, childrenCompared);
    });
    return only;
}

// Calls visit on every column of the block's expressions and of the IN and EXISTS blocks in
// them, however deep (the blocks that could read this one's items).
void visitColumnsWithin(Select& block, const std::function<void(const ColumnRef&)>& visit)
{
    block.forEachExpression([&](ExprPtr& root) {
        visitTopDown(*root, [&](const Expr& e) {
            if (const ColumnRef* column = asColumn(&e))
                visit(*column);
        });
    });
    block.forEachConditionBlock([&](Select& inner) { visitColumnsWithin(inner, visit); });
}

// Whether the IN and EXISTS blocks of this one read `name`, or a column of that label
// without saying whose.
bool readByConditionBlocks(Select& select, const std::string& name, const std::string& label)
{
    bool read = false;
    select.forEachConditionBlock([&](Select& inner) {
        visitColumnsWithin(inner, [&](const ColumnRef& column) {
            read = read || column.qualifier == name
                   || (column.qualifier.empty() && column.name == label);
        });
    });
    return read;
}

// The item's one column is read only through comparisons, always qualified, and nowhere but
// in this block's own expressions; `conjuncts` stands for the WHERE.
bool readOnlyAsComparedValue(Select& select, std::vector<ExprPtr>& conjuncts,
                             const std::string& name, const std::string& label)
{
    bool only = !readByConditionBlocks(select, name, label);
    auto check = [&](ExprPtr& root) {
        only = only && readOnlyByComparisons(*root, name, false);
        visitTopDown(*root, [&](const Expr& e) {
            const ColumnRef* column = asColumn(&e);
            only = only && !(column && column->qualifier.empty() && column->name == label);
        });
    };
    select.forEachExpression(check); // the WHERE is held apart in conjuncts
    for (ExprPtr& conjunct : conjuncts)
        check(conjunct);
    return only;
}

struct JoinCondition {
    std::size_t conjunct = 0;
    const ColumnRef* partner = nullptr; // the other item's column
};

// A WHERE equality between the item's column and a column of another inner-joined item.
std::optional<JoinCondition> findJoin(Select& select, const std::vector<ExprPtr>& conjuncts,
                                      const std::string& name, const std::string& label)
{
    for (std::size_t i = 0; i < conjuncts.size(); ++i) {
        const Expr& e = *conjuncts[i];
        if (e.kind != ExprKind::Binary || as<BinaryExpr>(e)->op != BinaryOp::Equal)
            continue;
        const auto* equal = as<BinaryExpr>(e);
        for (auto [mine, other] : {std::pair{equal->left.get(), equal->right.get()},
                                   std::pair{equal->right.get(), equal->left.get()}}) {
            const ColumnRef* own = asColumn(mine);
            const ColumnRef* partner = asColumn(other);
            if (!own || own->qualifier != name || own->name != label || !partner
                || partner->qualifier.empty() || partner->qualifier == name)
                continue;
            const FromItem* item = findItem(select, partner->qualifier);
            if (item && item->join == JoinKind::Comma)
                return JoinCondition{i, partner};
        }
    }
    return std::nullopt;
}

void replaceColumns(ExprPtr& root, const std::string& name, const ColumnRef& by)
{
    rewriteBottomUp(root, [&](ExprPtr& e) {
        const ColumnRef* column = asColumn(e.get());
        if (column && column->qualifier == name) {
            std::size_t position = e->position;
            e = cloneExpr(by);
            e->position = position;
        }
    });
}

// Whether the column is by itself a unique key of the table the item reads.
bool uniqueColumn(Select& select, const ColumnRef& column, const Catalog& catalog)
{
    const FromItem* item = findItem(select, column.qualifier);
    if (!item || item->subquery)
        return false;
    const auto keys = catalog.uniqueKeys(item->table);
    return std::any_of(keys.begin(), keys.end(), [&column](const std::vector<std::string>& key) {
        return key.size() == 1 && key.front() == column.name;
    });
}

// FROM a, (SELECT DISTINCT c ...) d WHERE d.c = a.k: each row of a meets at most one row of
// d, and exactly one when a.k is among the c, which is what a.k IN (SELECT c ...) asks. The
// two sides must compare as the same type, so that equal values are one value (then d.c can
// stand as a.k wherever it is compared) and the DISTINCT keeps one row per value of a.k.
bool joinAsSemiJoin(Select& select, std::size_t index, const Catalog& catalog,
                    InListPlanning planning)
{
    FromItem& item = select.from[index];
    if (!item.subquery || item.join != JoinKind::Comma || !item.subquery->distinct
        || select.from.size() < 2 || !select.where)
        return false;
    const ColumnRef* column = onlyColumn(*item.subquery);
    if (!column)
        return false;
    const std::string name = item.referenceName();
    const std::string label = item.subquery->items.front().label;
    std::vector<ExprPtr> conjuncts = splitConjuncts(std::move(select.where));
    std::optional<JoinCondition> join = findJoin(select, conjuncts, name, label);
    bool same = false;
    if (join && planning == InListPlanning::ByGuess
        && !uniqueColumn(select, *join->partner, catalog))
        join.reset();
    if (join) {
        auto partnerType =
            declarationOf(select, join->partner->qualifier, join->partner->name, catalog);
        auto ownType = declarationOf(select, name, label, catalog);
        same = partnerType && ownType && partnerType->type == ownType->type;
    }
    if (!same) {
        select.where = joinConjuncts(std::move(conjuncts));
        return false;
    }
    ExprPtr partner = cloneExpr(*join->partner);
    ExprPtr condition = std::move(conjuncts[join->conjunct]);
    conjuncts.erase(conjuncts.begin() + static_cast<std::ptrdiff_t>(join->conjunct));
    if (!readOnlyAsComparedValue(select, conjuncts, name, label)) {
        conjuncts.insert(conjuncts.begin() + static_cast<std::ptrdiff_t>(join->conjunct),
                         std::move(condition));
        select.where = joinConjuncts(std::move(conjuncts));
        return false;
    }
    const auto& by = *as<ColumnRef>(*partner);
    select.forEachExpression([&](ExprPtr& root) { replaceColumns(root, name, by); });
    for (ExprPtr& conjunct : conjuncts)
        replaceColumns(conjunct, name, by);
    std::unique_ptr<Select> block = std::move(item.subquery);
    block->distinct = false;
    block->orderBy.clear(); // a set has no order
    select.from.erase(select.from.begin() + static_cast<std::ptrdiff_t>(index));
    const std::size_t position = condition->position;
    conjuncts.insert(
        conjuncts.begin() + static_cast<std::ptrdiff_t>(join->conjunct),
        std::make_unique<InSubqueryExpr>(position, std::move(partner), std::move(block), false));
    select.where = joinConjuncts(std::move(conjuncts));
    return true;
}

// The FROM item a column of the block belongs to, as far as it can be told without the
// catalog: its qualifier, or the only item.
std::string ownerOf(Select& block, const ColumnRef& column)
{
    if (!column.qualifier.empty())
        return column.qualifier;
    return block.from.size() == 1 ? block.from.front().referenceName() : std::string();
}

// A condition that is never true when the column is NULL.
bool rejectsNull(Select& block, const Expr& e, const ColumnRef& column)
{
    const std::string owner = ownerOf(block, column);
    auto same = [&](const Expr* operand) {
        const ColumnRef* c = asColumn(operand);
        return c && c->name == column.name && ownerOf(block, *c) == owner;
    };
    switch (e.kind) {
    case ExprKind::Binary: {
        const auto* binary = as<BinaryExpr>(e);
        return binary->op != BinaryOp::IsSame && isComparison(binary->op)
               && (same(binary->left.get()) || same(binary->right.get()));
    }
    case ExprKind::IsNull:
        return as<IsNullExpr>(e)->negated && same(as<IsNullExpr>(e)->operand.get());
    case ExprKind::Like:
        return same(as<LikeExpr>(e)->operand.get());
    case ExprKind::InList:
        return same(as<InListExpr>(e)->operand.get());
    case ExprKind::Between:
        return same(as<BetweenExpr>(e)->operand.get());
    default:
        return false;
    }
}

// Whether the block's rows never hold NULL in the column: a table the block joins inner that
// declares it NOT NULL, or an AND-ed WHERE condition that refuses it NULL.
bool neverNull(Select& block, const std::vector<Expr*>& conjuncts, const ColumnRef& column,
               const Catalog& catalog)
{
    const std::string owner = ownerOf(block, column);
    if (owner.empty())
        return false;
    for (const Expr* conjunct : conjuncts) {
        if (rejectsNull(block, *conjunct, column))
            return true;
    }
    const FromItem* item = findItem(block, owner);
    if (!item || item->subquery || item->join != JoinKind::Comma)
        return false;
    auto declaration = catalog.columnDeclaration(item->table, column.name);
    return declaration && declaration->notNull;
}

void collectConjuncts(Expr* e, std::vector<Expr*>& conjuncts)
{
    if (e && e->kind == ExprKind::Binary && as<BinaryExpr>(*e)->op == BinaryOp::And) {
        collectConjuncts(as<BinaryExpr>(*e)->left.get(), conjuncts);
        collectConjuncts(as<BinaryExpr>(*e)->right.get(), conjuncts);
    } else if (e) {
        conjuncts.push_back(e);
    }
}

std::vector<Expr*> conjunctsOf(Expr* where)
{
    std::vector<Expr*> conjuncts;
    collectConjuncts(where, conjuncts);
    return conjuncts;
}

// x NOT IN (SELECT c ...) among the AND-ed WHERE conditions: when x is never NULL in the rows
// the other conditions keep and c never NULL in the block's rows, it is true exactly when no
// row of the block has c = x (compared as one type, as the IN compares them). x must be a qualified
// column that the block's own FROM does not hide, as an engine may move it into the block.
void markNullFreeNotIn(Select& select, const Catalog& catalog)
{
    const std::vector<Expr*> conjuncts = conjunctsOf(select.where.get());
    for (Expr* conjunct : conjuncts) {
        if (conjunct->kind != ExprKind::InSubquery || !as<InSubqueryExpr>(*conjunct)->negated)
            continue;
        auto* in = as<InSubqueryExpr>(*conjunct);
        const ColumnRef* operand = asColumn(in->operand.get());
        const ColumnRef* column = onlyColumn(*in->subquery);
        if (!operand || !column || operand->qualifier.empty()
            || findItem(*in->subquery, operand->qualifier))
            continue;
        Select& block = *in->subquery;
        auto operandType = declarationOf(select, operand->qualifier, operand->name, catalog);
        auto columnType = declarationOf(block, ownerOf(block, *column), column->name, catalog);
        in->nullFree = operandType && columnType && operandType->type == columnType->type
                       && neverNull(select, conjuncts, *operand, catalog)
                       && neverNull(block, conjunctsOf(block.where.get()), *column, catalog);
    }
}

void checkOneColumn(Select& select)
{
    select.forEachExpression([](ExprPtr& root) {
        visitTopDown(*root, [](const Expr& e) {
            if (e.kind == ExprKind::InSubquery
                && as<InSubqueryExpr>(e)->subquery->items.size() != 1)
                throw SqlError(as<InSubqueryExpr>(e)->subquery->position,
                               "ORA-00913: the subquery of IN must give exactly one column");
        });
    });
}

} // namespace

void rewriteSubqueries(Select& select, const Catalog& catalog, InListPlanning planning)
{
    checkOneColumn(select);
    for (std::size_t index = 0; index < select.from.size();) {
        if (!joinAsSemiJoin(select, index, catalog, planning))
            ++index;
    }
    select.forEachConditionBlock([](Select& block) { block.distinct = false; });
    markNullFreeNotIn(select, catalog);
}

} // namespace travo::sql
