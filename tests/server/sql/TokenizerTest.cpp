/*
 * Checks the kind and byte length of single tokens, then the positions in a fully split text.
 */
#include "server/sql/Tokenizer.h"

#include <gtest/gtest.h>

namespace travo::sql {

namespace {

struct ScanCase {
    const char* text;
    TokenKind kind;
    std::size_t length;
};

TEST(TokenizerTest, ScansOneTokenAtATime)
{
    // A doubled quote stays inside its string, so 'it''s' is one token of 7 bytes. A line comment
    // ends before its newline. An illegal non-ASCII character is taken whole: 3 bytes in UTF-8.
    const ScanCase cases[] = {
        {"'it''s' rest", TokenKind::String, 7},
        {"'open", TokenKind::Unterminated, 5},
        {"Union_CODE+1", TokenKind::Word, 10},
        {"A$B#C x", TokenKind::Word, 5},
        {"12.5e-3)", TokenKind::Number, 7},
        {".5", TokenKind::Number, 2},
        {"12abc", TokenKind::Illegal, 3},
        {"<>'D'", TokenKind::Operator, 2},
        {"<='D'", TokenKind::Operator, 2},
        {"||B", TokenKind::Operator, 2},
        {"|B", TokenKind::Illegal, 1},
        {"-- to the end\nX", TokenKind::Space, 13},
        {"/* hint */X", TokenKind::Space, 10},
        {"/* open", TokenKind::Unterminated, 7},
        {"\"Name\"", TokenKind::QuotedIdentifier, 6},
        {"集团", TokenKind::Illegal, 3},
        {"", TokenKind::End, 0},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.text);
        TokenScan scan = scanToken(c.text, 0);
        EXPECT_EQ(scan.kind, c.kind);
        EXPECT_EQ(scan.length, c.length);
    }
}

TEST(TokenizerTest, SplitsAMarkerWrittenWithBlanks)
{
    std::vector<Token> tokens = tokenize("B.X ( + )");
    // Asserted rather than expected, because the lines below index into the vector. Blanks produce
    // no tokens, yet positions still count them: the plus sits at offset 6.
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[3].kind, TokenKind::LeftParen);
    EXPECT_EQ(tokens[4].text, "+");
    EXPECT_EQ(tokens[4].position, 6u);
    EXPECT_EQ(tokens[6].kind, TokenKind::End);
}

} // namespace

} // namespace travo::sql
