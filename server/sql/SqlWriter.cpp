/*
 * Prints a query tree as SQL text by recursive descent, with every step appending to the one
 * buffer out_. write starts the buffer and hands it over, while nested blocks go through
 * writeSelect, as calling write again would wipe the text so far. writeExpr dispatches on the node
 * kind and adds parentheses where the node binds weaker than its caller asks. Engine generators
 * override single steps, as PostgresGenerator does for names, casts and LIKE.
 */
#include "server/sql/SqlWriter.h"

namespace travo::sql {

std::string SqlWriter::write(const Select& select)
{
    // A string that was moved from has an unspecified value, so a reused writer must clear it
    // first.
    out_.clear();
    out_.reserve(1024);
    writeSelect(select);
    // out_ is a member, so without the move this would copy the text.
    return std::move(out_);
}

void SqlWriter::writeSelect(const Select& select)
{
    out_ += select.distinct ? "SELECT DISTINCT " : "SELECT ";
    for (std::size_t i = 0; i < select.items.size(); ++i) {
        if (i > 0)
            out_ += ", ";
        writeSelectItem(select.items[i]);
    }
    // A block without FROM items prints no FROM at all, as in SELECT 1.
    if (!select.from.empty()) {
        out_ += " FROM ";
        writeFrom(select);
    }
    if (select.where) {
        out_ += " WHERE ";
        writeExpr(*select.where);
    }
    if (!select.orderBy.empty()) {
        out_ += " ORDER BY ";
        for (std::size_t i = 0; i < select.orderBy.size(); ++i) {
            if (i > 0)
                out_ += ", ";
            writeOrderItem(select.orderBy[i]);
        }
    }
}

void SqlWriter::writeFromItem(const FromItem& item)
{
    if (item.subquery) {
        out_ += '(';
        writeSelect(*item.subquery);
        out_ += ')';
    } else {
        writeName(item.table);
    }
    if (!item.alias.empty()) {
        out_ += ' ';
        writeName(item.alias);
    }
}

// Quotes inside the value are doubled: it's is written as 'it''s'.
void SqlWriter::writeString(const std::string& value)
{
    out_ += '\'';
    for (char c : value) {
        out_ += c;
        if (c == '\'')
            out_ += '\'';
    }
    out_ += '\'';
}

const char* SqlWriter::binaryOperator(BinaryOp op) const
{
    switch (op) {
    case BinaryOp::Or:
        return " OR ";
    case BinaryOp::And:
        return " AND ";
    case BinaryOp::Equal:
        return " = ";
    case BinaryOp::NotEqual:
        return " <> ";
    case BinaryOp::Less:
        return " < ";
    case BinaryOp::LessEqual:
        return " <= ";
    case BinaryOp::Greater:
        return " > ";
    case BinaryOp::GreaterEqual:
        return " >= ";
    case BinaryOp::Add:
        return " + ";
    case BinaryOp::Subtract:
        return " - ";
    case BinaryOp::Multiply:
        return " * ";
    case BinaryOp::Divide:
        return " / ";
    case BinaryOp::Concat:
        return " || ";
    // PostgresGenerator replaces this one, because PostgreSQL's IS does not compare two arbitrary
    // values.
    case BinaryOp::IsSame:
        return " IS ";
    }
    return " ? ";
}

int SqlWriter::precedence(const Expr& e) const
{
    switch (e.kind) {
    case ExprKind::Binary:
        return binaryPrecedence(as<BinaryExpr>(e)->op);
    case ExprKind::Unary:
        // 3 lies just above AND, which PostgresGenerator rates 2, so NOT a AND b needs no
        // parentheses around the NOT.
        return as<UnaryExpr>(e)->op == UnaryOp::Not ? 3 : unaryLevel;
    case ExprKind::IsNull:
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::InSubquery:
    case ExprKind::Like:
        return comparisonLevel;
    case ExprKind::Exists:
        // The negated form is printed with a leading NOT, so it must rank like one.
        return as<ExistsExpr>(e)->negated ? 3 : atomLevel;
    default:
        return atomLevel;
    }
}

void SqlWriter::writeExpr(const Expr& e, int minPrecedence)
{
    // With PostgresGenerator's levels, a * (b + c) asks at least 9 of its right side; the sum has
    // 7 and gets its parentheses.
    bool parenthesize = precedence(e) < minPrecedence;
    if (parenthesize)
        out_ += '(';
    switch (e.kind) {
    case ExprKind::Column:
        writeColumn(*as<ColumnRef>(e));
        break;
    case ExprKind::String:
        writeString(as<StringLiteral>(e)->value);
        break;
    case ExprKind::Number:
        out_ += as<NumberLiteral>(e)->text;
        break;
    case ExprKind::Null:
        out_ += "NULL";
        break;
    case ExprKind::Unary:
        writeUnary(*as<UnaryExpr>(e));
        break;
    case ExprKind::Binary:
        writeBinary(*as<BinaryExpr>(e));
        break;
    case ExprKind::IsNull: {
        const auto* n = as<IsNullExpr>(e);
        // One level above comparison, so that an operand that is itself a comparison is
        // parenthesized.
        writeExpr(*n->operand, comparisonLevel + 1);
        out_ += n->negated ? " IS NOT NULL" : " IS NULL";
        break;
    }
    case ExprKind::Between:
        writeBetween(*as<BetweenExpr>(e));
        break;
    case ExprKind::InList:
        writeInList(*as<InListExpr>(e));
        break;
    case ExprKind::Like:
        writeLike(*as<LikeExpr>(e));
        break;
    case ExprKind::Function:
        writeFunction(*as<FunctionCall>(e));
        break;
    case ExprKind::Case:
        writeCase(*as<CaseExpr>(e));
        break;
    case ExprKind::Cast:
        writeCast(*as<CastExpr>(e));
        break;
    case ExprKind::RowNum:
    case ExprKind::RowNumber:
        writeRowNumber(e);
        break;
    case ExprKind::InSubquery:
        writeInSubquery(*as<InSubqueryExpr>(e));
        break;
    case ExprKind::Exists:
        out_ += as<ExistsExpr>(e)->negated ? "NOT EXISTS (" : "EXISTS (";
        writeSelect(*as<ExistsExpr>(e)->subquery);
        out_ += ')';
        break;
    }
    if (parenthesize)
        out_ += ')';
}

void SqlWriter::writeInSubquery(const InSubqueryExpr& in)
{
    writeExpr(*in.operand, comparisonLevel + 1);
    out_ += in.negated ? " NOT IN (" : " IN (";
    writeSelect(*in.subquery);
    out_ += ')';
}

void SqlWriter::writeUnary(const UnaryExpr& e)
{
    if (e.op == UnaryOp::Not) {
        out_ += "NOT ";
        // Asking for 3 puts AND and OR operands in parentheses, so that NOT covers the whole
        // condition.
        writeExpr(*e.operand, 3);
        return;
    }
    // A signed operand is asked for more than atomLevel, which forces parentheses: minus over
    // minus 1 prints as -(-1).
    out_ += e.op == UnaryOp::Minus ? "-" : "+";
    // "- -1" must not become the comment "--1".
    writeExpr(*e.operand, e.operand->kind == ExprKind::Unary ? atomLevel + 1 : unaryLevel);
}

void SqlWriter::writeBinary(const BinaryExpr& e)
{
    int level = binaryPrecedence(e.op);
    // Arithmetic groups to the left: (a - b) - c prints without parentheses, while a - (b - c)
    // keeps them because the right side must bind tighter. Comparisons do not chain, so there the
    // left side must bind tighter as well.
    bool comparison = level <= comparisonLevel + 1 && e.op != BinaryOp::And && e.op != BinaryOp::Or;
    writeExpr(*e.left, comparison ? level + 1 : level);
    out_ += binaryOperator(e.op);
    writeExpr(*e.right, level + 1);
}

void SqlWriter::writeFunction(const FunctionCall& e)
{
    out_ += e.name;
    out_ += '(';
    if (e.distinct)
        out_ += "DISTINCT ";
    // A star call should carry no arguments, as they would be printed right after the asterisk.
    if (e.star)
        out_ += '*';
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        if (i > 0)
            out_ += ", ";
        writeExpr(*e.args[i]);
    }
    out_ += ')';
}

void SqlWriter::writeCase(const CaseExpr& e)
{
    // The keywords delimit every part, so none of them is given a minimum level.
    out_ += "CASE";
    if (e.operand) {
        out_ += ' ';
        writeExpr(*e.operand);
    }
    for (const auto& [when, then] : e.whens) {
        out_ += " WHEN ";
        writeExpr(*when);
        out_ += " THEN ";
        writeExpr(*then);
    }
    if (e.elseResult) {
        out_ += " ELSE ";
        writeExpr(*e.elseResult);
    }
    out_ += " END";
}

void SqlWriter::writeInList(const InListExpr& e)
{
    writeExpr(*e.operand, comparisonLevel + 1);
    out_ += e.negated ? " NOT IN (" : " IN (";
    // The list must hold at least one item for PostgreSQL, which rejects IN ().
    for (std::size_t i = 0; i < e.items.size(); ++i) {
        if (i > 0)
            out_ += ", ";
        writeExpr(*e.items[i]);
    }
    out_ += ')';
}

void SqlWriter::writeLike(const LikeExpr& like)
{
    writeExpr(*like.operand, comparisonLevel + 1);
    out_ += like.negated ? " NOT LIKE " : " LIKE ";
    writeExpr(*like.pattern, comparisonLevel + 1);
    // Without an escape the engine's own default applies; PostgresGenerator overrides the method
    // to rule that default out.
    if (like.escape) {
        out_ += " ESCAPE ";
        writeExpr(*like.escape, comparisonLevel + 1);
    }
}

void SqlWriter::writeBetween(const BetweenExpr& e)
{
    writeExpr(*e.operand, comparisonLevel + 1);
    out_ += e.negated ? " NOT BETWEEN " : " BETWEEN ";
    // The bounds must bind tighter than a comparison, so an AND inside one is parenthesized and
    // cannot be taken for the AND between the bounds.
    writeExpr(*e.low, comparisonLevel + 1);
    out_ += " AND ";
    writeExpr(*e.high, comparisonLevel + 1);
}

} // namespace travo::sql
