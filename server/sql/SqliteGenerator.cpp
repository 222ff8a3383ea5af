/*
 * Turns a query tree into SQLite text by appending to the shared out_ buffer, so the order of the
 * calls is the order of the text. The inherited writer walks the tree and calls these overrides
 * where SQLite needs its own spelling; they hand nested expressions back to writeExpr. Its
 * parentheses depend on the levels from binaryPrecedence. A LIKE first tries the GLOB form and
 * falls back to the inherited LIKE.
 */
#include "server/sql/SqliteGenerator.h"

#include "server/sql/SqliteKeywords.h"
#include "server/sql/Translator.h"

#include <algorithm>
#include <stdexcept>

namespace travo::sql {

namespace {

// A LIKE pattern as a GLOB pattern: % is *, _ is ?, and GLOB's own * ? [ are bracketed.
std::string likeToGlob(const std::string& pattern, const std::string& escape, std::size_t position)
{
    std::string glob;
    EngineGenerator::forEachPatternPiece(pattern, escape, position,
                                         [&glob](const std::string& piece, bool escaped) {
                                             if (!escaped && piece == "%")
                                                 glob += '*';
                                             else if (!escaped && piece == "_")
                                                 glob += '?';
                                             else if (piece == "*" || piece == "?" || piece == "[")
                                                 glob += "[" + piece + "]";
                                             else
                                                 glob += piece;
                                         });
    return glob;
}

} // namespace

void SqliteGenerator::writeSelectItem(const SelectItem& item)
{
    writeExpr(*item.expr);
    writeLabel(item.label);
}

void SqliteGenerator::writeFrom(const Select& select)
{
    // SQLite keeps the left table of a CROSS JOIN outside: the driving item stays first.
    writeFromItems(select, ", ", select.drivenByFirstItem ? " CROSS JOIN " : nullptr);
}

void SqliteGenerator::writeName(const std::string& name)
{
    // Oracle names may hold $ and #, which SQLite would read as the start of a parameter.
    bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        // Lower-case letters fail this test too, so such names are quoted, and the keyword lookup
        // sees only upper-case names.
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

bool SqliteGenerator::writeGlob(const LikeExpr& like)
{
    // Both refusals must come before the first write to out_, because the caller then prints the
    // whole condition again as LIKE.
    if (like.pattern->kind != ExprKind::String)
        return false;
    std::string escape;
    if (like.escape) {
        if (like.escape->kind != ExprKind::String)
            return false;
        escape = as<StringLiteral>(*like.escape)->value;
        checkEscape(escape, like.escape->position);
    }
    writeExpr(*like.operand, comparisonLevel + 1);
    out_ += like.negated ? " NOT GLOB " : " GLOB ";
    // GLOB has no ESCAPE clause; the escapes are already resolved in the converted pattern.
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
        writeCastAs(*cast.operand, "TEXT");
        return;
    case CastType::FixedText: {
        // CHAR(n) pads with blanks to n characters.
        int length = cast.precision.value_or(1);
        // Appending n blanks is enough even for empty text, and substr also cuts longer values:
        // for n = 3, 'A' becomes 'A' plus two blanks and 'ABCDE' becomes 'ABC'. NULL stays NULL.
        out_ += "substr(CAST(";
        writeExpr(*cast.operand);
        out_ += " AS TEXT) || '" + std::string(std::size_t(length), ' ') + "', 1, ";
        out_ += std::to_string(length) + ")";
        return;
    }
    case CastType::Numeric:
        writeCastAs(*cast.operand, "NUMERIC");
        return;
    case CastType::Integer:
        // SQLite's cast to INTEGER drops the fraction, so rounding comes first: 2.6 gives 3, not
        // 2.
        out_ += "CAST(round(";
        writeExpr(*cast.operand);
        out_ += ") AS INTEGER)";
        return;
    case CastType::Real:
        // Tests whether a scale is present, not its value, so scale 0 still rounds. The same test
        // below closes the call.
        out_ += cast.scale ? "round(CAST(" : "CAST(";
        writeExpr(*cast.operand);
        out_ += " AS REAL)";
        if (cast.scale)
            out_ += ", " + std::to_string(*cast.scale) + ")";
        return;
    }
}

int SqliteGenerator::binaryPrecedence(BinaryOp op) const
{
    switch (op) {
    case BinaryOp::Or:
        return 1;
    case BinaryOp::And:
        return 2;
    // Must equal comparisonLevel, since SQLite ranks LIKE, GLOB and IN with equality.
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
    // SQLite binds || tighter than arithmetic, so a product used as its operand needs parentheses:
    // (a * b) || c.
    case BinaryOp::Concat:
        return 9;
    }
    return 0;
}

} // namespace travo::sql
