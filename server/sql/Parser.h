#pragma once

#include "server/sql/Select.h"
#include "server/sql/Token.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace travo::sql {

// Recursive-descent parser for the Oracle SELECT subset. Names come out upper-cased, as Oracle
// reads unquoted names. Errors name the token where parsing stopped and what was expected there.
class Parser {
public:
    explicit Parser(std::string_view text);
    std::unique_ptr<Select> parseStatement();

    // Nesting and operator chains both deepen the tree that the rewrites walk recursively.
    static constexpr int maxDepth = 200;
    // Bounds on the size of the tree, met long before its memory or the time to rewrite it
    // could matter: Oracle's own column limit, and lists and totals far beyond the windows'.
    static constexpr std::size_t maxColumns = 1000;
    static constexpr std::size_t maxListItems = 10000;
    static constexpr std::size_t maxExpressions = 100000;
    // Tables and subqueries: per FROM clause (the windows join at most a handful, and the
    // rewrites compare an item with the others), and over the whole statement.
    static constexpr std::size_t maxFromItems = 32;
    static constexpr std::size_t maxFromItemsInAll = 128;

private:
    // Counts nesting, so that deep input is refused instead of exhausting the stack.
    class DepthGuard {
    public:
        explicit DepthGuard(Parser& parser);
        ~DepthGuard();
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        Parser& parser_;
    };

    // Counts the links of an operator chain (a AND b AND c ...), which nest to the left.
    class ChainGuard {
    public:
        explicit ChainGuard(Parser& parser) : parser_(parser) { }
        ~ChainGuard();
        ChainGuard(const ChainGuard&) = delete;
        ChainGuard& operator=(const ChainGuard&) = delete;
        void link();

    private:
        Parser& parser_;
        int links_ = 0;
    };

    void deepen();

    std::unique_ptr<Select> parseSelect();
    void parseSelectList(Select& select);
    SelectItem parseSelectItem();
    void parseFromList(Select& select);
    FromItem parseFromItem();
    std::string parseTableAlias();
    void parseOrderBy(Select& select);
    void refuseUnsupportedClause();

    ExprPtr parseExpression();
    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parseComparison();
    ExprPtr parsePredicateTail(ExprPtr left, bool negated);
    ExprPtr parseExists();
    // The SELECT of IN (SELECT ...) or EXISTS (SELECT ...), up to its closing parenthesis.
    std::unique_ptr<Select> parseConditionBlock();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parsePrimary();
    ExprPtr parseParenthesized();
    ExprPtr parseWordExpression();
    ExprPtr parseFunctionCall(const Token& name);
    ExprPtr parseCase();
    ExprPtr parseCast();
    bool parseOuterMarker();

    const Token& peek(std::size_t ahead = 0) const;
    const Token& advance();
    bool atKeyword(std::string_view keyword, std::size_t ahead = 0) const;
    bool acceptKeyword(std::string_view keyword);
    void expectKeyword(std::string_view keyword);
    bool atOperator(std::string_view op) const;
    bool accept(TokenKind kind);
    void expect(TokenKind kind, std::string_view what);
    std::string expectName(std::string_view what);
    bool atAliasWord() const;
    [[noreturn]] void fail(std::string_view expected) const;
    [[noreturn]] void refuse(const Token& token, std::string_view construct) const;
    void finish(Expr& e);

    std::string_view text_;
    std::vector<Token> tokens_;
    std::size_t current_ = 0;
    int depth_ = 0;
    std::size_t expressions_ = 0;
    std::size_t fromItems_ = 0;
};

// Whether `word` is reserved, so that it cannot be an alias.
bool isReservedWord(std::string_view word);

// Upper-cases ASCII letters.
std::string upperAscii(std::string_view text);

} // namespace travo::sql
