#include "server/sql/Rewrites.h"

#include "server/sql/Translator.h"

#include <algorithm>
#include <set>

namespace travo::sql {

namespace {

// The statement's rows are one row of aggregates (the subset has no GROUP BY).
bool aggregatesOnly(const Select& select)
{
    static const std::set<std::string> aggregates{"COUNT", "SUM", "AVG", "MIN", "MAX"};
    for (const SelectItem& item : select.items) {
        bool found = false;
        if (item.expr)
            visitTopDown(*item.expr, [&found](const Expr& e) {
                found = found
                        || (e.kind == ExprKind::Function
                            && aggregates.count(as<FunctionCall>(e)->name) > 0);
            });
        if (found)
            return true;
    }
    return false;
}

// Whether e reads a FROM item outside `allowed` (an unqualified column may read any).
bool readsOnly(const Expr& e, const Scope& scope, const std::set<std::size_t>& allowed)
{
    bool inside = true;
    visitTopDown(e, [&](const Expr& node) {
        if (node.kind != ExprKind::Column)
            return;
        const auto* column = as<ColumnRef>(node);
        const auto index = scope.find(column->qualifier);
        inside = inside && !column->qualifier.empty() && index && allowed.count(*index) > 0;
    });
    return inside;
}

// The columns of item `index` that an equality among the AND-ed terms of `condition` ties to
// the items in `earlier` or to a constant.
void collectBound(const Expr* condition, const Scope& scope, std::size_t index,
                  const std::set<std::size_t>& earlier, std::set<std::string>& bound)
{
    if (!condition || condition->kind != ExprKind::Binary)
        return;
    const auto* binary = as<BinaryExpr>(*condition);
    if (binary->op == BinaryOp::And) {
        collectBound(binary->left.get(), scope, index, earlier, bound);
        collectBound(binary->right.get(), scope, index, earlier, bound);
        return;
    }
    if (binary->op != BinaryOp::Equal)
        return;
    const std::string& name = scope.entries()[index].referenceName;
    for (auto [mine, other] : {std::pair{binary->left.get(), binary->right.get()},
                               std::pair{binary->right.get(), binary->left.get()}}) {
        if (mine->kind == ExprKind::Column && as<ColumnRef>(*mine)->qualifier == name
            && readsOnly(*other, scope, earlier))
            bound.insert(as<ColumnRef>(*mine)->name);
    }
}

// An item joined on a whole unique key to the items before it adds at most one row to each
// of their rows, so their keys already tell its rows apart.
bool determinedByEarlier(const Select& select, const Scope& scope, const Catalog& catalog,
                         std::size_t index)
{
    const Scope::Entry& entry = scope.entries()[index];
    if (entry.table.empty())
        return false;
    std::set<std::size_t> earlier;
    for (std::size_t i = 0; i < index; ++i)
        earlier.insert(i);
    std::set<std::string> bound;
    collectBound(select.where.get(), scope, index, earlier, bound);
    collectBound(select.from[index].on.get(), scope, index, earlier, bound);
    for (const std::vector<std::string>& key : catalog.uniqueKeys(entry.table)) {
        if (!key.empty() && std::all_of(key.begin(), key.end(), [&bound](const std::string& c) {
                return bound.count(c) > 0;
            }))
            return true;
    }
    return false;
}

// What tells one row of an item from another: a table's primary key, else all its columns;
// a subquery's result columns.
std::vector<std::string> rowIdentity(const Scope::Entry& entry, const Catalog& catalog)
{
    if (!entry.table.empty()) {
        const auto keys = catalog.uniqueKeys(entry.table);
        if (!keys.empty() && !keys.front().empty())
            return keys.front();
    }
    return entry.columns.value_or(std::vector<std::string>{});
}

bool alreadyOrdered(const Select& select, const std::string& qualifier, const std::string& name)
{
    return std::any_of(select.orderBy.begin(), select.orderBy.end(), [&](const OrderItem& item) {
        if (item.expr->kind != ExprKind::Column)
            return false;
        const auto* column = as<ColumnRef>(*item.expr);
        return column->qualifier == qualifier && column->name == name;
    });
}

// The keys run the way the statement's last key runs: a newest-first list keeps the newest
// of rows that tie (the later key) first.
void appendKey(Select& select, ExprPtr expr)
{
    OrderItem item;
    item.descending = !select.orderBy.empty() && select.orderBy.back().descending;
    item.expr = std::move(expr);
    item.nullsFirst = item.descending; // the engine's own default for that direction
    select.orderBy.push_back(std::move(item));
}

} // namespace

void makeOrderTotal(Select& select, const Scope& scope, const Catalog& catalog)
{
    if (aggregatesOnly(select))
        return;
    if (select.distinct) {
        // DISTINCT rows differ in some result column, and only those may be ordered by.
        for (std::size_t i = 0; i < select.items.size(); ++i)
            appendKey(select,
                      std::make_unique<NumberLiteral>(select.position, std::to_string(i + 1)));
        return;
    }
    for (std::size_t index = 0; index < scope.entries().size(); ++index) {
        if (index > 0 && determinedByEarlier(select, scope, catalog, index))
            continue;
        const Scope::Entry& entry = scope.entries()[index];
        for (const std::string& name : rowIdentity(entry, catalog)) {
            if (alreadyOrdered(select, entry.referenceName, name))
                continue;
            auto column = std::make_unique<ColumnRef>(select.position);
            column->qualifier = entry.referenceName;
            column->name = name;
            appendKey(select, std::move(column));
        }
    }
}

} // namespace travo::sql
