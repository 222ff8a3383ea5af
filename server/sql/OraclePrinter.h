#pragma once

#include "server/sql/SqlWriter.h"

namespace travo::sql {

// Prints a parsed, not yet rewritten, query tree back as Oracle text: the printer half of the
// print → reparse round trip, and a readable form of a statement for messages.
class OraclePrinter : public SqlWriter {
public:
    std::string print(const Select& select) { return write(select); }

protected:
    void writeSelectItem(const SelectItem& item) override;
    void writeFrom(const Select& select) override;
    void writeOrderItem(const OrderItem& item) override;
    void writeColumn(const ColumnRef& column) override;
    void writeCast(const CastExpr& cast) override;
    void writeRowNumber(const Expr& e) override;
    int binaryPrecedence(BinaryOp op) const override;
};

} // namespace travo::sql
