/*
 * Runs the checks and rewrites over a query tree in a fixed order, nested blocks before the block
 * that holds them. rewrite does the main pass; makeOrderTotal and walkOrderIndex may follow on the
 * outermost block. The steps edit the Select in place and depend on what earlier ones left there.
 */
#include "server/sql/QueryRewriter.h"

#include "server/sql/Rewrites.h"
#include "server/sql/Scope.h"

namespace travo::sql {

QueryRewriter::QueryRewriter(std::string_view source, const Catalog& catalog,
                             InListPlanning planning)
    : source_(source), catalog_(catalog), planning_(planning)
{
}

void QueryRewriter::rewrite(Select& select) { rewriteBlock(select, nullptr); }

void QueryRewriter::rewriteBlock(Select& select, const Scope* outer)
{
    // A sub-select in FROM cannot see the block around it; one in a condition can.
    for (FromItem& item : select.from) {
        if (item.subquery)
            rewriteBlock(*item.subquery, nullptr);
    }
    rewriteDual(select, catalog_);
    // Needs the labels of the FROM subqueries, set by the recursion above, and DUAL already
    // rewritten, since Scope refuses tables the catalog lacks.
    Scope scope(select, catalog_, outer);
    select.forEachConditionBlock([&](Select& block) { rewriteBlock(block, &scope); });
    checkFunctions(select);
    checkPlacement(select, scope);
    // Stars go before labels, so that each column they expand to gets a label too.
    expandStars(select, scope);
    assignLabels(select, source_);
    rewriteOuterJoins(select, scope);
    rewriteExpressions(select);
    makeNullOrderingExplicit(select);
    rewriteSubqueries(select, catalog_, planning_);
}

void QueryRewriter::makeOrderTotal(Select& select)
{
    Scope scope(select, catalog_);
    sql::makeOrderTotal(select, scope, catalog_);
}

void QueryRewriter::walkOrderIndex(Select& select) { sql::walkOrderIndex(select, catalog_); }

void QueryRewriter::rewriteExpressions(Select& select)
{
    // '' must be NULL before the other rewrites read their arguments.
    select.forEachExpression([this](ExprPtr& root) {
        rewriteBottomUp(root, [this](ExprPtr& e) {
            rewriteEmptyString(e);
            rewriteToDate(e);
            rewriteNvl(e);
            rewriteDecode(e, copiedNodes_);
            rewriteCast(e);
            rewriteRownum(e);
            rewriteDivision(e);
        });
        rewriteConcat(root);
    });
}

} // namespace travo::sql
