#pragma once

// The checks and rewrites that turn one parsed Oracle query block into a form the generators
// can print directly. Each lives in its own file; QueryRewriter runs them in order.

#include "server/sql/Expression.h"
#include "server/sql/Scope.h"
#include "server/sql/Select.h"

#include <string_view>

namespace travo::sql {

class Catalog;

// Oracle's DUAL, unless the catalog has a table of that name.
void rewriteDual(Select& select, const Catalog& catalog);

// Only whitelisted functions, with the right number of arguments; aggregates only where Oracle
// allows them (not in WHERE, and not beside plain columns without GROUP BY).
void checkFunctions(Select& select);

// (+) only in WHERE, ROWNUM only in the select list, qualifiers naming FROM items.
void checkPlacement(Select& select, const Scope& scope);

// Comma joins with (+) markers into required tables and LEFT JOINs.
void rewriteOuterJoins(Select& select, const Scope& scope);

// `*` and `A.*` into the columns they stand for, in FROM order.
void expandStars(Select& select, const Scope& scope);

// Result column names: aliases, column names or the expression text, upper-cased and unique.
void assignLabels(Select& select, std::string_view source);

// Expression rewrites, applied bottom-up to every node of a block.
void rewriteEmptyString(ExprPtr& e); // '' is NULL
void rewriteToDate(ExprPtr& e); // to_date of constants into the stored date text
void rewriteNvl(ExprPtr& e); // NVL into COALESCE
// DECODE into CASE, NULL matching NULL; copiedNodes counts the subject's copies over the whole
// statement, refused (SqlError) beyond Parser::maxExpressions.
void rewriteDecode(ExprPtr& e, std::size_t& copiedNodes);
void rewriteCast(ExprPtr& e); // Oracle types into explicit target types
void rewriteRownum(ExprPtr& e); // ROWNUM into row_number() OVER ()
void rewriteDivision(ExprPtr& e); // exact division
void rewriteConcat(ExprPtr& e); // || skipping NULL operands

// How an engine plans x IN (SELECT ...): PostgreSQL from the rows it estimates the block
// gives; SQLite from a fixed guess at the list's length, with which it may scan the partner's
// whole table where a join would have searched its index.
enum class InListPlanning { ByEstimate, ByGuess };

// Sub-selects as semi-joins: a join onto a DISTINCT sub-select of the join column alone into
// IN (SELECT ...) (ByGuess: only where each value finds at most one partner row); no DISTINCT
// in IN and EXISTS blocks; NOT IN marked where NULL cannot occur on either side (see
// InSubqueryExpr::nullFree). Only where the rows stay provably the same.
void rewriteSubqueries(Select& select, const Catalog& catalog, InListPlanning planning);

// Oracle's NULL placement (last going up, first going down) made explicit on every key.
void makeNullOrderingExplicit(Select& select);

// A paged statement's order made total: each FROM item's key after the statement's own keys
// (DISTINCT: every result column), so that pages never repeat or skip a row.
void makeOrderTotal(Select& select, const Scope& scope, const Catalog& catalog);

// A paged block whose first ORDER BY key leads an index of an inner-joined table: that table
// is moved first to drive the join, so the page is read by walking the index and the engine
// stops after it instead of sorting every joined row. Not where another table's constant
// filter could use an index of its own (the engine had better start there).
void walkOrderIndex(Select& select, const Catalog& catalog);

} // namespace travo::sql
