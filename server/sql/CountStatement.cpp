#include "server/sql/CountStatement.h"

#include "server/sql/Translator.h"

#include <algorithm>
#include <set>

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

// Whether an expression reads the FROM item (or a column whose owner is not written).
bool reads(Expr* e, const std::string& qualifier)
{
    bool found = false;
    if (e)
        visitAll(*e, [&](Expr& node) {
            if (node.kind == ExprKind::Column) {
                const auto& column = static_cast<ColumnRef&>(node);
                found = found || column.qualifier.empty() || column.qualifier == qualifier;
            }
        });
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

} // namespace

void reduceToCount(Select& select, const Catalog& catalog)
{
    select.orderBy.clear();
    select.drivenByFirstItem = false; // without an order the engine picks the cheapest start
    if (!select.distinct && !hasAggregateOrWindow(select)) {
        SelectItem one;
        one.expr = std::make_unique<NumberLiteral>(select.position, "1");
        one.label = "1";
        select.items.clear();
        select.items.push_back(std::move(one));
    }
    // The select list no longer reads the joined tables, so each may now go; later ones first,
    // as an earlier one's columns may appear in a later ON.
    for (std::size_t index = select.from.size(); index-- > 1;) {
        if (!select.distinct && droppableOuterJoin(select, index, catalog))
            select.from.erase(select.from.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

} // namespace travo::sql
