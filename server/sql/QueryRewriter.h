#pragma once

#include "server/sql/Rewrites.h"
#include "server/sql/Select.h"

#include <cstddef>
#include <string_view>

namespace travo::sql {

class Catalog;
class Scope;

// Runs the checks and rewrites on every query block, innermost first, so that a block sees the
// result columns of the subqueries in its FROM.
class QueryRewriter {
public:
    QueryRewriter(std::string_view source, const Catalog& catalog, InListPlanning planning);
    void rewrite(Select& select);
    // On the outermost block, after rewrite(): see makeOrderTotal.
    void makeOrderTotal(Select& select);
    // On the outermost block of a paged statement, last: see walkOrderIndex.
    void walkOrderIndex(Select& select);

private:
    // outer: the scope of the block whose condition holds this one.
    void rewriteBlock(Select& select, const Scope* outer);
    void rewriteExpressions(Select& select);

    std::string_view source_;
    const Catalog& catalog_;
    InListPlanning planning_;
    std::size_t copiedNodes_ = 0; // see rewriteDecode
};

} // namespace travo::sql
