/*
 * Pins down which texts the parameter reader takes as dates and numbers and which it refuses. Both
 * functions return an optional, so a refusal is an empty result and not a default value.
 */
#include "server/business/ParamReader.h"

#include <gtest/gtest.h>

namespace {

using travo::business::normaliseDateTime;
using travo::business::parseDecimal;

TEST(ParamReader, AcceptsTheDateFormsOfTheWorkstations)
{
    // A null second member marks a text that must be refused. The two 29 February entries differ
    // because 2024 is a leap year and 2026 is not.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-18", "2026-12-18 00:00:00"},
        {"2026/12/18", "2026-12-18 00:00:00"},
        {"2026/1/8", "2026-01-08 00:00:00"},
        {"2026-12-18 08:30", "2026-12-18 08:30:00"},
        {"2026-12-18 08:30:15", "2026-12-18 08:30:15"},
        {"2024-02-29", "2024-02-29 00:00:00"},
        {"2026-02-29", nullptr},
        {"2026-13-01", nullptr},
        {"2026-12-18 24:00", nullptr},
        {"2026-12/18", nullptr},
        {"18.12.2026", nullptr},
        {"2026-12-18x", nullptr},
        {"明天", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        auto date = normaliseDateTime(text);
        // The fallback text makes an unexpected refusal a readable failure instead of reading an
        // empty optional.
        if (expected)
            EXPECT_EQ(date.value_or("<refused>"), expected);
        else
            EXPECT_FALSE(date) << *date;
    }
}

TEST(ParamReader, NumbersArePlainDecimals)
{
    EXPECT_EQ(parseDecimal("12.50"), 12.5);
    EXPECT_EQ(parseDecimal("-3"), -3);
    EXPECT_EQ(parseDecimal(".5"), 0.5);
    // Exponents, nan and inf are listed because common C parsers such as strtod accept them.
    for (const char* text : {"", "abc", "1e3", "1,5", "nan", "inf", "12.5元", "."})
        EXPECT_FALSE(parseDecimal(text)) << text;
}

} // namespace
