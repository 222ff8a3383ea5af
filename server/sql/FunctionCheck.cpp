/*
 * Refuses a query block whose function calls are unknown, have the wrong number of arguments or
 * misuse aggregates. checkFunctions runs checkTree over the select list, ORDER BY and WHERE, and
 * checkTree tests each call against the rule table while reporting aggregates and the first column
 * outside them. The tree is left unchanged; the first problem found is thrown as SqlError with its
 * position.
 */
#include "server/sql/Rewrites.h"

#include "server/sql/Translator.h"

#include <array>
#include <climits>

namespace travo::sql {

namespace {

struct FunctionRule {
    const char* name;
    int minArgs;
    int maxArgs;
    bool aggregate;
};

// A function is supported only if it is listed here, in upper case, as names are compared exactly.
// The minimums also matter to the rewrites: rewriteNvl reads args[1] and rewriteDecode args[0]
// without testing the size.
constexpr std::array functionRules = {
    FunctionRule{"NVL", 2, 2, false},
    FunctionRule{"DECODE", 3, 255, false}, // Oracle's limit
    FunctionRule{"COALESCE", 2, INT_MAX, false},
    FunctionRule{"UPPER", 1, 1, false},
    FunctionRule{"LOWER", 1, 1, false},
    FunctionRule{"TO_DATE", 2, 2, false},
    FunctionRule{"ABS", 1, 1, false},
    FunctionRule{"LENGTH", 1, 1, false},
    FunctionRule{"COUNT", 1, 1, true},
    FunctionRule{"MAX", 1, 1, true},
    FunctionRule{"MIN", 1, 1, true},
    FunctionRule{"SUM", 1, 1, true},
    FunctionRule{"AVG", 1, 1, true},
};

const FunctionRule* findRule(const std::string& name)
{
    for (const FunctionRule& rule : functionRules) {
        if (name == rule.name)
            return &rule;
    }
    return nullptr;
}

void checkCall(const FunctionCall& call)
{
    const FunctionRule* rule = findRule(call.name);
    if (!rule)
        throw SqlError(call.position, "the function " + call.name + " is not supported");
    // The star counts as one argument, so COUNT(*) meets the same limits as COUNT(x), while
    // COUNT() is refused.
    int count = call.star ? 1 : int(call.args.size());
    if (count < rule->minArgs || count > rule->maxArgs)
        throw SqlError(call.position, "wrong number of arguments to " + call.name);
    if (call.star && call.name != "COUNT")
        throw SqlError(call.position, "\"*\" is only allowed as the argument of COUNT");
    if (call.distinct && !rule->aggregate)
        throw SqlError(call.position, "DISTINCT is only allowed in aggregate functions");
}

bool isAggregate(const Expr& e)
{
    if (e.kind != ExprKind::Function)
        return false;
    const FunctionRule* rule = findRule(as<FunctionCall>(e)->name);
    return rule && rule->aggregate;
}

// Checks the calls below `e`; returns whether an aggregate occurs. Columns outside aggregates
// are collected, so that a mix of both can be refused as Oracle does.
bool checkTree(const Expr& e, bool insideAggregate, const Expr** bareColumn)
{
    bool found = false;
    if (e.kind == ExprKind::Function) {
        checkCall(*as<FunctionCall>(e));
        if (isAggregate(e)) {
            if (insideAggregate)
                throw SqlError(e.position, "aggregate functions cannot be nested");
            found = true;
            // The flag is passed by value, so it holds for the arguments of this call but not for
            // its siblings: in MAX(a) + b, only b is a bare column.
            insideAggregate = true;
        }
    }
    // Only the first bare column is kept, as one is enough to refuse the query and to give the
    // error a position.
    if (e.kind == ExprKind::Column && !insideAggregate && !*bareColumn)
        *bareColumn = &e;
    // The walk goes on after an aggregate is found, because the remaining calls still need
    // checking.
    const_cast<Expr&>(e).forEachChild([&](ExprPtr& child) {
        if (checkTree(*child, insideAggregate, bareColumn))
            found = true;
    });
    return found;
}

} // namespace

void checkFunctions(Select& select)
{
    // Shared by all select items, so that MAX(a), b is refused even though each item is valid
    // alone. A constant beside an aggregate sets nothing and passes.
    const Expr* bareColumn = nullptr;
    bool aggregated = false;
    for (SelectItem& item : select.items) {
        if (item.expr && checkTree(*item.expr, false, &bareColumn))
            aggregated = true;
    }
    for (OrderItem& item : select.orderBy) {
        // An ORDER BY name may be an alias of an aggregate, so only the calls are checked.
        const Expr* ignored = nullptr;
        checkTree(*item.expr, false, &ignored);
    }
    bool hasStar = false;
    for (SelectItem& item : select.items)
        hasStar = hasStar || item.kind != SelectItemKind::Expression;
    // A star stands for columns but has no column node to point at, so the error then falls back
    // to the position of the block.
    if (aggregated && (bareColumn || hasStar))
        throw SqlError(bareColumn ? bareColumn->position : select.position,
                       "not a single-group group function: columns beside aggregates need "
                       "GROUP BY, which is not supported");
    if (select.where) {
        const Expr* ignored = nullptr;
        // checkTree tells only whether an aggregate occurs; the second walk finds the first one,
        // parents before children, to place the error.
        if (checkTree(*select.where, false, &ignored))
            visitTopDown(*select.where, [](const Expr& e) {
                if (isAggregate(e))
                    throw SqlError(e.position, "aggregate functions are not allowed in WHERE");
            });
    }
}

} // namespace travo::sql
