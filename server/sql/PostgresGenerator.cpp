#include "server/sql/PostgresGenerator.h"

#include "server/sql/Translator.h"

#include <stdexcept>

namespace travo::sql {

namespace {

bool isText(const Expr& e)
{
    return e.kind == ExprKind::String
           || (e.kind == ExprKind::Cast && as<CastExpr>(e)->target == CastType::Text);
}

} // namespace

void PostgresGenerator::writeSelectItem(const SelectItem& item)
{
    writeExpr(*item.expr);
    // A subquery's columns are named as the outer block refers to them; the statement's own
    // keep the label's case, for the answer.
    const std::vector<SelectItem>& outer = top_->items;
    if (outer.empty() || &item < &outer.front() || &item > &outer.back()) {
        out_ += " AS ";
        writeName(item.label);
        return;
    }
    writeLabel(item.label);
}

void PostgresGenerator::writeFrom(const Select& select)
{
    // A comma binds weaker than JOIN in PostgreSQL, so an ON could not see the tables before
    // the comma; CROSS JOIN keeps the joins in FROM order as Oracle and SQLite read them.
    bool anyOuter = false;
    for (const FromItem& item : select.from)
        anyOuter = anyOuter || item.join == JoinKind::LeftJoin;
    writeFromItems(select, anyOuter ? " CROSS JOIN " : ", ");
}

void PostgresGenerator::writeName(const std::string& name)
{
    out_ += '"';
    for (char c : name) {
        if (c == '"')
            out_ += '"';
        out_ += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    out_ += '"';
}

void PostgresGenerator::writeLike(const LikeExpr& like)
{
    std::string escape;
    if (like.escape) {
        if (like.escape->kind != ExprKind::String)
            throw SqlError(like.escape->position, "the LIKE escape must be a constant");
        escape = as<StringLiteral>(*like.escape)->value;
        if (escape.empty())
            throw SqlError(like.escape->position, "ORA-01425: the LIKE escape must be one "
                                                  "character");
        checkEscape(escape, like.escape->position);
        // PostgreSQL reads any character after the escape as itself; Oracle allows only %, _
        // and the escape there.
        if (like.pattern->kind == ExprKind::String)
            forEachPatternPiece(as<StringLiteral>(*like.pattern)->value, escape,
                                like.pattern->position, [](const std::string&, bool) {});
    }
    // Oracle compares the text of any value; PostgreSQL's LIKE takes text only.
    if (isText(*like.operand)) {
        writeExpr(*like.operand, comparisonLevel + 1);
    } else {
        writeCastAs(*like.operand, "TEXT");
    }
    out_ += like.negated ? " NOT LIKE " : " LIKE ";
    writeExpr(*like.pattern, comparisonLevel + 1);
    // Without ESCAPE PostgreSQL would take the backslash as one; Oracle has none.
    out_ += " ESCAPE ";
    writeString(escape);
}

void PostgresGenerator::writeCast(const CastExpr& cast)
{
    switch (cast.target) {
    case CastType::Text:
        writeCastAs(*cast.operand, "TEXT");
        return;
    case CastType::FixedText:
        // CHAR(n) pads with blanks to n characters; rpad also cuts, as the SQLite form does.
        out_ += "rpad(CAST(";
        writeExpr(*cast.operand);
        out_ += " AS TEXT), " + std::to_string(cast.precision.value_or(1)) + ")";
        return;
    case CastType::Numeric:
        writeCastAs(*cast.operand, "NUMERIC");
        return;
    case CastType::Integer:
        // round() of a numeric rounds half away from zero, as Oracle does; of a double it
        // would round half to even.
        out_ += "CAST(round(CAST(";
        writeExpr(*cast.operand);
        out_ += " AS NUMERIC)) AS BIGINT)";
        return;
    case CastType::Real:
        if (cast.scale) {
            out_ += "CAST(round(CAST(";
            writeExpr(*cast.operand);
            out_ += " AS NUMERIC), " + std::to_string(*cast.scale) + ") AS DOUBLE PRECISION)";
        } else {
            writeCastAs(*cast.operand, "DOUBLE PRECISION");
        }
        return;
    }
}

const char* PostgresGenerator::binaryOperator(BinaryOp op) const
{
    if (op == BinaryOp::IsSame)
        return " IS NOT DISTINCT FROM ";
    return SqlWriter::binaryOperator(op);
}

void PostgresGenerator::writeInSubquery(const InSubqueryExpr& in)
{
    if (!in.negated || !in.nullFree) {
        SqlWriter::writeInSubquery(in);
        return;
    }
    // PostgreSQL plans NOT EXISTS as an anti-join; NOT IN only as a filter over the whole
    // block, which must keep the NULL answer that here cannot arise.
    const Select& block = *in.subquery;
    out_ += "NOT EXISTS (SELECT 1 FROM ";
    writeFrom(block);
    out_ += " WHERE ";
    if (block.where) {
        writeExpr(*block.where, binaryPrecedence(BinaryOp::And));
        out_ += " AND ";
    }
    writeExpr(*block.items.front().expr, comparisonLevel + 1);
    out_ += " = ";
    writeExpr(*in.operand, comparisonLevel + 1);
    out_ += ')';
}

int PostgresGenerator::binaryPrecedence(BinaryOp op) const
{
    switch (op) {
    case BinaryOp::Or:
        return 1;
    case BinaryOp::And:
        return 2;
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::IsSame:
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual:
        return comparisonLevel;
    case BinaryOp::Concat:
        // PostgreSQL's || binds weaker than + and *.
        return 6;
    case BinaryOp::Add:
    case BinaryOp::Subtract:
        return 7;
    case BinaryOp::Multiply:
    case BinaryOp::Divide:
        return 8;
    }
    return 0;
}

} // namespace travo::sql
