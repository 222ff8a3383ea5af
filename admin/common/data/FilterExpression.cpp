/*
 * Compiles a filter text into a tree and tests rows against it. Lexer cuts the text into tokens,
 * Parser turns them into nodes by recursive descent, and accepts walks the finished tree for one
 * row, fetching field values through the caller's lookup. The tree is not changed after parsing,
 * so one parsed filter serves many rows. Syntax errors surface in parse as DataSetError; field
 * names are not checked there, but fieldNames lists them so that a caller can do it.
 */
#include "admin/common/data/FilterExpression.h"

#include "admin/common/data/FieldValue.h"

#include <QDateTime>
#include <QRegularExpression>

#include <optional>
#include <vector>

// And and Or have two children and Not has one; the other kinds are leaves that name a field. In a
// Compare node an empty rightField means that literal is the right side, and an invalid literal
// stands for NULL.
struct FilterExpression::Node {
    enum class Kind { And, Or, Not, Compare, Like, IsNull };
    Kind kind = Kind::Compare;
    QString op; // comparison operator
    QString field; // left side of a comparison
    QVariant literal; // right side when not a field
    QString rightField; // right side when a field
    bool negated = false; // for IS NOT NULL / NOT LIKE
    std::vector<std::shared_ptr<const Node>> children;
};

namespace {

using Node = FilterExpression::Node;
using NodePtr = std::shared_ptr<const Node>;

enum class TokenKind { Name, Text, Number, Operator, LeftParen, RightParen, End };

// The position is a zero-based index into the filter text; syntaxError adds one for the reader. A
// default token is the End token.
struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    int position = 0;
};

[[noreturn]] void syntaxError(const Token& token, const QString& expected)
{
    const QString near = token.kind == TokenKind::End ? QStringLiteral("结尾") : token.text;
    // The token and the expected text are filled in by one arg() call, because filter text often
    // holds "%" from LIKE patterns and must not be read as a placeholder.
    throw DataSetError(QStringLiteral("过滤条件在第 %1 个字符“%2”处有误：应为%3")
                           .arg(token.position + 1)
                           .arg(near, expected));
}

class Lexer {
public:
    explicit Lexer(const QString& text) : m_text(text) { }

    // The list closes with exactly one End token. Parser relies on it to look ahead without a
    // bounds check.
    std::vector<Token> tokens()
    {
        std::vector<Token> out;
        for (;;) {
            Token t = nextToken();
            out.push_back(t);
            if (t.kind == TokenKind::End)
                return out;
        }
    }

private:
    Token nextToken()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        t.position = static_cast<int>(m_pos);
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text[m_pos];
        if (c == '\'')
            return quoted(t);
        // There is no arithmetic in the dialect, so a minus directly before a digit is a sign: "C
        // >= -10" ends in the number "-10". A minus before anything else reaches oper and is
        // refused.
        if (c.isDigit() || (c == '-' && nextIsDigit()))
            return number(t);
        // isLetter follows Unicode, so Chinese field names need no brackets.
        if (c.isLetter() || c == '_' || c == '[')
            return name(t);
        if (c == '(' || c == ')') {
            ++m_pos;
            t.kind = c == '(' ? TokenKind::LeftParen : TokenKind::RightParen;
            t.text = c;
            return t;
        }
        return oper(t);
    }

    bool nextIsDigit() const { return m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit(); }

    Token quoted(Token t)
    {
        t.kind = TokenKind::Text;
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            if (m_text[m_pos] != '\'') {
                t.text += m_text[m_pos];
            } else if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                t.text += '\'';
                ++m_pos;
            } else {
                ++m_pos;
                return t;
            }
        }
        // The text ran out before the closing quote; the error points at the opening one and shows
        // everything from there.
        Token end;
        end.position = t.position;
        end.text = m_text.mid(t.position);
        end.kind = TokenKind::Text;
        syntaxError(end, QStringLiteral("结束的单引号"));
    }

    // Moves on while accepts takes the next character; the text is all from start.
    template <class Accepts> QString takeWhile(qsizetype start, Accepts accepts)
    {
        while (m_pos < m_text.size() && accepts(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    Token number(Token t)
    {
        t.kind = TokenKind::Number;
        // The first character is stepped over untested because it may be the minus sign, which the
        // test below would reject. start still includes it in the text.
        const qsizetype start = m_pos++;
        t.text = takeWhile(start, [](QChar c) { return c.isDigit() || c == '.'; });
        return t;
    }

    Token name(Token t)
    {
        t.kind = TokenKind::Name;
        // Brackets allow names with spaces or signs, such as [Order No]; the token holds the name
        // without them.
        if (m_text[m_pos] == '[') {
            const qsizetype close = m_text.indexOf(']', m_pos);
            if (close < 0) {
                t.text = m_text.mid(m_pos);
                syntaxError(t, QStringLiteral("“]”"));
            }
            t.text = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return t;
        }
        t.text = takeWhile(m_pos, [](QChar c) { return c.isLetterOrNumber() || c == '_'; });
        return t;
    }

    Token oper(Token t)
    {
        t.kind = TokenKind::Operator;
        // The two-character operators must come first, or "<=" would be read as "<" and leave a
        // stray "=".
        for (const char* op : {"<>", "<=", ">=", "!=", "=", "<", ">"}) {
            const QString s = QString::fromLatin1(op);
            if (m_text.mid(m_pos, s.size()) == s) {
                m_pos += s.size();
                // Both spellings of "not equal" become "<>", so compare has to know just one.
                t.text = s == QLatin1String("!=") ? QStringLiteral("<>") : s;
                return t;
            }
        }
        t.text = m_text[m_pos];
        syntaxError(t, QStringLiteral("比较运算符"));
    }

    QString m_text;
    qsizetype m_pos = 0;
};

// expression := term { OR term };  term := factor { AND factor };
// factor := NOT factor | '(' expression ')' | comparison
class Parser {
public:
    // Expects the list made by Lexer, with End as its last token; an empty list would break peek
    // and take. AND binds tighter than OR: "A = 1 or B = 2 and C = 3" becomes Or(A, And(B, C)).
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) { }

    NodePtr parseAll()
    {
        NodePtr root = expression();
        // expression stops at the first token it cannot use. In "A = 1 B = 2" that is the second
        // B, and without this test the rest of the filter would be dropped silently.
        if (peek().kind != TokenKind::End)
            syntaxError(peek(), QStringLiteral("“and”或“or”"));
        return root;
    }

private:
    // Bounds the recursion through parentheses and NOT, so that deeply nested text ends in a
    // syntax error instead of exhausting the stack. The outermost expression takes one level,
    // which leaves 199 for nesting. The counter is not restored when an error is thrown, as the
    // parser is finished then.
    static constexpr int kMaxDepth = 200;

    const Token& peek() const { return m_tokens[m_index]; }
    // Stays on the End token once it is reached, so m_index remains valid however often this is
    // called.
    Token take() { return m_tokens[m_index < m_tokens.size() - 1 ? m_index++ : m_index]; }

    // Moves on only when the word matches, so callers can try alternatives in turn. A quoted 'and'
    // is a Text token and is not taken for a keyword.
    bool takeKeyword(const char* word)
    {
        if (peek().kind == TokenKind::Name
            && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            take();
            return true;
        }
        return false;
    }

    NodePtr combine(Node::Kind kind, NodePtr left, NodePtr right)
    {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->children = {std::move(left), std::move(right)};
        return node;
    }

    NodePtr expression()
    {
        if (++m_depth > kMaxDepth)
            syntaxError(peek(), QStringLiteral("更少的括号"));
        NodePtr left = term();
        // Chains group to the left: "A or B or C" becomes Or(Or(A, B), C). The loop adds no
        // nesting depth.
        while (takeKeyword("or"))
            left = combine(Node::Kind::Or, left, term());
        --m_depth;
        return left;
    }

    NodePtr term()
    {
        NodePtr left = factor();
        while (takeKeyword("and"))
            left = combine(Node::Kind::And, left, factor());
        return left;
    }

    NodePtr factor()
    {
        if (takeKeyword("not")) {
            if (++m_depth > kMaxDepth)
                syntaxError(peek(), QStringLiteral("更短的条件"));
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Not;
            // Recursing into factor rather than expression makes NOT bind tighter than AND: "not A
            // = 1 and B = 2" negates the first comparison alone.
            node->children = {factor()};
            --m_depth;
            return node;
        }
        if (peek().kind == TokenKind::LeftParen) {
            take();
            NodePtr inner = expression();
            if (peek().kind != TokenKind::RightParen)
                syntaxError(peek(), QStringLiteral("“)”"));
            take();
            return inner;
        }
        return comparison();
    }

    NodePtr comparison()
    {
        if (peek().kind != TokenKind::Name || isKeyword(peek().text))
            syntaxError(peek(), QStringLiteral("字段名"));
        auto node = std::make_shared<Node>();
        node->field = take().text;
        if (takeKeyword("is")) {
            node->kind = Node::Kind::IsNull;
            node->negated = takeKeyword("not");
            if (!takeKeyword("null"))
                syntaxError(peek(), QStringLiteral("“null”"));
            return node;
        }
        // After a field name "not" can only introduce "like"; a NOT in front of a whole comparison
        // was already taken by factor.
        const bool notLike = takeKeyword("not");
        if (takeKeyword("like")) {
            node->kind = Node::Kind::Like;
            node->negated = notLike;
            if (peek().kind != TokenKind::Text)
                syntaxError(peek(), QStringLiteral("带引号的文本"));
            node->literal = take().text;
            return node;
        }
        if (notLike)
            syntaxError(peek(), QStringLiteral("“like”"));
        if (peek().kind != TokenKind::Operator)
            syntaxError(peek(), QStringLiteral("比较运算符"));
        node->op = take().text;
        rightSide(*node);
        return node;
    }

    void rightSide(Node& node)
    {
        // The token is taken before it is judged, so the error below names the offending token and
        // not the one after it.
        const Token t = take();
        switch (t.kind) {
        case TokenKind::Text:
            node.literal = t.text;
            return;
        case TokenKind::Number:
            // Numbers become doubles here, while quoted digits stay text; order converts either
            // one to suit the field on the left.
            node.literal = t.text.toDouble();
            return;
        case TokenKind::Name:
            if (t.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                return; // literal stays null
            if (!isKeyword(t.text)) {
                node.rightField = t.text;
                return;
            }
            break;
        default:
            break;
        }
        syntaxError(t, QStringLiteral("值"));
    }

    static bool isKeyword(const QString& word)
    {
        for (const char* k : {"and", "or", "not", "is", "like", "null"})
            if (word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    std::vector<Token> m_tokens;
    size_t m_index = 0;
    int m_depth = 0;
};

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Three-way comparison of a stored value with a literal or another field; nullopt
// when the two cannot be ordered.
std::optional<int> order(const QVariant& left, const QVariant& right)
{
    const auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    // The type of the left value decides how both are read. With a numeric field, C >= '10'
    // compares as numbers, and C >= 'abc' has no order.
    switch (left.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Int: {
        bool ok = false;
        const double r = right.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return sign(left.toDouble(), r);
    }
    case QMetaType::QDateTime: {
        // Both sides are brought to clock time before comparing. A bare date means midnight, so D
        // <= '2024-03-05' leaves out later times on that day.
        const QDateTime r = right.typeId() == QMetaType::QString
                                ? FieldValue::parseDateTime(right.toString())
                                : FieldValue::wallClock(right.toDateTime());
        if (!r.isValid())
            return std::nullopt;
        return sign(FieldValue::wallClock(left.toDateTime()), r);
    }
    // Texts are compared character by character, not by numeric value, so a text field holding
    // "10" sorts before "9".
    default:
        return sign(left.toString().compare(right.toString()), 0);
    }
}

bool compare(const QString& op, const QVariant& left, const QVariant& right)
{
    const bool leftNull = isNullValue(left);
    const bool rightNull = isNullValue(right);
    // Nulls are settled before order sees the values. For a null field, F <> 'D' is false, which
    // is why a filter that wants such rows adds "or F = NULL".
    if (leftNull || rightNull) {
        if (op == QLatin1String("="))
            return leftNull && rightNull;
        if (op == QLatin1String("<>"))
            return rightNull && !leftNull;
        return false;
    }
    const std::optional<int> c = order(left, right);
    // Values that cannot be ordered fail every operator, "<>" included.
    if (!c)
        return false;
    if (op == QLatin1String("="))
        return *c == 0;
    if (op == QLatin1String("<>"))
        return *c != 0;
    if (op == QLatin1String("<"))
        return *c < 0;
    if (op == QLatin1String(">"))
        return *c > 0;
    if (op == QLatin1String("<="))
        return *c <= 0;
    // The lexer lets no other operator through, so this is ">=".
    return *c >= 0;
}

bool like(const QVariant& value, const QString& pattern)
{
    if (isNullValue(value))
        return false;
    // The pattern becomes a regular expression: "a.b%" turns into "a\.b.*", where escaping keeps
    // the dot literal.
    QString rx;
    for (const QChar c : pattern) {
        if (c == '%')
            rx += QStringLiteral(".*");
        else if (c == '_')
            rx += '.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern cover the whole value, so 'X%' does not match "AX1". The option
    // lets "%" and "_" match line breaks too.
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(value.toString()).hasMatch();
}

// Logic is plain true or false, without SQL's third "unknown" state. With A null, "A = 1" is false
// and so "not (A = 1)" is true.
bool evaluate(const Node& node, const FilterExpression::FieldLookup& lookup)
{
    switch (node.kind) {
    case Node::Kind::And:
        return evaluate(*node.children[0], lookup) && evaluate(*node.children[1], lookup);
    case Node::Kind::Or:
        return evaluate(*node.children[0], lookup) || evaluate(*node.children[1], lookup);
    case Node::Kind::Not:
        return !evaluate(*node.children[0], lookup);
    case Node::Kind::IsNull:
        // Comparing with negated flips the result for IS NOT NULL; the LIKE case uses the same
        // device.
        return isNullValue(lookup(node.field)) != node.negated;
    case Node::Kind::Like: { // null matches neither "like" nor "not like"
        const QVariant value = lookup(node.field);
        return !isNullValue(value) && like(value, node.literal.toString()) != node.negated;
    }
    case Node::Kind::Compare: {
        const QVariant right = node.rightField.isEmpty() ? node.literal : lookup(node.rightField);
        return compare(node.op, lookup(node.field), right);
    }
    }
    return false;
}

// Names come in the order they are written and repeats are kept: "A = 1 or A = B" gives A, A, B.
void collectNames(const Node& node, QStringList& out)
{
    if (!node.field.isEmpty())
        out << node.field;
    if (!node.rightField.isEmpty())
        out << node.rightField;
    for (const NodePtr& child : node.children)
        collectNames(*child, out);
}

} // namespace

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
// Declaring the moves rules out copying. A moved-from filter has no root and therefore accepts
// every row.
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

FilterExpression FilterExpression::parse(const QString& text)
{
    FilterExpression result;
    // Blank text must be caught here, since the parser would complain of a missing field name.
    if (text.trimmed().isEmpty())
        return result;
    result.m_root = Parser(Lexer(text).tokens()).parseAll();
    return result;
}

bool FilterExpression::isEmpty() const { return !m_root; }

QStringList FilterExpression::fieldNames() const
{
    QStringList names;
    if (m_root)
        collectNames(*m_root, names);
    return names;
}

bool FilterExpression::accepts(const FieldLookup& lookup) const
{
    // Without a root the lookup is not called at all.
    return !m_root || evaluate(*m_root, lookup);
}
