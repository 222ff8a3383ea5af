/*
 * Appends SQL text to out_ for the clauses that need engine care, and splits LIKE patterns into
 * characters for the code that translates them. The write methods work piece by piece in print
 * order, so each one relies on the text before it being in out_ already. The two LIKE helpers are
 * static and keep no state: checkEscape vets the escape, then forEachPatternPiece walks the
 * pattern with it.
 */
#include "server/sql/EngineGenerator.h"

#include "server/sql/Translator.h"

#include <algorithm>
#include <stdexcept>

namespace travo::sql {

namespace {

// The lead byte gives the length: 0xC3 means 2, 0xE2 means 3. The cut to the remaining bytes keeps
// a truncated character inside the text, and the result is at least 1 while i is below the size,
// so loops that add it advance.
std::size_t utf8Length(const std::string& text, std::size_t i)
{
    // Where char is signed, bytes from 0x80 up would be negative and fail all the comparisons
    // below.
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size() - i);
}

} // namespace

// The NULL order is printed even when the query gave none, because SQLite by default sorts NULLs
// as the smallest value.
void EngineGenerator::writeOrderItem(const OrderItem& item)
{
    writeExpr(*item.expr);
    if (item.descending)
        out_ += " DESC";
    // Oracle sorts NULLs as the largest value unless told otherwise.
    out_ += item.nullsFirst.value_or(item.descending) ? " NULLS FIRST" : " NULLS LAST";
}

void EngineGenerator::writeColumn(const ColumnRef& column)
{
    if (!column.qualifier.empty()) {
        writeName(column.qualifier);
        out_ += '.';
    }
    writeName(column.name);
}

void EngineGenerator::writeRowNumber(const Expr& e)
{
    if (e.kind == ExprKind::RowNum)
        throw std::logic_error(std::string("ROWNUM reached the ") + engine_
                               + " generator unrewritten");
    out_ += "row_number() OVER ()";
}

// The join kind sits on the later item of a pair, so the first item must not be a LeftJoin: its ON
// would print without a join. LEFT JOIN wins over both separators.
void EngineGenerator::writeFromItems(const Select& select, const char* separator,
                                     const char* firstSeparator)
{
    for (std::size_t i = 0; i < select.from.size(); ++i) {
        const FromItem& item = select.from[i];
        if (i > 0)
            out_ += item.join == JoinKind::LeftJoin       ? " LEFT JOIN "
                    : i == 1 && firstSeparator != nullptr ? firstSeparator
                                                          : separator;
        writeFromItem(item);
        if (item.join == JoinKind::LeftJoin) {
            out_ += " ON ";
            writeExpr(*item.on);
        }
    }
}

void EngineGenerator::writeCastAs(const Expr& operand, const char* type)
{
    out_ += "CAST(";
    writeExpr(operand);
    out_ += " AS ";
    out_ += type;
    out_ += ')';
}

void EngineGenerator::writeLabel(const std::string& label)
{
    out_ += " AS \"";
    for (char c : label) {
        out_ += c;
        if (c == '"')
            out_ += '"';
    }
    out_ += '"';
}

// An empty escape passes and means that the pattern has none. A two-byte character passes too, as
// the count is in characters.
void EngineGenerator::checkEscape(const std::string& escape, std::size_t position)
{
    if (!escape.empty() && utf8Length(escape, 0) != escape.size())
        throw SqlError(position, "ORA-01425: the LIKE escape must be one character");
}

// With escape !, the pattern a!%b gives a, then % with escaped set, then b; an unescaped % arrives
// with escaped false and is still a wildcard. A longer escape would never equal a piece, so
// checkEscape belongs before this.
void EngineGenerator::forEachPatternPiece(
    const std::string& pattern, const std::string& escape, std::size_t position,
    const std::function<void(const std::string& piece, bool escaped)>& piece)
{
    for (std::size_t i = 0; i < pattern.size();) {
        std::size_t length = utf8Length(pattern, i);
        std::string current = pattern.substr(i, length);
        i += length;
        if (escape.empty() || current != escape) {
            piece(current, false);
            continue;
        }
        if (i >= pattern.size())
            throw SqlError(position, "ORA-01424: the LIKE pattern ends with its escape character");
        std::size_t next = utf8Length(pattern, i);
        std::string escaped = pattern.substr(i, next);
        i += next;
        if (escaped != "%" && escaped != "_" && escaped != escape)
            throw SqlError(position, "ORA-01424: the escape character must come before %, _ or "
                                     "itself");
        piece(escaped, true);
    }
}

} // namespace travo::sql
