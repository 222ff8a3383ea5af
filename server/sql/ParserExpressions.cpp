// Expression grammar of Parser, with Oracle's precedence:
// OR < AND < NOT < comparison, IS, LIKE, BETWEEN, IN < + - || < * / < unary sign.

#include "server/sql/Parser.h"

#include "server/sql/Translator.h"

#include <charconv>

namespace travo::sql {

namespace {

// Expects the token with its surrounding quotes, which the loop bounds leave out. For 'it''s',
// seven characters long, it copies i and t, copies the quote at index 3, skips the one at index 4
// and copies s, giving it's. The token '' gives an empty value.
std::string unquote(std::string_view token)
{
    std::string value;
    value.reserve(token.size());
    for (std::size_t i = 1; i + 1 < token.size(); ++i) {
        value += token[i];
        if (token[i] == '\'')
            ++i; // the second quote of a doubled pair
    }
    return value;
}

// An empty result means "not a comparison", which is no error. parseComparison uses it both to
// find its operator and to notice a second one.
std::optional<BinaryOp> comparisonOperator(const Token& token)
{
    if (token.kind != TokenKind::Operator)
        return std::nullopt;
    std::string_view t = token.text;
    if (t == "=")
        return BinaryOp::Equal;
    if (t == "<>" || t == "!=" || t == "^=")
        return BinaryOp::NotEqual;
    if (t == "<")
        return BinaryOp::Less;
    if (t == "<=")
        return BinaryOp::LessEqual;
    if (t == ">")
        return BinaryOp::Greater;
    if (t == ">=")
        return BinaryOp::GreaterEqual;
    return std::nullopt;
}

} // namespace

// Entry point for a whole expression, and the place where nesting is counted: parentheses,
// function arguments and the parts of CASE come back through here, each one level deeper until it
// returns.
ExprPtr Parser::parseExpression()
{
    DepthGuard guard(*this);
    return parseOr();
}

ExprPtr Parser::parseOr()
{
    ExprPtr left = parseAnd();
    ChainGuard chain(*this);
    while (atKeyword("OR")) {
        chain.link();
        std::size_t position = advance().position;
        left = std::make_unique<BinaryExpr>(position, BinaryOp::Or, std::move(left), parseAnd());
        // The node was built with the position of the OR keyword; its span has to begin where its
        // left operand begins, as with the other binary operators.
        left->position = as<BinaryExpr>(*left)->left->position;
        finish(*left);
    }
    return left;
}

// Builds to the left: a AND b AND c becomes (a AND b) AND c. The AND inside BETWEEN does not reach
// this loop, because parsePredicateTail consumes it first.
ExprPtr Parser::parseAnd()
{
    ExprPtr left = parseNot();
    ChainGuard chain(*this);
    while (atKeyword("AND")) {
        chain.link();
        advance();
        // Read before `left` is handed to the new node, after which the pointer may no longer be
        // used.
        std::size_t position = left->position;
        left = std::make_unique<BinaryExpr>(position, BinaryOp::And, std::move(left), parseNot());
        finish(*left);
    }
    return left;
}

// NOT takes a whole comparison as its operand, so NOT a = b means NOT (a = b). NOT EXISTS becomes
// one ExistsExpr with its negated flag set, not a UnaryExpr around it.
ExprPtr Parser::parseNot()
{
    if (atKeyword("NOT") && atKeyword("EXISTS", 1)) {
        std::size_t position = advance().position;
        ExprPtr e = parseExists();
        as<ExistsExpr>(*e)->negated = true;
        // parseExists set the span from EXISTS onwards. Only the start has to move back to NOT;
        // the end is already right.
        e->position = position;
        return e;
    }
    if (atKeyword("NOT")) {
        // The operand is parsed by direct recursion, without passing through parseExpression, so a
        // run of NOTs has to count its own levels.
        DepthGuard guard(*this);
        std::size_t position = advance().position;
        auto e = std::make_unique<UnaryExpr>(position, UnaryOp::Not, parseNot());
        finish(*e);
        return e;
    }
    if (atKeyword("EXISTS"))
        return parseExists();
    return parseComparison();
}

// Without a comparison or predicate the plain value is returned as it is. Conditions and values
// share this path, so the parser itself accepts "a = b" wherever it accepts an expression, even in
// a select list.
ExprPtr Parser::parseComparison()
{
    ExprPtr left = parseAdditive();
    if (auto op = comparisonOperator(peek())) {
        advance();
        if (atKeyword("ANY") || atKeyword("ALL") || atKeyword("SOME"))
            refuse(peek(), "comparisons with " + upperAscii(peek().text) + " are not supported");
        std::size_t position = left->position;
        auto e = std::make_unique<BinaryExpr>(position, *op, std::move(left), parseAdditive());
        finish(*e);
        // Comparisons do not chain: in a < b < c the second operator is refused here. Chaining
        // would need parentheses around the first comparison.
        if (comparisonOperator(peek()))
            fail("AND, OR or the end of the condition");
        return e;
    }
    if (atKeyword("IS")) {
        advance();
        bool negated = acceptKeyword("NOT");
        expectKeyword("NULL");
        std::size_t position = left->position;
        auto e = std::make_unique<IsNullExpr>(position, std::move(left), negated);
        finish(*e);
        return e;
    }
    // NOT is consumed only if a predicate word follows it. Otherwise it stays the current token
    // and the caller reports it.
    if (atKeyword("NOT")
        && (atKeyword("BETWEEN", 1) || atKeyword("IN", 1) || atKeyword("LIKE", 1))) {
        advance();
        return parsePredicateTail(std::move(left), true);
    }
    if (atKeyword("BETWEEN") || atKeyword("IN") || atKeyword("LIKE"))
        return parsePredicateTail(std::move(left), false);
    return left;
}

// Expects the cursor on BETWEEN, IN or LIKE, with any NOT already consumed and passed as
// `negated`. The node starts at the position of its left operand.
ExprPtr Parser::parsePredicateTail(ExprPtr left, bool negated)
{
    std::size_t position = left->position;
    if (acceptKeyword("BETWEEN")) {
        auto e = std::make_unique<BetweenExpr>(position);
        e->operand = std::move(left);
        e->negated = negated;
        // The bounds are parsed at the additive level so that parsing stops at AND. In x BETWEEN 1
        // AND 2 AND y = 3, the first AND separates the bounds and the second is left for parseAnd.
        e->low = parseAdditive();
        expectKeyword("AND");
        e->high = parseAdditive();
        finish(*e);
        return e;
    }
    if (acceptKeyword("IN")) {
        auto e = std::make_unique<InListExpr>(position);
        e->operand = std::move(left);
        e->negated = negated;
        expect(TokenKind::LeftParen, "\"(\"");
        if (atKeyword("SELECT")) {
            // The operand moves from the list node into a new InSubqueryExpr, and the list node is
            // dropped. parseConditionBlock has consumed the closing parenthesis by the time finish
            // sets the end.
            auto in = std::make_unique<InSubqueryExpr>(position, std::move(e->operand),
                                                       parseConditionBlock(), negated);
            finish(*in);
            return in;
        }
        // At least one value is required: IN () fails in parseAdditive, which finds no expression
        // at the closing parenthesis.
        do {
            if (e->items.size() == maxListItems)
                refuse(peek(),
                       "an IN list may have at most " + std::to_string(maxListItems) + " values");
            e->items.push_back(parseAdditive());
        } while (accept(TokenKind::Comma));
        expect(TokenKind::RightParen, "\",\" or \")\"");
        finish(*e);
        return e;
    }
    expectKeyword("LIKE");
    auto e = std::make_unique<LikeExpr>(position);
    e->operand = std::move(left);
    e->negated = negated;
    e->pattern = parseAdditive();
    if (acceptKeyword("ESCAPE"))
        e->escape = parseAdditive();
    finish(*e);
    return e;
}

// The caller must have seen EXISTS, as the first token is consumed unchecked. The result is not
// negated; parseNot sets that flag afterwards.
ExprPtr Parser::parseExists()
{
    std::size_t position = advance().position;
    expect(TokenKind::LeftParen, "\"(\"");
    if (!atKeyword("SELECT"))
        fail("SELECT");
    auto e = std::make_unique<ExistsExpr>(position, parseConditionBlock(), false);
    finish(*e);
    return e;
}

std::unique_ptr<Select> Parser::parseConditionBlock()
{
    std::unique_ptr<Select> block = parseSelect();
    // parseSelect accepts ORDER BY for every SELECT, since the statement itself and subqueries in
    // FROM may have one. The restriction for conditions is therefore applied afterwards, pointing
    // at the first sort expression.
    if (!block->orderBy.empty())
        throw SqlError(block->orderBy.front().expr->position,
                       "ORA-00907: a subquery of IN or EXISTS cannot be ordered; remove its "
                       "ORDER BY");
    expect(TokenKind::RightParen, "\")\"");
    return block;
}

// The three operators have equal rank and group to the left: 10 - 4 - 3 is (10 - 4) - 3, and a ||
// b - c is (a || b) - c. Each operator costs one level of depth, because each adds one to the
// tree.
ExprPtr Parser::parseAdditive()
{
    ExprPtr left = parseMultiplicative();
    ChainGuard chain(*this);
    while (atOperator("+") || atOperator("-") || atOperator("||")) {
        chain.link();
        std::string_view t = advance().text;
        BinaryOp op = t == "+" ? BinaryOp::Add : t == "-" ? BinaryOp::Subtract : BinaryOp::Concat;
        std::size_t position = left->position;
        left = std::make_unique<BinaryExpr>(position, op, std::move(left), parseMultiplicative());
        finish(*left);
    }
    return left;
}

// A star counts as multiplication only after an operand. The stars of a select list and of a call
// such as COUNT(*) are recognized by their own methods before an expression is begun.
ExprPtr Parser::parseMultiplicative()
{
    ExprPtr left = parseUnary();
    ChainGuard chain(*this);
    while (atOperator("*") || atOperator("/")) {
        chain.link();
        BinaryOp op = advance().text == "*" ? BinaryOp::Multiply : BinaryOp::Divide;
        std::size_t position = left->position;
        left = std::make_unique<BinaryExpr>(position, op, std::move(left), parseUnary());
        finish(*left);
    }
    return left;
}

// A sign binds tighter than multiplication, so -a * b is (-a) * b. Literals carry no sign: -5
// becomes a Minus node over the number 5. Repeated signs recurse here directly and so need a guard
// of their own.
ExprPtr Parser::parseUnary()
{
    if (atOperator("-") || atOperator("+")) {
        DepthGuard guard(*this);
        const Token& sign = advance();
        UnaryOp op = sign.text == "-" ? UnaryOp::Minus : UnaryOp::Plus;
        auto e = std::make_unique<UnaryExpr>(sign.position, op, parseUnary());
        finish(*e);
        return e;
    }
    return parsePrimary();
}

ExprPtr Parser::parsePrimary()
{
    const Token& token = peek();
    switch (token.kind) {
    case TokenKind::Number: {
        advance();
        // The number keeps its spelling from the statement; no conversion takes place that could
        // round or overflow.
        auto e = std::make_unique<NumberLiteral>(token.position, std::string(token.text));
        finish(*e);
        return e;
    }
    case TokenKind::String: {
        advance();
        auto e = std::make_unique<StringLiteral>(token.position, unquote(token.text));
        finish(*e);
        return e;
    }
    case TokenKind::LeftParen:
        return parseParenthesized();
    case TokenKind::Word:
        return parseWordExpression();
    default:
        // Also reached by quoted names, for which fail gives the message about quoting instead of
        // this one.
        fail("an expression");
    }
}

// Parentheses get no node of their own; the shape of the tree carries the grouping. Only the span
// of the inner expression grows to include them.
ExprPtr Parser::parseParenthesized()
{
    std::size_t position = advance().position;
    if (atKeyword("SELECT"))
        refuse(peek(), "subqueries inside expressions are not supported");
    ExprPtr inner = parseExpression();
    if (peek().kind == TokenKind::Comma)
        refuse(peek(), "lists of values outside IN are not supported");
    expect(TokenKind::RightParen, "\")\"");
    // Keep the parenthesis in the source span, so that labels read as written.
    inner->position = position;
    // The second finish moves the end past the closing parenthesis. In (a + b) * c the product
    // takes its start from its left operand, so without the wider span it would begin at a and
    // lose the opening parenthesis.
    finish(*inner);
    return inner;
}

// Consumes the marker whole or not at all. The third token decides: in f(+1) a number follows the
// plus, so the parenthesis is left to open an argument list.
bool Parser::parseOuterMarker()
{
    if (peek().kind == TokenKind::LeftParen && peek(1).kind == TokenKind::Operator
        && peek(1).text == "+" && peek(2).kind == TokenKind::RightParen) {
        advance();
        advance();
        advance();
        return true;
    }
    return false;
}

// Words with a meaning or message of their own are tested before the general check for reserved
// words, which would turn them all into "expected an expression". CAST is not reserved and counts
// as the construct only before a parenthesis; otherwise it may name a column.
ExprPtr Parser::parseWordExpression()
{
    const Token& token = peek();
    if (atKeyword("NULL")) {
        advance();
        auto e = std::make_unique<NullLiteral>(token.position);
        finish(*e);
        return e;
    }
    if (atKeyword("CASE"))
        return parseCase();
    if (atKeyword("CAST") && peek(1).kind == TokenKind::LeftParen)
        return parseCast();
    if (atKeyword("PRIOR"))
        refuse(token, upperAscii(token.text) + " is not supported");
    if (atKeyword("EXISTS"))
        refuse(token, "EXISTS is a condition: it cannot be a value");
    if (isReservedWord(token.text))
        fail("an expression");
    advance();
    // The marker has to be tried before the function call, since both begin with a parenthesis:
    // a(+) is a marked column, a(1) a call.
    bool marked = parseOuterMarker();
    if (!marked && peek().kind == TokenKind::LeftParen)
        return parseFunctionCall(token);
    auto column = std::make_unique<ColumnRef>(token.position);
    column->name = upperAscii(token.text);
    if (!marked && peek().kind == TokenKind::Dot) {
        advance();
        if (peek().kind == TokenKind::Operator && peek().text == "*")
            refuse(peek(), "\"*\" is only allowed in the select list");
        // Only the dot shows that the first word was a qualifier. For t.a(+) the name T moves to
        // the qualifier, A becomes the name, and the marker is looked for again after it.
        column->qualifier = column->name;
        column->name = expectName("a column name");
        if (peek().kind == TokenKind::Dot)
            refuse(peek(), "names with more than one qualifier are not supported");
        marked = parseOuterMarker();
        if (!marked && peek().kind == TokenKind::LeftParen)
            refuse(peek(), "functions of packages are not supported");
    }
    column->outerMarker = marked;
    finish(*column);
    // Only the unqualified word is the pseudocolumn; t.ROWNUM remains an ordinary column
    // reference. The ColumnRef built so far is discarded, though its finish has already been
    // counted.
    if (column->qualifier.empty() && column->name == "ROWNUM") {
        if (marked)
            refuse(token, "ROWNUM cannot carry an outer-join marker");
        auto e = std::make_unique<RowNumExpr>(token.position);
        finish(*e);
        return e;
    }
    return column;
}

// The name has been consumed and the cursor is on the opening parenthesis. No list of known
// functions is consulted here, so any unreserved word followed by a parenthesis becomes a call.
ExprPtr Parser::parseFunctionCall(const Token& name)
{
    auto call = std::make_unique<FunctionCall>(name.position, upperAscii(name.text));
    expect(TokenKind::LeftParen, "\"(\"");
    if (peek().kind == TokenKind::RightParen) {
        advance();
        finish(*call);
        return call;
    }
    // The star must be the only argument, hence the look at the token after it.
    if (atOperator("*") && peek(1).kind == TokenKind::RightParen) {
        advance();
        call->star = true;
    } else {
        if (acceptKeyword("DISTINCT") || acceptKeyword("UNIQUE"))
            call->distinct = true;
        else
            acceptKeyword("ALL");
        do {
            call->args.push_back(parseExpression());
        } while (accept(TokenKind::Comma));
    }
    expect(TokenKind::RightParen, "\",\" or \")\"");
    if (atKeyword("OVER"))
        refuse(peek(), "analytic functions (OVER) are not supported");
    finish(*call);
    return call;
}

// Covers both forms: CASE x WHEN 1 ... stores x as the operand, while CASE WHEN x = 1 ... leaves
// the operand unset. At least one WHEN is required; ELSE may be missing, and elseResult then stays
// unset.
ExprPtr Parser::parseCase()
{
    DepthGuard guard(*this);
    auto e = std::make_unique<CaseExpr>(advance().position);
    if (!atKeyword("WHEN"))
        e->operand = parseExpression();
    if (!atKeyword("WHEN"))
        fail("WHEN");
    while (acceptKeyword("WHEN")) {
        // The condition is kept in a local because THEN must be consumed before the result is
        // parsed.
        ExprPtr when = parseExpression();
        expectKeyword("THEN");
        e->whens.emplace_back(std::move(when), parseExpression());
    }
    if (acceptKeyword("ELSE"))
        e->elseResult = parseExpression();
    expectKeyword("END");
    finish(*e);
    return e;
}

ExprPtr Parser::parseCast()
{
    auto e = std::make_unique<CastExpr>(advance().position);
    expect(TokenKind::LeftParen, "\"(\"");
    e->operand = parseExpression();
    expectKeyword("AS");
    e->typeName = expectName("a type name");
    // The whole token must be an integer that fits an int. For 10.5, from_chars stops at the
    // point, so ptr is not at the end and the token is refused; 99999999999 is refused through ec
    // as out of range.
    auto readInt = [this](std::string_view what) {
        const Token& token = peek();
        int value = 0;
        auto [ptr, ec] =
            std::from_chars(token.text.data(), token.text.data() + token.text.size(), value);
        if (token.kind != TokenKind::Number || ec != std::errc()
            || ptr != token.text.data() + token.text.size())
            fail(what);
        advance();
        return value;
    };
    if (accept(TokenKind::LeftParen)) {
        // NUMBER(10,2) gives precision 10 and scale 2. VARCHAR2(20 CHAR) gives precision 20 alone:
        // BYTE or CHAR is accepted but not recorded in the tree.
        e->precision = readInt("a length");
        if (accept(TokenKind::Comma))
            e->scale = readInt("a scale");
        if (!acceptKeyword("BYTE"))
            acceptKeyword("CHAR");
        expect(TokenKind::RightParen, "\")\"");
    }
    // Closes the CAST itself; the parenthesis of the type's length, if there was one, is already
    // consumed.
    expect(TokenKind::RightParen, "\")\"");
    finish(*e);
    return e;
}

} // namespace travo::sql
