#pragma once

#include "server/sql/Select.h"

#include <string>

namespace travo::sql {

// Prints a query tree as SQL text. The parts that differ between dialects are virtual; the
// precedence of the target dialect decides where parentheses go.
class SqlWriter {
public:
    virtual ~SqlWriter() = default;
    std::string write(const Select& select);

protected:
    virtual void writeSelectItem(const SelectItem& item) = 0;
    virtual void writeFrom(const Select& select) = 0;
    virtual void writeOrderItem(const OrderItem& item) = 0;
    virtual void writeColumn(const ColumnRef& column) = 0;
    // Plain LIKE, as both dialects spell it.
    virtual void writeLike(const LikeExpr& like);
    virtual void writeCast(const CastExpr& cast) = 0;
    virtual void writeRowNumber(const Expr& e) = 0;
    virtual int binaryPrecedence(BinaryOp op) const = 0;
    virtual const char* binaryOperator(BinaryOp op) const;
    virtual void writeName(const std::string& name) { out_ += name; }
    // x [NOT] IN (SELECT ...), as written.
    virtual void writeInSubquery(const InSubqueryExpr& in);

    void writeSelect(const Select& select);
    void writeFromItem(const FromItem& item);
    void writeExpr(const Expr& e, int minPrecedence = 0);
    void writeString(const std::string& value);
    int precedence(const Expr& e) const;

    std::string out_;

    static constexpr int comparisonLevel = 4;
    static constexpr int unaryLevel = 10;
    static constexpr int atomLevel = 11;

private:
    void writeUnary(const UnaryExpr& e);
    void writeBinary(const BinaryExpr& e);
    void writeFunction(const FunctionCall& e);
    void writeCase(const CaseExpr& e);
    void writeInList(const InListExpr& e);
    void writeBetween(const BetweenExpr& e);
};

} // namespace travo::sql
