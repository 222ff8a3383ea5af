#include "server/sql/CountStatement.h"

#include "server/sql/Translator.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace travo::sql {

namespace {

// Calls visit on e and every node below it.
void visitAll(Expr& e, const std::function<void(Expr&)>& visit)
{
    visit(e);
    e.forEachChild([&](ExprPtr& child) { visitAll(*child, visit); });
}

bool hasAggregateOrWindow(Select& select)
{
    static const std::set<std::string> aggregates{"COUNT", "SUM", "AVG", "MIN", "MAX"};
    bool found = false;
    for (SelectItem& item : select.items) {
        if (!item.expr)
            continue;
        visitAll(*item.expr, [&](Expr& e) {
            if (e.kind == ExprKind::Function) {
                std::string name = static_cast<FunctionCall&>(e).name;
                std::transform(name.begin(), name.end(), name.begin(), ::toupper);
                found = found || aggregates.count(name) > 0;
            }
        });
    }
    return found;
}

bool blockReads(Select& block, const std::string& qualifier);

// Whether an expression reads the FROM item (or a column whose owner is not written), also
// from inside the sub-selects of its IN and EXISTS conditions.
bool reads(Expr* e, const std::string& qualifier)
{
    bool found = false;
    if (e)
        visitAll(*e, [&](Expr& node) {
            if (node.kind == ExprKind::Column) {
                const auto& column = static_cast<ColumnRef&>(node);
                found = found || column.qualifier.empty() || column.qualifier == qualifier;
            } else if (node.kind == ExprKind::InSubquery) {
                found = found || blockReads(*as<InSubqueryExpr>(node)->subquery, qualifier);
            } else if (node.kind == ExprKind::Exists) {
                found = found || blockReads(*as<ExistsExpr>(node)->subquery, qualifier);
            }
        });
    return found;
}

bool blockReads(Select& block, const std::string& qualifier)
{
    bool found = false;
    block.forEachExpression([&](ExprPtr& root) { found = found || reads(root.get(), qualifier); });
    return found;
}

// The columns of the joined table that an equality among the ON's AND-ed conditions ties to
// something not of that table. Other conditions can only refuse partner rows, never add one.
void collectBoundColumns(Expr& on, const std::string& qualifier, std::set<std::string>& bound)
{
    if (on.kind != ExprKind::Binary)
        return;
    auto& binary = static_cast<BinaryExpr&>(on);
    if (binary.op == BinaryOp::And) {
        collectBoundColumns(*binary.left, qualifier, bound);
        collectBoundColumns(*binary.right, qualifier, bound);
        return;
    }
    if (binary.op != BinaryOp::Equal)
        return;
    for (auto [mine, other] : {std::pair{binary.left.get(), binary.right.get()},
                               std::pair{binary.right.get(), binary.left.get()}}) {
        if (mine->kind == ExprKind::Column && static_cast<ColumnRef*>(mine)->qualifier == qualifier
            && !reads(other, qualifier))
            bound.insert(static_cast<ColumnRef*>(mine)->name);
    }
}

bool droppableOuterJoin(Select& select, std::size_t index, const Catalog& catalog)
{
    FromItem& item = select.from[index];
    if (item.join != JoinKind::LeftJoin || item.table.empty() || !item.on)
        return false;
    const std::string name = item.referenceName();
    std::set<std::string> bound;
    collectBoundColumns(*item.on, name, bound);
    if (reads(select.where.get(), name))
        return false;
    for (std::size_t other = 0; other < select.from.size(); ++other) {
        if (other != index && reads(select.from[other].on.get(), name))
            return false;
    }
    for (const std::vector<std::string>& key : catalog.uniqueKeys(item.table)) {
        if (!key.empty() && std::all_of(key.begin(), key.end(), [&](const std::string& column) {
                return bound.count(column) > 0;
            }))
            return true;
    }
    return false;
}

// Whether the expression holds only nodes whose children forEachChild shows, so that a column
// no visit finds is read nowhere in it.
bool fullyVisible(Expr& e)
{
    bool visible = true;
    visitAll(e, [&](Expr& node) {
        switch (node.kind) {
        case ExprKind::Column:
        case ExprKind::String:
        case ExprKind::Number:
        case ExprKind::Null:
        case ExprKind::Unary:
        case ExprKind::Binary:
        case ExprKind::IsNull:
        case ExprKind::Between:
        case ExprKind::InList:
        case ExprKind::Like:
        case ExprKind::Function:
        case ExprKind::Case:
        case ExprKind::Cast:
        case ExprKind::RowNum:
        case ExprKind::RowNumber:
            break;
        default:
            visible = false;
        }
    });
    return visible;
}

// The slots of the WHERE's AND-ed conditions.
void collectConjuncts(ExprPtr& condition, std::vector<ExprPtr*>& conjuncts)
{
    auto* binary =
        condition->kind == ExprKind::Binary ? static_cast<BinaryExpr*>(condition.get()) : nullptr;
    if (binary && binary->op == BinaryOp::And) {
        collectConjuncts(binary->left, conjuncts);
        collectConjuncts(binary->right, conjuncts);
        return;
    }
    conjuncts.push_back(&condition);
}

ColumnRef* qualifiedColumn(Expr& e)
{
    auto* column = e.kind == ExprKind::Column ? static_cast<ColumnRef*>(&e) : nullptr;
    return column && !column->qualifier.empty() ? column : nullptr;
}

// An equality of a column of the joined table (its key side) with a column of another item.
struct Binding {
    ExprPtr* slot;
    ColumnRef* key;
    ColumnRef* referencing;
};

std::optional<Binding> bindingOf(ExprPtr* slot, const std::string& qualifier)
{
    if ((*slot)->kind != ExprKind::Binary)
        return std::nullopt;
    auto& equality = static_cast<BinaryExpr&>(**slot);
    ColumnRef* left = qualifiedColumn(*equality.left);
    ColumnRef* right = qualifiedColumn(*equality.right);
    if (equality.op != BinaryOp::Equal || !left || !right)
        return std::nullopt;
    if (left->qualifier == qualifier && right->qualifier != qualifier)
        return Binding{slot, left, right};
    if (right->qualifier == qualifier && left->qualifier != qualifier)
        return Binding{slot, right, left};
    return std::nullopt;
}

const FromItem* itemNamed(const Select& select, const std::string& qualifier)
{
    for (const FromItem& item : select.from) {
        if (item.referenceName() == qualifier)
            return &item;
    }
    return nullptr;
}

// Whether each referencing column is declared as its key column is: the join's equality then
// matches as the reference does (one type affinity, one collation).
bool sameDeclarations(const ForeignKey& reference, const std::string& referencingTable,
                      const Catalog& catalog)
{
    for (std::size_t i = 0; i < reference.columns.size(); ++i) {
        const auto mine = catalog.columnDeclaration(referencingTable, reference.columns[i]);
        const auto key =
            catalog.columnDeclaration(reference.parentTable, reference.parentColumns[i]);
        if (!mine || !key || mine->type != key->type)
            return false;
    }
    return true;
}

// Whether the (referencing column, key column) pairs are exactly one reference of the
// referencing table onto a unique key of the joined one.
bool isReference(const std::set<std::pair<std::string, std::string>>& pairs,
                 const std::string& referencingTable, const std::string& keyTable,
                 const Catalog& catalog)
{
    for (const ForeignKey& reference : catalog.foreignKeys(referencingTable)) {
        std::set<std::pair<std::string, std::string>> declared;
        for (std::size_t i = 0; i < reference.columns.size(); ++i)
            declared.emplace(reference.columns[i], reference.parentColumns[i]);
        if (reference.parentTable != keyTable || declared != pairs
            || !sameDeclarations(reference, referencingTable, catalog))
            continue;
        const std::set<std::string> parents(reference.parentColumns.begin(),
                                            reference.parentColumns.end());
        for (const std::vector<std::string>& key : catalog.uniqueKeys(keyTable)) {
            if (!key.empty() && std::all_of(key.begin(), key.end(), [&](const std::string& c) {
                    return parents.count(c) > 0;
                }))
                return true;
        }
    }
    return false;
}

// An inner join whose only conditions tie a declared reference of another inner item to a
// unique key of the joined table: every row with the reference filled has exactly one
// partner, so the join keeps the rows whose reference is filled and no others. The bindings
// it would need are returned; none when the join may change the count.
std::vector<Binding> referencedJoinBindings(Select& select, std::size_t index,
                                            const Catalog& catalog)
{
    FromItem& item = select.from[index];
    const bool nextStaysFirst =
        index > 0 || select.from.size() < 2 || select.from[1].join == JoinKind::Comma;
    if (item.join != JoinKind::Comma || item.table.empty() || !select.where || !nextStaysFirst
        || !fullyVisible(*select.where))
        return {};
    const std::string name = item.referenceName();
    for (std::size_t other = 0; other < select.from.size(); ++other) {
        if (other != index && reads(select.from[other].on.get(), name))
            return {};
    }
    std::vector<ExprPtr*> conjuncts;
    collectConjuncts(select.where, conjuncts);
    std::vector<Binding> bindings;
    std::set<std::pair<std::string, std::string>> pairs;
    for (ExprPtr* slot : conjuncts) {
        if (!reads(slot->get(), name))
            continue;
        std::optional<Binding> binding = bindingOf(slot, name);
        if (!binding
            || (!bindings.empty()
                && binding->referencing->qualifier != bindings[0].referencing->qualifier))
            return {};
        bindings.push_back(*binding);
        pairs.emplace(binding->referencing->name, binding->key->name);
    }
    if (bindings.empty())
        return {};
    const FromItem* referencing = itemNamed(select, bindings[0].referencing->qualifier);
    if (!referencing || referencing->table.empty() || referencing->join != JoinKind::Comma
        || !isReference(pairs, referencing->table, item.table, catalog))
        return {};
    return bindings;
}

// Leaves the join out, keeping its rows: those whose referencing columns are all filled.
void dropReferencedJoin(Select& select, std::size_t index, std::vector<Binding>& bindings)
{
    for (Binding& binding : bindings) {
        auto filled = std::make_unique<ColumnRef>(binding.referencing->position);
        filled->qualifier = binding.referencing->qualifier;
        filled->name = binding.referencing->name;
        const std::size_t position = (*binding.slot)->position;
        *binding.slot = std::make_unique<IsNullExpr>(position, std::move(filled), true);
    }
    select.from.erase(select.from.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace

void reduceToCount(Select& select, const Catalog& catalog)
{
    select.orderBy.clear();
    select.drivenByFirstItem = false; // without an order the engine picks the cheapest start
    const bool listDecidesRows = select.distinct || hasAggregateOrWindow(select);
    if (!listDecidesRows) {
        SelectItem one;
        one.expr = std::make_unique<NumberLiteral>(select.position, "1");
        one.label.push_back('1'); // (assigning the literal trips a false -Wrestrict)
        select.items.clear();
        select.items.push_back(std::move(one));
    }
    // The select list no longer reads the joined tables, so each may now go; later ones first,
    // as an earlier one's columns may appear in a later ON.
    for (std::size_t index = select.from.size(); index-- > 1;) {
        if (!select.distinct && droppableOuterJoin(select, index, catalog))
            select.from.erase(select.from.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (listDecidesRows)
        return;
    for (std::size_t index = select.from.size(); index-- > 0 && select.from.size() > 1;) {
        std::vector<Binding> bindings = referencedJoinBindings(select, index, catalog);
        if (!bindings.empty())
            dropReferencedJoin(select, index, bindings);
    }
}

} // namespace travo::sql
