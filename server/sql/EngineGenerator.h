#pragma once

#include "server/sql/SqlWriter.h"

#include <functional>
#include <string>

namespace travo::sql {

// What the generators for the engines we run on print alike, from a rewritten tree: column
// references through the engine's name quoting, labels as quoted names, Oracle's NULL
// ordering spelt out, the FROM list with its LEFT JOINs, ROWNUM's stand-in, and Oracle's
// rules for a LIKE escape.
class EngineGenerator : public SqlWriter {
public:
    // The escape of a LIKE may not be longer than one character (ORA-01425).
    static void checkEscape(const std::string& escape, std::size_t position);
    // Walks a LIKE pattern by characters; after the escape only %, _ or the escape itself may
    // follow (ORA-01424), and piece gets it with escaped set.
    static void forEachPatternPiece(
        const std::string& pattern, const std::string& escape, std::size_t position,
        const std::function<void(const std::string& piece, bool escaped)>& piece);

protected:
    // engine: named in the message of a tree that reached it unrewritten.
    explicit EngineGenerator(const char* engine) : engine_(engine) { }

    void writeOrderItem(const OrderItem& item) override;
    void writeColumn(const ColumnRef& column) override;
    void writeRowNumber(const Expr& e) override;

    // The FROM items, those after the first joined with LEFT JOIN ... ON or else separator.
    // firstSeparator, when given, joins the first two items (a comma join).
    void writeFromItems(const Select& select, const char* separator,
                        const char* firstSeparator = nullptr);
    // CAST(operand AS type).
    void writeCastAs(const Expr& operand, const char* type);
    // AS "label", with its double quotes doubled.
    void writeLabel(const std::string& label);

private:
    const char* engine_;
};

} // namespace travo::sql
