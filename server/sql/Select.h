#pragma once

// A query block: SELECT [DISTINCT] items FROM items [WHERE ...] [ORDER BY ...].

#include "server/sql/Expression.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace travo::sql {

class Select;

enum class SelectItemKind { Expression, Star, QualifiedStar };

struct SelectItem {
    SelectItemKind kind = SelectItemKind::Expression;
    ExprPtr expr; // Expression items
    std::string qualifier; // QualifiedStar: the table or alias before ".*"
    std::string alias; // as written, may be empty
    std::size_t position = 0;
    std::string label; // result column name, set by the label rewrite
};

enum class JoinKind { Comma, LeftJoin };

struct FromItem {
    std::string table; // empty for a subquery
    std::unique_ptr<Select> subquery; // null for a table
    std::string alias; // may be empty
    std::size_t position = 0;
    JoinKind join = JoinKind::Comma; // how it joins the items before it
    ExprPtr on; // LeftJoin only

    // The name its columns are qualified with: alias, else table name (upper case).
    std::string referenceName() const;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
    std::optional<bool> nullsFirst; // as written; made explicit by a rewrite
};

class Select {
public:
    std::size_t position = 0;
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprPtr where;
    std::vector<OrderItem> orderBy;
    // The first FROM item drives the join (its index gives the order; see walkOrderIndex).
    bool drivenByFirstItem = false;

    // Calls `visit` on every expression slot of this block (not of its subqueries).
    void forEachExpression(const ChildVisitor& visit);
    // Calls `visit` on the block of each IN or EXISTS subquery in this block's expressions.
    void forEachConditionBlock(const std::function<void(Select&)>& visit);
};

} // namespace travo::sql
