#include "server/sql/Rewrites.h"

namespace travo::sql {

namespace {

bool isNumeric(const Expr& e)
{
    if (e.kind == ExprKind::Number)
        return true;
    if (e.kind == ExprKind::Unary)
        return as<UnaryExpr>(e)->op != UnaryOp::Not;
    if (e.kind == ExprKind::Binary) {
        BinaryOp op = as<BinaryExpr>(e)->op;
        return op == BinaryOp::Add || op == BinaryOp::Subtract || op == BinaryOp::Multiply
               || op == BinaryOp::Divide;
    }
    if (e.kind == ExprKind::Function) {
        const std::string& name = as<FunctionCall>(e)->name;
        return name == "COUNT" || name == "SUM" || name == "AVG" || name == "LENGTH"
               || name == "ABS";
    }
    return false;
}

// The number a numeric text stands for, as Oracle's implicit TO_NUMBER reads it ('01' is 1).
std::optional<std::string> numberText(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == '0' && i + 1 < text.size() && text[i + 1] != '.')
        ++i;
    std::string digits = text.substr(i);
    bool dot = false;
    bool digit = false;
    for (char c : digits) {
        if (c == '.' && !dot)
            dot = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    return digits[0] == '.' ? "0" + digits : digits;
}

} // namespace

// NVL(a, b) is COALESCE(a, b); NVL gives the type of its first argument, so a numeric first
// argument turns a numeric text default into a number, as Oracle converts it.
void rewriteNvl(ExprPtr& e)
{
    if (e->kind != ExprKind::Function || as<FunctionCall>(*e)->name != "NVL")
        return;
    auto* call = as<FunctionCall>(*e);
    call->name = "COALESCE";
    ExprPtr& fallback = call->args[1];
    if (isNumeric(*call->args[0]) && fallback->kind == ExprKind::String) {
        if (auto number = numberText(as<StringLiteral>(*fallback)->value)) {
            auto literal = std::make_unique<NumberLiteral>(fallback->position, *number);
            literal->end = fallback->end;
            fallback = std::move(literal);
        }
    }
}

} // namespace travo::sql
