/*
 * Appends the Oracle spelling of select items, FROM lists, sort keys, columns, casts and row
 * numbers to out_, for the traversal that print() starts through the inherited write(). Nested
 * parts go back through writeExpr and writeFromItem, so the order of the calls is the order of the
 * text.
 */
#include "server/sql/OraclePrinter.h"

namespace travo::sql {

void OraclePrinter::writeSelectItem(const SelectItem& item)
{
    if (item.kind == SelectItemKind::Star) {
        out_ += '*';
        return;
    }
    if (item.kind == SelectItemKind::QualifiedStar) {
        out_ += item.qualifier + ".*";
        return;
    }
    writeExpr(*item.expr);
    if (!item.alias.empty())
        out_ += " AS " + item.alias;
}

void OraclePrinter::writeFrom(const Select& select)
{
    for (std::size_t i = 0; i < select.from.size(); ++i) {
        if (i > 0)
            out_ += ", ";
        writeFromItem(select.from[i]);
    }
}

void OraclePrinter::writeOrderItem(const OrderItem& item)
{
    writeExpr(*item.expr);
    if (item.descending)
        out_ += " DESC";
    // Unset differs from false: it prints nothing, while false prints NULLS LAST.
    if (item.nullsFirst)
        out_ += *item.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
}

void OraclePrinter::writeColumn(const ColumnRef& column)
{
    if (!column.qualifier.empty())
        out_ += column.qualifier + ".";
    out_ += column.name;
    if (column.outerMarker)
        out_ += "(+)";
}

void OraclePrinter::writeCast(const CastExpr& cast)
{
    out_ += "CAST(";
    writeExpr(*cast.operand);
    out_ += " AS " + cast.typeName;
    // A scale is printed only after a precision, as in CAST(X AS NUMBER(10,2)).
    if (cast.precision) {
        out_ += "(" + std::to_string(*cast.precision);
        if (cast.scale)
            out_ += "," + std::to_string(*cast.scale);
        out_ += ")";
    }
    out_ += ")";
}

void OraclePrinter::writeRowNumber(const Expr& e)
{
    out_ += e.kind == ExprKind::RowNum ? "ROWNUM" : "row_number() OVER ()";
}

int OraclePrinter::binaryPrecedence(BinaryOp op) const
{
    // A higher number binds tighter. Concat shares level 7 with + and -, just as
    // Parser::parseAdditive reads the three in one loop.
    switch (op) {
    case BinaryOp::Or:
        return 1;
    case BinaryOp::And:
        return 2;
    case BinaryOp::Add:
    case BinaryOp::Subtract:
    case BinaryOp::Concat:
        return 7;
    case BinaryOp::Multiply:
    case BinaryOp::Divide:
        return 8;
    default:
        return comparisonLevel;
    }
}

} // namespace travo::sql
