#pragma once

#include <chrono>
#include <cstddef>

namespace travo::query {

struct QueryLimits {
    // A request still running after this (translation, the statement, writing the answer) is
    // stopped and answered with an error.
    std::chrono::milliseconds statementTimeout{10000};
    // Most rows one answer may carry; a larger page, or "all rows" of a larger result, is
    // refused rather than cut short.
    std::size_t maxRows = 100000;
    // Most bytes of one answer's text; a larger one is refused, not cut short.
    std::size_t maxAnswerBytes = 64 * 1024 * 1024;
};

} // namespace travo::query
