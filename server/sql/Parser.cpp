/*
 * Turns the text of one Oracle SELECT into a Select tree, or throws SqlError at the token where it
 * has to stop. The constructor tokenizes the text; parseStatement then walks the tokens from left
 * to right through peek and advance, with current_ as the only cursor. parseSelect handles the
 * clauses in order and hands conditions and values to parseExpression, which comes back to
 * parseSelect for the subqueries of IN and EXISTS. The counters depth_, fromItems_ and
 * expressions_ span the whole statement, and only depth_ goes down again. Nothing rewinds the
 * cursor or the totals, so a Parser serves for one statement.
 */
#include "server/sql/Parser.h"

#include "server/sql/Tokenizer.h"
#include "server/sql/Translator.h"

#include <algorithm>
#include <iterator>

namespace travo::sql {

namespace {

// A word listed here cannot be a name or an alias, and that is what ends an item without an alias:
// in "SELECT a FROM t", FROM is not taken as the alias of a. Entries must be upper case, because
// the comparison folds only the word from the statement.
constexpr std::string_view reservedWords[] = {
    "ALL",    "AND",   "ANY",      "AS",    "ASC",    "BETWEEN", "BY",     "CASE",      "CONNECT",
    "CROSS",  "DESC",  "DISTINCT", "ELSE",  "END",    "ESCAPE",  "EXCEPT", "EXISTS",    "FETCH",
    "FOR",    "FROM",  "FULL",     "GROUP", "HAVING", "IN",      "INNER",  "INTERSECT", "IS",
    "JOIN",   "LEFT",  "LIKE",     "LIMIT", "MINUS",  "NATURAL", "NOT",    "NULL",      "NULLS",
    "OFFSET", "ON",    "OR",       "ORDER", "OUTER",  "PRIOR",   "RIGHT",  "SELECT",    "START",
    "THEN",   "UNION", "UNIQUE",   "USING", "WHEN",   "WHERE",   "WITH",
};

// Statements that are not queries, named in the refusal.
constexpr std::string_view otherStatements[] = {
    "ALTER",    "ANALYZE",   "ATTACH", "BEGIN",    "CALL",    "COMMIT",  "CREATE",  "DECLARE",
    "DELETE",   "DETACH",    "DROP",   "EXEC",     "EXECUTE", "EXPLAIN", "GRANT",   "INSERT",
    "LOCK",     "MERGE",     "PRAGMA", "REINDEX",  "RELEASE", "RENAME",  "REPLACE", "REVOKE",
    "ROLLBACK", "SAVEPOINT", "SET",    "TRUNCATE", "UPDATE",  "UPSERT",  "VACUUM",  "WITH",
};

// Folds only `a`, so `b` must already be upper case: "From" matches "FROM", but "FROM" does not
// match "from". Callers pass the token's text first and the fixed word second.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 32) : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

template <std::size_t N>
bool containsWord(const std::string_view (&words)[N], std::string_view word)
{
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view w) { return equalsIgnoringCase(word, w); });
}

std::string describe(const Token& token)
{
    if (token.kind == TokenKind::End)
        return "at end of statement: syntax error";
    return "near \"" + std::string(token.text) + "\": syntax error";
}

} // namespace

std::string upperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    }
    return result;
}

bool isReservedWord(std::string_view word) { return containsWord(reservedWords, word); }

// Checks before it counts, so a refused level leaves depth_ unchanged. With maxDepth at 200,
// levels 1 to 200 pass and the 201st throws. That matters for DepthGuard: when its constructor
// throws, its destructor does not run and there is nothing to give back.
void Parser::deepen()
{
    if (depth_ >= maxDepth)
        throw SqlError(peek().position, describe(peek()) + ", nesting deeper than "
                                            + std::to_string(maxDepth)
                                            + " levels is not supported");
    ++depth_;
}

Parser::DepthGuard::DepthGuard(Parser& parser) : parser_(parser) { parser_.deepen(); }

Parser::DepthGuard::~DepthGuard() { --parser_.depth_; }

void Parser::ChainGuard::link()
{
    // The link is counted only after deepen has succeeded, so that the destructor subtracts
    // exactly what was added to depth_.
    parser_.deepen();
    ++links_;
}

// The levels of a chain are given back together when it ends, since the finished left-nested tree
// is as deep as the chain is long.
Parser::ChainGuard::~ChainGuard() { parser_.depth_ -= links_; }

Parser::Parser(std::string_view text) : text_(text), tokens_(tokenize(text)) { }

std::unique_ptr<Select> Parser::parseStatement()
{
    // A second statement is refused before anything is parsed.
    for (std::size_t i = 0; i + 1 < tokens_.size(); ++i) {
        // Only a semicolon directly before the end passes. In "SELECT a FROM t; DELETE FROM t" the
        // error points at DELETE, whatever else may be wrong earlier in the text.
        if (tokens_[i].kind == TokenKind::Semicolon && tokens_[i + 1].kind != TokenKind::End)
            throw SqlError(tokens_[i + 1].position, "near \"" + std::string(tokens_[i + 1].text)
                                                        + "\": only one statement is allowed");
    }
    const Token& first = peek();
    // A first word that is neither SELECT nor in otherStatements falls through to parseSelect,
    // where expectKeyword reports that SELECT was expected.
    if (first.kind == TokenKind::Word && !atKeyword("SELECT")) {
        if (containsWord(otherStatements, first.text))
            refuse(first, upperAscii(first.text) + " statements are not supported, only SELECT");
    }
    if (first.kind != TokenKind::Word)
        fail("SELECT");
    auto select = parseSelect();
    accept(TokenKind::Semicolon);
    // Leftover tokens are first tried as a known clause for the more precise message. This catches
    // what follows ORDER BY, such as FETCH, which parseSelect has not checked for at that point.
    if (peek().kind != TokenKind::End) {
        refuseUnsupportedClause();
        fail("end of statement");
    }
    return select;
}

std::unique_ptr<Select> Parser::parseSelect()
{
    // Each SELECT costs one level for as long as it is being parsed, on top of the levels of the
    // expressions around it.
    DepthGuard guard(*this);
    auto select = std::make_unique<Select>();
    select->position = peek().position;
    expectKeyword("SELECT");
    if (acceptKeyword("DISTINCT") || acceptKeyword("UNIQUE"))
        select->distinct = true;
    else
        acceptKeyword("ALL");
    parseSelectList(*select);
    if (!atKeyword("FROM")) {
        refuseUnsupportedClause();
        fail("FROM");
    }
    advance();
    parseFromList(*select);
    if (acceptKeyword("WHERE"))
        select->where = parseExpression();
    // Join words end up here because they are reserved: in "FROM t LEFT JOIN u", LEFT is not read
    // as the alias of t, so it is still the current token and gets the message about joins.
    refuseUnsupportedClause();
    if (atKeyword("ORDER"))
        parseOrderBy(*select);
    return select;
}

// Returns normally when the current token is none of the listed words. Callers that cannot go on
// must therefore follow it with their own fail.
void Parser::refuseUnsupportedClause()
{
    static constexpr std::string_view clauses[] = {
        "GROUP", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT",
        "START", "FOR",    "LIMIT", "OFFSET",    "FETCH", "INTO"};
    static constexpr std::string_view joins[] = {"JOIN",  "LEFT", "RIGHT", "INNER",
                                                 "OUTER", "FULL", "CROSS", "NATURAL"};
    const Token& token = peek();
    if (token.kind != TokenKind::Word)
        return;
    if (containsWord(clauses, token.text))
        refuse(token, "the " + upperAscii(token.text) + " clause is not supported");
    if (containsWord(joins, token.text))
        refuse(token,
               upperAscii(token.text) + " joins are not supported; join with commas and (+)");
}

void Parser::parseSelectList(Select& select)
{
    do {
        // Tested before the item is parsed, so item 1001 is refused at its first token.
        if (select.items.size() == maxColumns)
            refuse(peek(),
                   "a select list may have at most " + std::to_string(maxColumns) + " columns");
        select.items.push_back(parseSelectItem());
    } while (accept(TokenKind::Comma));
}

SelectItem Parser::parseSelectItem()
{
    SelectItem item;
    item.position = peek().position;
    if (atOperator("*")) {
        advance();
        item.kind = SelectItemKind::Star;
        return item;
    }
    // Three tokens of lookahead are needed to see "t.*" before anything is consumed. Left to
    // parseExpression, the star after the dot would be refused as out of place.
    if (peek().kind == TokenKind::Word && peek(1).kind == TokenKind::Dot
        && peek(2).kind == TokenKind::Operator && peek(2).text == "*") {
        item.kind = SelectItemKind::QualifiedStar;
        item.qualifier = upperAscii(advance().text);
        advance();
        advance();
        return item;
    }
    item.expr = parseExpression();
    if (acceptKeyword("AS"))
        item.alias = expectName("a column alias");
    else if (atAliasWord())
        item.alias = upperAscii(advance().text);
    return item;
}

void Parser::parseFromList(Select& select)
{
    do {
        if (select.from.size() == maxFromItems)
            refuse(peek(), "a FROM clause may have at most " + std::to_string(maxFromItems)
                               + " tables or subqueries");
        // Subqueries reach this method through parseSelect and add to the same total, which is
        // never reduced. A subquery counts as one item itself, before its own tables are counted.
        if (++fromItems_ > maxFromItemsInAll)
            refuse(peek(), "a statement may have at most " + std::to_string(maxFromItemsInAll)
                               + " tables or subqueries in all");
        select.from.push_back(parseFromItem());
    } while (accept(TokenKind::Comma));
}

FromItem Parser::parseFromItem()
{
    FromItem item;
    item.position = peek().position;
    if (accept(TokenKind::LeftParen)) {
        // A parenthesis in FROM can only open a subquery, so a parenthesized table name fails
        // here.
        if (!atKeyword("SELECT"))
            fail("SELECT");
        item.subquery = parseSelect();
        expect(TokenKind::RightParen, "\")\"");
    } else {
        item.table = expectName("a table name");
        if (peek().kind == TokenKind::Dot)
            refuse(peek(), "table names qualified with a schema are not supported");
        if (peek().kind == TokenKind::LeftParen || peek().kind == TokenKind::Dot)
            fail("a table alias");
    }
    item.alias = parseTableAlias();
    return item;
}

// Returns an empty string when no alias is written, for tables and subqueries alike. AS gets its
// own message because, being reserved, it would otherwise be left over for a caller to report.
std::string Parser::parseTableAlias()
{
    if (atKeyword("AS"))
        refuse(peek(), "AS before a table alias is not Oracle syntax");
    if (atAliasWord())
        return upperAscii(advance().text);
    return {};
}

void Parser::parseOrderBy(Select& select)
{
    expectKeyword("ORDER");
    expectKeyword("BY");
    do {
        OrderItem item;
        item.expr = parseExpression();
        if (acceptKeyword("DESC"))
            item.descending = true;
        else
            acceptKeyword("ASC");
        // nullsFirst is assigned only when NULLS is written; otherwise the item keeps its initial
        // value. "a DESC NULLS LAST" sets descending to true and nullsFirst to false.
        if (acceptKeyword("NULLS")) {
            if (acceptKeyword("FIRST"))
                item.nullsFirst = true;
            else if (acceptKeyword("LAST"))
                item.nullsFirst = false;
            else
                fail("FIRST or LAST");
        }
        select.orderBy.push_back(std::move(item));
    } while (accept(TokenKind::Comma));
}

// Looking past the end yields the last token, so callers may look ahead without checking bounds.
// tokens_ must not be empty, or size() - 1 would wrap around.
const Token& Parser::peek(std::size_t ahead) const
{
    return tokens_[std::min(current_ + ahead, tokens_.size() - 1)];
}

// Returns the token just consumed and stays on the last one however often it is called. The
// reference remains usable while parsing goes on, because tokens_ does not change after
// construction.
const Token& Parser::advance()
{
    const Token& token = tokens_[current_];
    if (current_ + 1 < tokens_.size())
        ++current_;
    return token;
}

// Only Word tokens match, so a string literal spelled like a keyword is not one. `keyword` must be
// given in upper case.
bool Parser::atKeyword(std::string_view keyword, std::size_t ahead) const
{
    const Token& token = peek(ahead);
    return token.kind == TokenKind::Word && equalsIgnoringCase(token.text, keyword);
}

bool Parser::acceptKeyword(std::string_view keyword)
{
    if (!atKeyword(keyword))
        return false;
    advance();
    return true;
}

void Parser::expectKeyword(std::string_view keyword)
{
    if (!acceptKeyword(keyword))
        fail(keyword);
}

bool Parser::atOperator(std::string_view op) const
{
    return peek().kind == TokenKind::Operator && peek().text == op;
}

bool Parser::accept(TokenKind kind)
{
    if (peek().kind != kind)
        return false;
    advance();
    return true;
}

void Parser::expect(TokenKind kind, std::string_view what)
{
    if (!accept(kind))
        fail(what);
}

std::string Parser::expectName(std::string_view what)
{
    const Token& token = peek();
    if (token.kind == TokenKind::QuotedIdentifier)
        refuse(token, "quoted names are not supported");
    if (token.kind != TokenKind::Word || isReservedWord(token.text))
        fail(what);
    return upperAscii(advance().text);
}

// Throws on a quoted name instead of answering false, so that the message names the real obstacle
// and not whatever token the caller would have expected next.
bool Parser::atAliasWord() const
{
    if (peek().kind == TokenKind::QuotedIdentifier)
        refuse(peek(), "quoted names are not supported");
    return peek().kind == TokenKind::Word && !isReservedWord(peek().text);
}

void Parser::fail(std::string_view expected) const
{
    const Token& token = peek();
    if (token.kind == TokenKind::QuotedIdentifier)
        refuse(token, "quoted names are not supported");
    throw SqlError(token.position, describe(token) + ", expected " + std::string(expected));
}

void Parser::refuse(const Token& token, std::string_view construct) const
{
    throw SqlError(token.position,
                   "near \"" + std::string(token.text) + "\": " + std::string(construct));
}

// Call this once the node's last token has been consumed, as the end is taken from the token
// before the cursor: if that token is at position 4 and two characters long, the end is 6. It
// counts calls, not nodes, so a node finished twice counts twice towards maxExpressions.
void Parser::finish(Expr& e)
{
    if (++expressions_ > maxExpressions)
        refuse(peek(),
               "the statement has more than " + std::to_string(maxExpressions) + " expressions");
    // The previous token ends the node.
    const Token& last = tokens_[current_ > 0 ? current_ - 1 : 0];
    e.end = last.position + last.text.size();
}

} // namespace travo::sql
