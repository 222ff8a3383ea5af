// Oracle's (+) outer joins as ANSI joins. Each top-level AND term with a marker on table T goes
// into T's ON and makes T depend on the other tables it names; every other term stays in WHERE.
// Tables never marked come first in FROM order, then each optional table as LEFT JOIN after the
// tables its ON names. Predicate order never decides table order.

#include "server/sql/Rewrites.h"

#include "server/sql/Translator.h"

#include <algorithm>
#include <set>

namespace travo::sql {

namespace {

// What one AND term says about tables, given as indexes from Scope::resolve. A table can be in
// both sets when the term names it with and without a marker. The pointers lead into the term's
// own tree and serve as error positions.
struct TermInfo {
    std::set<std::size_t> marked;
    std::set<std::size_t> others;
    const Expr* firstMarker = nullptr;
    const Expr* markerInOrOrIn = nullptr;
};

// Does not look inside IN or EXISTS blocks, since those are not children; a marker in there
// belongs to the block's own WHERE.
bool hasMarker(const Expr& root)
{
    bool found = false;
    visitTopDown(root, [&](const Expr& e) {
        found = found || (e.kind == ExprKind::Column && as<ColumnRef>(e)->outerMarker);
    });
    return found;
}

// For a.id = b.id(+) with FROM a, b, marked becomes {1} and others {0}. inOrOrIn stays set for
// everything below an OR or IN, however deep, so a marker inside a function call there is still
// found.
void collect(const Expr& e, bool inOrOrIn, const Scope& scope, TermInfo& info)
{
    if (e.kind == ExprKind::Column) {
        const auto* column = as<ColumnRef>(e);
        std::size_t table = scope.resolve(*column);
        if (column->outerMarker) {
            info.marked.insert(table);
            if (!info.firstMarker)
                info.firstMarker = &e;
            if (inOrOrIn && !info.markerInOrOrIn)
                info.markerInOrOrIn = &e;
        } else {
            info.others.insert(table);
        }
        return;
    }
    bool nested = inOrOrIn || e.kind == ExprKind::InList || e.kind == ExprKind::InSubquery
                  || (e.kind == ExprKind::Binary && as<BinaryExpr>(e)->op == BinaryOp::Or);
    const_cast<Expr&>(e).forEachChild(
        [&](ExprPtr& child) { collect(*child, nested, scope, info); });
}

void clearMarkers(ExprPtr& root)
{
    rewriteBottomUp(root, [](ExprPtr& e) {
        if (e->kind == ExprKind::Column)
            as<ColumnRef>(*e)->outerMarker = false;
    });
}

// The vectors are indexed by the table's place in FROM. The terms are referred to by index, and
// each index ends up in exactly one list, either one table's onTerms or whereTerms, so each term
// can later be moved out once.
struct JoinPlan {
    std::vector<bool> optional;
    std::vector<std::set<std::size_t>> dependsOn;
    std::vector<std::vector<std::size_t>> onTerms; // term indexes per table
    std::vector<std::size_t> whereTerms;
    std::size_t errorPosition = 0;
};

JoinPlan planJoins(const std::vector<ExprPtr>& terms, const Scope& scope)
{
    std::size_t tables = scope.entries().size();
    JoinPlan plan{std::vector<bool>(tables, false),
                  std::vector<std::set<std::size_t>>(tables),
                  std::vector<std::vector<std::size_t>>(tables),
                  {},
                  0};
    // Set aside because a later term may be the one that makes the table optional. In b.kind(+) =
    // 'X' AND a.id = b.id(+), the first term can be placed only after the second has been seen.
    std::vector<std::pair<std::size_t, std::size_t>> constantTerms; // (term, table)
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (!hasMarker(*terms[i])) {
            plan.whereTerms.push_back(i);
            continue;
        }
        TermInfo info;
        collect(*terms[i], false, scope, info);
        if (info.markerInOrOrIn)
            throw SqlError(info.markerInOrOrIn->position,
                           "ORA-01719: the outer-join marker (+) is not allowed in an operand "
                           "of OR or IN");
        if (info.marked.size() > 1)
            throw SqlError(info.firstMarker->position,
                           "ORA-01468: a condition may mark (+) the columns of only one table");
        // There is exactly one element: hasMarker found a marker, and more than one marked table
        // has just been refused.
        std::size_t table = *info.marked.begin();
        // A table must not wait for itself in orderOptional. A term such as b.x(+) = b.y thereby
        // names no other table and is treated like one on constants.
        info.others.erase(table);
        if (info.others.empty()) {
            constantTerms.emplace_back(i, table);
            continue;
        }
        // An optional table therefore has at least one dependency, which orderOptional and the new
        // FROM list rely on.
        plan.optional[table] = true;
        plan.dependsOn[table].insert(info.others.begin(), info.others.end());
        plan.onTerms[table].push_back(i);
        if (!plan.errorPosition)
            plan.errorPosition = info.firstMarker->position;
    }
    // A marked condition on constants belongs to the join only when the table is outer-joined.
    for (auto [term, table] : constantTerms) {
        if (plan.optional[table])
            plan.onTerms[table].push_back(term);
        else
            plan.whereTerms.push_back(term);
    }
    return plan;
}

// Optional tables in an order where each follows every optional table its ON names; ties keep
// FROM order.
std::vector<std::size_t> orderOptional(const JoinPlan& plan)
{
    std::size_t tables = plan.optional.size();
    std::vector<std::size_t> order;
    std::vector<bool> placed(tables, false);
    // Tables that are not optional count as placed from the start, so only dependencies between
    // optional tables can hold one back.
    for (std::size_t t = 0; t < tables; ++t)
        placed[t] = !plan.optional[t];
    // Places one table per round and starts again from the first, which is what keeps ties in FROM
    // order. With FROM a, b, c, where b depends on c and c on a, the first round places c and the
    // second b, giving a, c, b.
    while (true) {
        bool progress = false;
        for (std::size_t t = 0; t < tables && !progress; ++t) {
            if (placed[t])
                continue;
            bool ready = true;
            for (std::size_t d : plan.dependsOn[t])
                ready = ready && placed[d];
            if (ready) {
                placed[t] = true;
                order.push_back(t);
                progress = true;
            }
        }
        if (!progress)
            break;
    }
    // A table still unplaced is in a cycle or depends on one, as in a.x(+) = b.x AND b.y(+) = a.y.
    // The error points at the first marker that made a table optional.
    for (std::size_t t = 0; t < tables; ++t) {
        if (!placed[t])
            throw SqlError(plan.errorPosition,
                           "ORA-01416: two tables cannot be outer-joined to each other");
    }
    return order;
}

} // namespace

// The entries of scope must match select.from index by index, as the plan's table numbers are used
// on both. The WHERE is moved out before planning, so after a SqlError the tree has lost it and
// should not be used further.
void rewriteOuterJoins(Select& select, const Scope& scope)
{
    if (!select.where || !hasMarker(*select.where))
        return;
    std::vector<ExprPtr> terms = splitConjuncts(std::move(select.where));
    JoinPlan plan = planJoins(terms, scope);
    std::vector<std::size_t> optionalOrder = orderOptional(plan);
    // Planning reads the markers, so they can be cleared only now. A marked term that goes back to
    // WHERE would otherwise still count as an outer join.
    for (ExprPtr& term : terms)
        clearMarkers(term);

    std::vector<FromItem> from;
    // At least one table is kept here: if all were optional, each would depend on another and the
    // cycle would have thrown. The list therefore never starts with a LEFT JOIN.
    for (std::size_t t = 0; t < select.from.size(); ++t) {
        if (!plan.optional[t])
            from.push_back(std::move(select.from[t]));
    }
    for (std::size_t t : optionalOrder) {
        FromItem item = std::move(select.from[t]);
        item.join = JoinKind::LeftJoin;
        std::vector<ExprPtr> on;
        std::vector<std::size_t> indexes = plan.onTerms[t];
        // Terms on constants were appended last, so sorting brings back the written order: [1, 0]
        // from the example in planJoins becomes [0, 1].
        std::sort(indexes.begin(), indexes.end());
        for (std::size_t i : indexes)
            on.push_back(std::move(terms[i]));
        item.on = joinConjuncts(std::move(on));
        from.push_back(std::move(item));
    }
    select.from = std::move(from);
    std::vector<ExprPtr> where;
    std::sort(plan.whereTerms.begin(), plan.whereTerms.end());
    for (std::size_t i : plan.whereTerms)
        where.push_back(std::move(terms[i]));
    // Null when all the terms went into ON clauses, which leaves the query without a WHERE.
    select.where = joinConjuncts(std::move(where));
}

} // namespace travo::sql
