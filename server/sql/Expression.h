#pragma once

// Expression nodes of the SELECT subset. Each kind is one small class; forEachChild() is the
// one place that lists a node's children, so a rewrite can replace any of them.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace travo::sql {

enum class ExprKind {
    Column,
    String,
    Number,
    Null,
    Unary,
    Binary,
    IsNull,
    Between,
    InList,
    Like,
    Function,
    Case,
    Cast,
    RowNum,
    RowNumber,
    InSubquery,
    Exists,
};

class Expr;
class Select;
using ExprPtr = std::unique_ptr<Expr>;
using ChildVisitor = std::function<void(ExprPtr&)>;

class Expr {
public:
    Expr(ExprKind nodeKind, std::size_t at) : kind(nodeKind), position(at) { }
    virtual ~Expr() = default;
    virtual void forEachChild(const ChildVisitor& visit) { }

    const ExprKind kind;
    std::size_t position; // offset of the node's first character in the input
    std::size_t end = 0; // offset just after its last character
};

class ColumnRef : public Expr {
public:
    explicit ColumnRef(std::size_t at) : Expr(ExprKind::Column, at) { }
    std::string qualifier; // table name or alias; empty when unqualified
    std::string name;
    bool outerMarker = false; // written with (+)
};

class StringLiteral : public Expr {
public:
    StringLiteral(std::size_t at, std::string unquoted)
        : Expr(ExprKind::String, at), value(std::move(unquoted))
    {
    }
    std::string value; // without quotes, doubled quotes made single
};

class NumberLiteral : public Expr {
public:
    NumberLiteral(std::size_t at, std::string written)
        : Expr(ExprKind::Number, at), text(std::move(written))
    {
    }
    std::string text;
};

class NullLiteral : public Expr {
public:
    explicit NullLiteral(std::size_t at) : Expr(ExprKind::Null, at) { }
};

enum class UnaryOp { Not, Minus, Plus };

class UnaryExpr : public Expr {
public:
    UnaryExpr(std::size_t at, UnaryOp unaryOp, ExprPtr of)
        : Expr(ExprKind::Unary, at), op(unaryOp), operand(std::move(of))
    {
    }
    void forEachChild(const ChildVisitor& visit) override { visit(operand); }
    UnaryOp op;
    ExprPtr operand;
};

enum class BinaryOp {
    Or,
    And,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Add,
    Subtract,
    Multiply,
    Divide,
    Concat,
    IsSame
}; // IsSame: equal, or both NULL

class BinaryExpr : public Expr {
public:
    BinaryExpr(std::size_t at, BinaryOp binaryOp, ExprPtr lhs, ExprPtr rhs)
        : Expr(ExprKind::Binary, at), op(binaryOp), left(std::move(lhs)), right(std::move(rhs))
    {
    }
    void forEachChild(const ChildVisitor& visit) override
    {
        visit(left);
        visit(right);
    }
    BinaryOp op;
    ExprPtr left;
    ExprPtr right;
};

class IsNullExpr : public Expr {
public:
    IsNullExpr(std::size_t at, ExprPtr of, bool isNot)
        : Expr(ExprKind::IsNull, at), operand(std::move(of)), negated(isNot)
    {
    }
    void forEachChild(const ChildVisitor& visit) override { visit(operand); }
    ExprPtr operand;
    bool negated;
};

class BetweenExpr : public Expr {
public:
    explicit BetweenExpr(std::size_t at) : Expr(ExprKind::Between, at) { }
    void forEachChild(const ChildVisitor& visit) override
    {
        visit(operand);
        visit(low);
        visit(high);
    }
    ExprPtr operand;
    ExprPtr low;
    ExprPtr high;
    bool negated = false;
};

class InListExpr : public Expr {
public:
    explicit InListExpr(std::size_t at) : Expr(ExprKind::InList, at) { }
    void forEachChild(const ChildVisitor& visit) override
    {
        visit(operand);
        for (ExprPtr& item : items)
            visit(item);
    }
    ExprPtr operand;
    std::vector<ExprPtr> items;
    bool negated = false;
};

class LikeExpr : public Expr {
public:
    explicit LikeExpr(std::size_t at) : Expr(ExprKind::Like, at) { }
    void forEachChild(const ChildVisitor& visit) override
    {
        visit(operand);
        visit(pattern);
        if (escape)
            visit(escape);
    }
    ExprPtr operand;
    ExprPtr pattern;
    ExprPtr escape; // may be null
    bool negated = false;
};

class FunctionCall : public Expr {
public:
    FunctionCall(std::size_t at, std::string called)
        : Expr(ExprKind::Function, at), name(std::move(called))
    {
    }
    void forEachChild(const ChildVisitor& visit) override
    {
        for (ExprPtr& arg : args)
            visit(arg);
    }
    std::string name; // upper case
    std::vector<ExprPtr> args;
    bool distinct = false; // COUNT(DISTINCT x)
    bool star = false; // COUNT(*)
};

class CaseExpr : public Expr {
public:
    explicit CaseExpr(std::size_t at) : Expr(ExprKind::Case, at) { }
    void forEachChild(const ChildVisitor& visit) override
    {
        if (operand)
            visit(operand);
        for (auto& [when, then] : whens) {
            visit(when);
            visit(then);
        }
        if (elseResult)
            visit(elseResult);
    }
    ExprPtr operand; // CASE x WHEN ...; may be null
    std::vector<std::pair<ExprPtr, ExprPtr>> whens;
    ExprPtr elseResult; // may be null
};

// Types as written (VARCHAR2(100), NUMBER(10,2)) until the cast rewrite maps them.
enum class CastType { Text, FixedText, Numeric, Integer, Real };

class CastExpr : public Expr {
public:
    explicit CastExpr(std::size_t at) : Expr(ExprKind::Cast, at) { }
    void forEachChild(const ChildVisitor& visit) override { visit(operand); }
    ExprPtr operand;
    std::string typeName; // upper case, as written
    std::optional<int> precision;
    std::optional<int> scale;
    CastType target = CastType::Text; // set by the cast rewrite
};

// Oracle's ROWNUM pseudo column.
class RowNumExpr : public Expr {
public:
    explicit RowNumExpr(std::size_t at) : Expr(ExprKind::RowNum, at) { }
};

// row_number() OVER (): numbers the rows as they are read.
class RowNumberExpr : public Expr {
public:
    explicit RowNumberExpr(std::size_t at) : Expr(ExprKind::RowNumber, at) { }
};

// x [NOT] IN (SELECT c ...). The block is a query of its own, rewritten as one; it is no child,
// so the rewrites of this block never reach into it.
class InSubqueryExpr : public Expr {
public:
    InSubqueryExpr(std::size_t at, ExprPtr operand, std::unique_ptr<Select> subquery, bool negated);
    ~InSubqueryExpr() override;
    void forEachChild(const ChildVisitor& visit) override { visit(operand); }
    ExprPtr operand;
    std::unique_ptr<Select> subquery;
    bool negated;
    // Neither the operand nor the block's column can be NULL where it is read, so NOT IN means
    // NOT EXISTS of an equal row and an engine may print whichever it plans better.
    bool nullFree = false;
};

// [NOT] EXISTS (SELECT ...); the block as in InSubqueryExpr.
class ExistsExpr : public Expr {
public:
    ExistsExpr(std::size_t at, std::unique_ptr<Select> subquery, bool negated);
    ~ExistsExpr() override;
    std::unique_ptr<Select> subquery;
    bool negated;
};

// Calls `visit` on the blocks of the IN and EXISTS subqueries in `root`, outermost first (not
// on blocks nested inside those).
void forEachSubqueryBlock(Expr& root, const std::function<void(Select&)>& visit);

// The AND-ed terms of a condition, and back; joinConjuncts of none is null.
std::vector<ExprPtr> splitConjuncts(ExprPtr condition);
ExprPtr joinConjuncts(std::vector<ExprPtr> terms);

// Applies `rewrite` to every node below and including `root`, children first; the rewrite may
// replace the node it is given.
void rewriteBottomUp(ExprPtr& root, const ChildVisitor& rewrite);

// A deep copy of `e`.
ExprPtr cloneExpr(const Expr& e);

// Calls `visit` on every node below and including `root`, parents first.
void visitTopDown(const Expr& root, const std::function<void(const Expr&)>& visit);

template <typename T> T* as(Expr& e) { return static_cast<T*>(&e); }

template <typename T> const T* as(const Expr& e) { return static_cast<const T*>(&e); }

} // namespace travo::sql
