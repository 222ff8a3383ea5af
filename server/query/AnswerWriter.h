#pragma once

#include "server/query/QueryResult.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace travo::query {

// Writes the query answer as JSON text while the rows are stepped, so that an answer is held
// once, as its text: {"rows": [...], "columns": [...], "total": N}. Beyond maxBytes it refuses
// with QueryError instead of growing.
class AnswerWriter {
public:
    explicit AnswerWriter(std::size_t maxBytes);

    void beginRow();
    void addNull();
    void addInteger(std::int64_t value);
    void addReal(double value);
    void addText(std::string_view text);
    // Throws QueryError when the answer has grown past its limit.
    void endRow();

    // The finished text. Columns listed in asText had numbers written that now go out as text
    // (an expression column whose values turned out mixed).
    std::string finish(const std::vector<ResultColumn>& columns, std::int64_t total,
                       const std::vector<bool>& asText);

private:
    void separate();
    void quoteNumbersOf(const std::vector<bool>& asText);

    std::size_t maxBytes_;
    std::string text_;
    bool firstRow_ = true;
    bool firstValue_ = true;
};

// The text SQLite itself gives a REAL value.
std::string realAsText(double value);

// Appends text as a JSON string; invalid UTF-8 becomes U+FFFD, so that stored bytes never make
// an answer unreadable.
void appendJsonString(std::string& out, std::string_view text);

} // namespace travo::query
