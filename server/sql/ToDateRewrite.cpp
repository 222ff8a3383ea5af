/*
 * Turns a TO_DATE call with constant arguments into a text literal in the stored date layout, so
 * the database never sees the call. The format is walked code by code while the value is read
 * alongside it; the collected parts are checked as a calendar date and then printed at fixed
 * width. Anything that does not fit ends in an `SqlError` at the position of the value or the
 * call.
 */
#include "server/sql/Rewrites.h"

#include "server/sql/Parser.h"
#include "server/sql/Translator.h"

#include <array>
#include <cstdio>

namespace travo::sql {

namespace {

struct DateParts {
    // Parts absent from the format keep these defaults. The year's 0 fails the final range check,
    // so a format without YYYY is refused.
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct FieldFormat {
    const char* code;
    int DateParts::*field;
    int maxDigits;
};

// No code here is the start of another, so the order of the entries does not affect which one
// matches.
constexpr std::array fieldFormats = {
    FieldFormat{"YYYY", &DateParts::year, 4}, FieldFormat{"HH24", &DateParts::hour, 2},
    FieldFormat{"MM", &DateParts::month, 2},  FieldFormat{"DD", &DateParts::day, 2},
    FieldFormat{"MI", &DateParts::minute, 2}, FieldFormat{"SS", &DateParts::second, 2},
};

// 2000 and 2024 are leap years, 1900 is not.
bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table.
int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

[[noreturn]] void invalid(std::size_t position, const std::string& what)
{
    throw SqlError(position, "to_date: " + what);
}

// Reads `value` as laid out by an Oracle format made of YYYY MM DD HH24 MI SS and separators.
DateParts parseDate(const std::string& value, const std::string& format, std::size_t position)
{
    DateParts parts;
    std::size_t v = 0;
    std::size_t f = 0;
    while (f < format.size()) {
        const FieldFormat* field = nullptr;
        for (const FieldFormat& candidate : fieldFormats) {
            if (format.compare(f, std::char_traits<char>::length(candidate.code), candidate.code)
                == 0) {
                field = &candidate;
                break;
            }
        }
        if (!field) {
            char separator = format[f];
            if (separator != '-' && separator != ':' && separator != ' ' && separator != '/')
                invalid(position, "the format '" + format + "' is not supported");
            if (v >= value.size() || value[v] != separator)
                invalid(position, "'" + value + "' does not match the format '" + format + "'");
            ++f;
            ++v;
            continue;
        }
        int number = 0;
        int digits = 0;
        // Takes as many digits as the field allows, so both '2024-3-5' with YYYY-MM-DD and
        // '20240305' with YYYYMMDD can be read.
        while (v < value.size() && digits < field->maxDigits && value[v] >= '0'
               && value[v] <= '9') {
            number = number * 10 + (value[v++] - '0');
            ++digits;
        }
        // A year needs all four digits; the other fields accept one or two.
        if (digits == 0 || (field->maxDigits == 4 && digits != 4))
            invalid(position, "'" + value + "' does not match the format '" + format + "'");
        parts.*(field->field) = number;
        f += std::char_traits<char>::length(field->code);
    }
    // Text left over after the format is used up is a mismatch, such as a time after a date-only
    // format.
    if (v != value.size())
        invalid(position, "'" + value + "' does not match the format '" + format + "'");
    // The month is tested before `daysInMonth` uses it. Hours, minutes and seconds need no lower
    // bound, since only digits were read and no sign can occur.
    if (parts.month < 1 || parts.month > 12 || parts.day < 1
        || parts.day > daysInMonth(parts.year, parts.month) || parts.hour > 23 || parts.minute > 59
        || parts.second > 59 || parts.year < 1)
        invalid(position, "'" + value + "' is not a valid date");
    return parts;
}

} // namespace

// Dates are stored as 'YYYY-MM-DD HH:MM:SS' text, so a constant to_date becomes that text.
void rewriteToDate(ExprPtr& e)
{
    if (e->kind != ExprKind::Function || as<FunctionCall>(*e)->name != "TO_DATE")
        return;
    auto* call = as<FunctionCall>(*e);
    const Expr& value = *call->args[0];
    const Expr& format = *call->args[1];
    if (format.kind != ExprKind::String
        || (value.kind != ExprKind::String && value.kind != ExprKind::Null))
        throw SqlError(e->position, "to_date is only supported with constant text arguments");
    // Both are copied now because assigning to `e` destroys the call, and `value` and `format`
    // with it.
    std::size_t position = e->position;
    std::size_t end = e->end;
    // A NULL date stays NULL, and its format text is not examined.
    if (value.kind == ExprKind::Null) {
        e = std::make_unique<NullLiteral>(position);
        e->end = end;
        return;
    }
    // The format is upper-cased, so 'yyyy-mm-dd' works too.
    DateParts parts = parseDate(as<StringLiteral>(value)->value,
                                upperAscii(as<StringLiteral>(format)->value), value.position);
    char text[64];
    // Zero padding makes text order equal date order: '2024-3-5' becomes '2024-03-05 00:00:00'.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.year, parts.month,
                  parts.day, parts.hour, parts.minute, parts.second);
    e = std::make_unique<StringLiteral>(position, text);
    e->end = end;
}

} // namespace travo::sql
