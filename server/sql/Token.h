#pragma once

#include <cstddef>
#include <string_view>

namespace travo::sql {

enum class TokenKind {
    Space, // blanks and comments
    Word, // identifier or keyword
    QuotedIdentifier, // "..."
    String, // '...'
    Number,
    Operator, // = <> != ^= < > <= >= + - * / ||
    LeftParen,
    RightParen,
    Comma,
    Dot,
    Semicolon,
    End,
    Illegal, // a character outside the language
    Unterminated, // a string, quoted name or comment without its end
};

// The result of scanning one token: its kind and its length in bytes.
struct TokenScan {
    TokenKind kind;
    std::size_t length;
};

// A token of a tokenized statement.
struct Token {
    TokenKind kind;
    std::size_t position;
    std::string_view text;
};

} // namespace travo::sql
