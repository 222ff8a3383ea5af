#pragma once

#include "server/sql/Token.h"

#include <string_view>
#include <vector>

namespace travo::sql {

// Scans the token starting at `position`; pure, never throws.
TokenScan scanToken(std::string_view text, std::size_t position);

// Splits a statement into tokens without blanks and comments, ending with an End token.
// Throws SqlError for an illegal character or an unterminated string or comment.
std::vector<Token> tokenize(std::string_view text);

} // namespace travo::sql
