#include "server/sql/SqliteGenerator.h"

#include "server/sql/SqliteKeywords.h"
#include "server/sql/Translator.h"

#include <algorithm>
#include <stdexcept>

namespace travo::sql {

namespace {

std::size_t utf8Length(const std::string& text, std::size_t i)
{
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size() - i);
}

// A LIKE pattern as a GLOB pattern: % is *, _ is ?, and GLOB's own * ? [ are bracketed.
std::string likeToGlob(const std::string& pattern, const std::string& escape, std::size_t position)
{
    std::string glob;
    for (std::size_t i = 0; i < pattern.size();) {
        std::size_t length = utf8Length(pattern, i);
        std::string piece = pattern.substr(i, length);
        i += length;
        if (!escape.empty() && piece == escape) {
            if (i >= pattern.size())
                throw SqlError(position, "ORA-01424: the LIKE pattern ends with its escape "
                                         "character");
            std::size_t next = utf8Length(pattern, i);
            piece = pattern.substr(i, next);
            i += next;
            if (piece != "%" && piece != "_" && piece != escape)
                throw SqlError(position, "ORA-01424: the escape character must come before "
                                         "%, _ or itself");
            glob += piece == "%" || piece == "_"                     ? piece
                    : (piece == "*" || piece == "?" || piece == "[") ? "[" + piece + "]"
                                                                     : piece;
            continue;
        }
        if (piece == "%")
            glob += '*';
        else if (piece == "_")
            glob += '?';
        else if (piece == "*" || piece == "?" || piece == "[")
            glob += "[" + piece + "]";
        else
            glob += piece;
    }
    return glob;
}

} // namespace

void SqliteGenerator::writeSelectItem(const SelectItem& item)
{
    writeExpr(*item.expr);
    out_ += " AS \"";
    for (char c : item.label) {
        out_ += c;
        if (c == '"')
            out_ += '"';
    }
    out_ += '"';
}

void SqliteGenerator::writeFrom(const Select& select)
{
    for (std::size_t i = 0; i < select.from.size(); ++i) {
        const FromItem& item = select.from[i];
        if (i > 0)
            out_ += item.join == JoinKind::LeftJoin ? " LEFT JOIN " : ", ";
        writeFromItem(item);
        if (item.join == JoinKind::LeftJoin) {
            out_ += " ON ";
            writeExpr(*item.on);
        }
    }
}

void SqliteGenerator::writeOrderItem(const OrderItem& item)
{
    writeExpr(*item.expr);
    if (item.descending)
        out_ += " DESC";
    out_ += item.nullsFirst.value_or(item.descending) ? " NULLS FIRST" : " NULLS LAST";
}

void SqliteGenerator::writeName(const std::string& name)
{
    // Oracle names may hold $ and #, which SQLite would read as the start of a parameter.
    bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain || isSqliteKeyword(name)) {
        out_ += '"';
        out_ += name;
        out_ += '"';
    } else {
        out_ += name;
    }
}

void SqliteGenerator::writeColumn(const ColumnRef& column)
{
    if (!column.qualifier.empty()) {
        writeName(column.qualifier);
        out_ += '.';
    }
    writeName(column.name);
}

bool SqliteGenerator::writeGlob(const LikeExpr& like)
{
    if (like.pattern->kind != ExprKind::String)
        return false;
    std::string escape;
    if (like.escape) {
        if (like.escape->kind != ExprKind::String)
            return false;
        escape = as<StringLiteral>(*like.escape)->value;
        if (utf8Length(escape, 0) != escape.size())
            throw SqlError(like.escape->position, "ORA-01425: the LIKE escape must be one "
                                                  "character");
    }
    writeExpr(*like.operand, comparisonLevel + 1);
    out_ += like.negated ? " NOT GLOB " : " GLOB ";
    writeString(
        likeToGlob(as<StringLiteral>(*like.pattern)->value, escape, like.pattern->position));
    return true;
}

void SqliteGenerator::writeLike(const LikeExpr& like)
{
    // GLOB is case-sensitive whatever the connection's pragmas, as Oracle's LIKE is. A pattern
    // that is not a constant stays LIKE and relies on PRAGMA case_sensitive_like.
    if (!writeGlob(like))
        SqlWriter::writeLike(like);
}

void SqliteGenerator::writeCast(const CastExpr& cast)
{
    switch (cast.target) {
    case CastType::Text:
        out_ += "CAST(";
        writeExpr(*cast.operand);
        out_ += " AS TEXT)";
        return;
    case CastType::FixedText: {
        // CHAR(n) pads with blanks to n characters.
        int length = cast.precision.value_or(1);
        out_ += "substr(CAST(";
        writeExpr(*cast.operand);
        out_ += " AS TEXT) || '" + std::string(std::size_t(length), ' ') + "', 1, ";
        out_ += std::to_string(length) + ")";
        return;
    }
    case CastType::Numeric:
        out_ += "CAST(";
        writeExpr(*cast.operand);
        out_ += " AS NUMERIC)";
        return;
    case CastType::Integer:
        out_ += "CAST(round(";
        writeExpr(*cast.operand);
        out_ += ") AS INTEGER)";
        return;
    case CastType::Real:
        out_ += cast.scale ? "round(CAST(" : "CAST(";
        writeExpr(*cast.operand);
        out_ += " AS REAL)";
        if (cast.scale)
            out_ += ", " + std::to_string(*cast.scale) + ")";
        return;
    }
}

void SqliteGenerator::writeRowNumber(const Expr& e)
{
    if (e.kind == ExprKind::RowNum)
        throw std::logic_error("ROWNUM reached the SQLite generator unrewritten");
    out_ += "row_number() OVER ()";
}

int SqliteGenerator::binaryPrecedence(BinaryOp op) const
{
    switch (op) {
    case BinaryOp::Or:
        return 1;
    case BinaryOp::And:
        return 2;
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::IsSame:
        return 4;
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual:
        return 5;
    case BinaryOp::Add:
    case BinaryOp::Subtract:
        return 7;
    case BinaryOp::Multiply:
    case BinaryOp::Divide:
        return 8;
    case BinaryOp::Concat:
        return 9;
    }
    return 0;
}

} // namespace travo::sql
