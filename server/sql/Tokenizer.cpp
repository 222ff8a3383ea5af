/*
 * Cuts statement text into tokens. `scanToken` picks a scanner from the first one or two
 * characters and reports trouble as a token kind; `tokenize` calls it from position to position,
 * drops blanks and comments, and turns the trouble kinds into `SqlError`. Lengths and positions
 * are in bytes, and the tokens are views into the input, so the text must outlive them.
 */
#include "server/sql/Tokenizer.h"

#include "server/sql/Translator.h"

#include <algorithm>
#include <string>

namespace travo::sql {

namespace {

// Plain ASCII ranges do not depend on the locale and accept any `char`, including negative values
// from UTF-8 bytes.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '$' || c == '#'; }

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The length includes both quotes, and doubled quotes stay doubled: 'it''s' is one token of 7
// bytes.
TokenScan scanQuoted(std::string_view text, std::size_t start, char quote, TokenKind kind)
{
    std::size_t i = start + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2; // doubled quote inside
                continue;
            }
            return {kind, i + 1 - start};
        }
        ++i;
    }
    return {TokenKind::Unterminated, text.size() - start};
}

TokenScan scanNumber(std::string_view text, std::size_t start)
{
    std::size_t i = start;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead with `j` and moves `i` only if the exponent has digits. In "1e+" `i` stays
        // on the e, which the check below then rejects.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    // A letter glued to a number ("12abc") is not a token of the language.
    if (i < text.size() && isWordChar(text[i]))
        return {TokenKind::Illegal, i + 1 - start};
    return {TokenKind::Number, i - start};
}

// A line comment ends before its newline, which is scanned as a blank next, or at the end of the
// text.
TokenScan scanComment(std::string_view text, std::size_t start)
{
    if (text[start] == '-') {
        std::size_t end = text.find('\n', start);
        return {TokenKind::Space, (end == std::string_view::npos ? text.size() : end) - start};
    }
    std::size_t end = text.find("*/", start + 2);
    if (end == std::string_view::npos)
        return {TokenKind::Unterminated, text.size() - start};
    return {TokenKind::Space, end + 2 - start};
}

TokenScan scanOperator(std::string_view text, std::size_t start)
{
    char c = text[start];
    char next = start + 1 < text.size() ? text[start + 1] : '\0';
    switch (c) {
    case '=':
    case '+':
    case '*':
    case '/':
        return {TokenKind::Operator, 1};
    case '-':
        return {TokenKind::Operator, 1};
    case '<':
        return {TokenKind::Operator, (next == '>' || next == '=') ? 2u : 1u};
    case '>':
        return {TokenKind::Operator, next == '=' ? 2u : 1u};
    case '!':
    case '^':
        if (next == '=')
            return {TokenKind::Operator, 2};
        return {TokenKind::Illegal, 1};
    case '|':
        if (next == '|')
            return {TokenKind::Operator, 2};
        return {TokenKind::Illegal, 1};
    default:
        return {TokenKind::Illegal, 1};
    }
}

// Length of the UTF-8 character starting at `position`, so messages quote whole characters.
std::size_t characterLength(std::string_view text, std::size_t position)
{
    // Unsigned, because a signed `char` would make bytes from 0x80 up negative and fail these
    // comparisons. A lead byte of 0xE5, for example, gives 3.
    auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A character cut off by the end of the text must not reach past it.
    return std::min(length, text.size() - position);
}

} // namespace

TokenScan scanToken(std::string_view text, std::size_t position)
{
    if (position >= text.size())
        return {TokenKind::End, 0};
    char c = text[position];
    char next = position + 1 < text.size() ? text[position + 1] : '\0';
    if (isBlank(c)) {
        std::size_t i = position;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        return {TokenKind::Space, i - position};
    }
    if ((c == '-' && next == '-') || (c == '/' && next == '*'))
        return scanComment(text, position);
    if (isLetter(c)) {
        std::size_t i = position;
        while (i < text.size() && isWordChar(text[i]))
            ++i;
        return {TokenKind::Word, i - position};
    }
    // A dot starts a number only when a digit follows: ".5" is a number, while the dot in "A.B"
    // goes on to the switch.
    if (isDigit(c) || (c == '.' && isDigit(next)))
        return scanNumber(text, position);
    switch (c) {
    case '\'':
        return scanQuoted(text, position, '\'', TokenKind::String);
    case '"':
        return scanQuoted(text, position, '"', TokenKind::QuotedIdentifier);
    case '(':
        return {TokenKind::LeftParen, 1};
    case ')':
        return {TokenKind::RightParen, 1};
    case ',':
        return {TokenKind::Comma, 1};
    case '.':
        return {TokenKind::Dot, 1};
    case ';':
        return {TokenKind::Semicolon, 1};
    default:
        break;
    }
    TokenScan op = scanOperator(text, position);
    // `scanOperator` reports one byte; widening it keeps a multi-byte character whole in the error
    // message.
    if (op.kind == TokenKind::Illegal)
        op.length = characterLength(text, position);
    return op;
}

std::vector<Token> tokenize(std::string_view text)
{
    // SQLite would end the statement at a NUL, so none may pass.
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw SqlError(nul, "the statement contains a NUL character");
    std::vector<Token> tokens;
    // A rough guess of four bytes per token, to save reallocations; the vector still grows if
    // needed.
    tokens.reserve(text.size() / 4 + 2);
    std::size_t position = 0;
    while (position < text.size()) {
        TokenScan scan = scanToken(text, position);
        std::string_view piece = text.substr(position, scan.length);
        if (scan.kind == TokenKind::Illegal)
            throw SqlError(position, "near \"" + std::string(piece) + "\": syntax error");
        // The first character tells which of the three was left open, since a comment starts with
        // neither quote.
        if (scan.kind == TokenKind::Unterminated)
            throw SqlError(position, "unterminated "
                                         + std::string(piece[0] == '\''  ? "string"
                                                       : piece[0] == '"' ? "quoted name"
                                                                         : "comment"));
        if (scan.kind != TokenKind::Space)
            tokens.push_back({scan.kind, position, piece});
        // Inside the text each scan is at least one byte long, so the loop ends.
        position += scan.length;
    }
    // The closing token sits at the text's size, which gives errors about a missing end a
    // position.
    tokens.push_back({TokenKind::End, text.size(), std::string_view()});
    return tokens;
}

} // namespace travo::sql
