/*
 * Rewrites a query tree in place so that PostgreSQL accepts its mixes of text and numbers, either
 * by wrapping an operand in a cast or by turning a number literal into a string literal.
 * makeConversionsExplicit covers the nested blocks first, then hands the block's own expressions
 * bottom-up to convertNode, which picks the conversion by node kind. The decisions rest on
 * isNumeric and isTextual, which look only at a node's shape. A column is neither, so it gets the
 * cast, or the literals beside it lose their type.
 */
#include "server/sql/PostgresGenerator.h"

#include "server/sql/Select.h"

namespace travo::sql {

namespace {

// -5 is a minus over a number and counts as a literal; +5 and -(-5) do not.
bool isNumberLiteral(const Expr& e)
{
    return e.kind == ExprKind::Number
           || (e.kind == ExprKind::Unary && as<UnaryExpr>(e)->op == UnaryOp::Minus
               && as<UnaryExpr>(e)->operand->kind == ExprKind::Number);
}

bool isArithmetic(BinaryOp op)
{
    return op == BinaryOp::Add || op == BinaryOp::Subtract || op == BinaryOp::Multiply
           || op == BinaryOp::Divide;
}

bool isComparison(BinaryOp op)
{
    return op == BinaryOp::Equal || op == BinaryOp::NotEqual || op == BinaryOp::Less
           || op == BinaryOp::LessEqual || op == BinaryOp::Greater || op == BinaryOp::GreaterEqual
           || op == BinaryOp::IsSame;
}

// Whatever its inputs, the expression is a number in PostgreSQL.
bool isNumeric(const Expr& e)
{
    if (isNumberLiteral(e))
        return true;
    switch (e.kind) {
    case ExprKind::Unary:
        return as<UnaryExpr>(e)->op != UnaryOp::Not;
    case ExprKind::Binary:
        return isArithmetic(as<BinaryExpr>(e)->op);
    case ExprKind::Cast:
        return as<CastExpr>(e)->target != CastType::Text
               && as<CastExpr>(e)->target != CastType::FixedText;
    case ExprKind::RowNumber:
        return true;
    case ExprKind::Function: {
        const std::string& name = as<FunctionCall>(e)->name;
        // AVG is absent because convertFunction wraps it in a cast to Real, and the parent,
        // visited later, sees that cast.
        return name == "COUNT" || name == "SUM" || name == "LENGTH" || name == "ABS";
    }
    // Columns, CASE and COALESCE end here: their type depends on what they hold, so callers must
    // allow for a text.
    default:
        return false;
    }
}

// Whatever its inputs, the expression is a text in PostgreSQL.
bool isTextual(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::String:
        return true;
    case ExprKind::Cast:
        return !isNumeric(e);
    case ExprKind::Binary:
        return as<BinaryExpr>(e)->op == BinaryOp::Concat;
    case ExprKind::Function: {
        const std::string& name = as<FunctionCall>(e)->name;
        return name == "UPPER" || name == "LOWER" || name == "NULLIF";
    }
    default:
        return false;
    }
}

// Wraps the node in its own slot. position and end are copied before the move, which leaves e
// null. PostgresGenerator::writeCast chooses the printed type by target, not by typeName.
void castTo(ExprPtr& e, CastType target, const char* typeName)
{
    auto cast = std::make_unique<CastExpr>(e->position);
    cast->end = e->end;
    cast->typeName = typeName;
    cast->target = target;
    cast->operand = std::move(e);
    e = std::move(cast);
}

void castToNumberUnlessNumeric(ExprPtr& e)
{
    // A bare NULL needs no cast, since PostgreSQL gives it the type its context asks for.
    if (!isNumeric(*e) && e->kind != ExprKind::Null)
        castTo(e, CastType::Numeric, "NUMERIC");
}

void castToTextUnlessTextual(ExprPtr& e)
{
    if (!isTextual(*e) && e->kind != ExprKind::Null)
        castTo(e, CastType::Text, "VARCHAR2");
}

// A number literal as an untyped literal, which PostgreSQL reads as the other side's type: a
// text column then compares as text, as SQLite's affinity has it.
void untypeNumber(ExprPtr& e)
{
    if (!isNumberLiteral(*e))
        return;
    // The text is copied out because assigning to e below frees the node that holds it.
    std::string text = e->kind == ExprKind::Number
                           ? as<NumberLiteral>(*e)->text
                           : "-" + as<NumberLiteral>(*as<UnaryExpr>(*e)->operand)->text;
    std::size_t position = e->position;
    std::size_t end = e->end;
    e = std::make_unique<StringLiteral>(position, text);
    e->end = end;
}

// With a column, code = 5 becomes code = '5'; in a + b = 5 the sum is a number, so 5 stays as it
// is.
void untypeAgainst(ExprPtr& literal, const Expr& other)
{
    if (!isNumeric(other))
        untypeNumber(literal);
}

// Results of one CASE or COALESCE: number literals beside anything that may be a text are
// left untyped, so that PostgreSQL settles on the other results' type.
void untypeMixedResults(const std::vector<ExprPtr*>& results)
{
    // Results name and 0 give name and '0', as the column may be a text; results 1 and NULL stay
    // untouched.
    bool mayBeText = false;
    for (ExprPtr* result : results)
        mayBeText = mayBeText || (!isNumeric(**result) && (*result)->kind != ExprKind::Null);
    if (!mayBeText)
        return;
    for (ExprPtr* result : results)
        untypeNumber(*result);
}

void convertBinary(BinaryExpr& binary)
{
    if (binary.op == BinaryOp::Concat) {
        // The concat rewrite wrapped the operands as COALESCE(x, ''): x must be a text first.
        for (ExprPtr* side : {&binary.left, &binary.right}) {
            // COALESCE(amount, '') gets a cast around amount. In COALESCE(5, '') the 5 already
            // became '5' when the COALESCE itself was visited, so it counts as textual and gets
            // none.
            Expr& operand = **side;
            if (operand.kind == ExprKind::Function && as<FunctionCall>(operand)->name == "COALESCE")
                castToTextUnlessTextual(as<FunctionCall>(operand)->args[0]);
        }
    } else if (isArithmetic(binary.op)) {
        castToNumberUnlessNumeric(binary.left);
        castToNumberUnlessNumeric(binary.right);
    } else if (isComparison(binary.op)) {
        // At most one of these calls changes anything: a literal is untyped only against a side
        // that is not numeric, and such a side is no number literal itself.
        untypeAgainst(binary.left, *binary.right);
        untypeAgainst(binary.right, *binary.left);
    }
}

void convertFunction(ExprPtr& e)
{
    auto* call = as<FunctionCall>(*e);
    const std::string& name = call->name;
    if (name == "UPPER" || name == "LOWER" || name == "LENGTH") {
        // Reading args[0] relies on checkFunctions having verified the argument count earlier.
        castToTextUnlessTextual(call->args[0]);
    } else if (name == "ABS" || name == "SUM" || name == "AVG") {
        castToNumberUnlessNumeric(call->args[0]);
        // SQLite's average is a REAL whatever it averages.
        if (name == "AVG")
            castTo(e, CastType::Real, "FLOAT");
    } else if (name == "COALESCE") {
        std::vector<ExprPtr*> results;
        // Addresses of the slots, not of the nodes, so that untypeNumber can replace a node inside
        // the tree.
        for (ExprPtr& arg : call->args)
            results.push_back(&arg);
        untypeMixedResults(results);
    }
}

void convertCase(CaseExpr& c)
{
    std::vector<ExprPtr*> results;
    for (auto& [when, then] : c.whens) {
        // A simple CASE compares each WHEN value with its operand, so those literals follow the
        // operand's type. In a searched CASE the WHEN parts are conditions and stay as they are.
        results.push_back(&then);
        if (c.operand)
            untypeAgainst(when, *c.operand);
    }
    if (c.elseResult)
        results.push_back(&c.elseResult);
    untypeMixedResults(results);
}

void convertNode(ExprPtr& e)
{
    switch (e->kind) {
    case ExprKind::Binary:
        convertBinary(*as<BinaryExpr>(*e));
        break;
    case ExprKind::Function:
        convertFunction(e);
        break;
    case ExprKind::Case:
        convertCase(*as<CaseExpr>(*e));
        break;
    case ExprKind::Unary:
        if (as<UnaryExpr>(*e)->op != UnaryOp::Not)
            castToNumberUnlessNumeric(as<UnaryExpr>(*e)->operand);
        break;
    case ExprKind::Between: {
        auto* between = as<BetweenExpr>(*e);
        untypeAgainst(between->low, *between->operand);
        untypeAgainst(between->high, *between->operand);
        break;
    }
    case ExprKind::InList: {
        auto* in = as<InListExpr>(*e);
        for (ExprPtr& item : in->items)
            untypeAgainst(item, *in->operand);
        break;
    }
    default:
        break;
    }
}

} // namespace

void makeConversionsExplicit(Select& select)
{
    // forEachExpression stops at the block's own expressions, so the subqueries in FROM and those
    // in conditions each need their own recursion.
    for (FromItem& item : select.from) {
        if (item.subquery)
            makeConversionsExplicit(*item.subquery);
    }
    select.forEachConditionBlock([](Select& block) { makeConversionsExplicit(block); });
    select.forEachExpression([](ExprPtr& root) { rewriteBottomUp(root, convertNode); });
}

} // namespace travo::sql
