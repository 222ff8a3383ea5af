#pragma once

#include <chrono>
#include <cstddef>

namespace travo::query {

struct QueryLimits {
    // A statement still running after this is interrupted and answered with an error.
    std::chrono::milliseconds statementTimeout{10000};
    // Most rows one answer may carry; a larger page, or "all rows" of a larger result, is
    // refused rather than cut short.
    std::size_t maxRows = 100000;
};

} // namespace travo::query
