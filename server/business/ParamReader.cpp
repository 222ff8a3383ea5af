/*
 * Turns the text values of one posted row into checked values for the business methods. The
 * readers get their value through find and keep two failures apart: a missing required name throws
 * ParamError, while a value that breaks a rule refuses the row. Dates and decimals go through free
 * parsers that return nullopt on bad input, which the readers turn into a refusal. audit combines
 * the names in the post with the signed-in operator, if there is one.
 */
#include "server/business/ParamReader.h"

#include "server/business/ActingUser.h"
#include "server/business/Refusal.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace travo::business {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1..maxDigits digits at pos; advances pos.
std::optional<int> readNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
                              std::size_t maxDigits)
{
    std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && isDigit(text[pos]) && pos - start < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    // A digit still waiting at pos means the run is longer than maxDigits, so "123" read with a
    // maximum of 2 fails instead of giving 12. After a failure pos may already have moved, so
    // callers give up at that point.
    if (pos - start < minDigits || (pos < text.size() && isDigit(text[pos])))
        return std::nullopt;
    return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be known to be 1 to 12, as it indexes the table.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// The hour may have one digit, minutes and seconds need two, and seconds default to 0: "9:05"
// gives 9, 5, 0. A trailing colon as in "9:05:" fails because two digits must follow it. Text
// after the time is left for the caller to reject.
bool readTime(std::string_view text, std::size_t& pos, int& hour, int& minute, int& second)
{
    auto h = readNumber(text, pos, 1, 2);
    if (!h || pos >= text.size() || text[pos] != ':')
        return false;
    ++pos;
    auto m = readNumber(text, pos, 2, 2);
    if (!m)
        return false;
    std::optional<int> s = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        s = readNumber(text, pos, 2, 2);
        if (!s)
            return false;
    }
    hour = *h;
    minute = *m;
    second = *s;
    return hour < 24 && minute < 60 && second < 60;
}

} // namespace

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text) {
        // In UTF-8 every byte after the first of a character has the bit form 10xxxxxx. Skipping
        // those counts characters: "é" is the two bytes C3 A9 and counts as 1.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::optional<std::string> normaliseDateTime(std::string_view text)
{
    std::size_t pos = 0;
    auto year = readNumber(text, pos, 4, 4);
    if (!year || pos >= text.size() || (text[pos] != '-' && text[pos] != '/'))
        return std::nullopt;
    // The first separator is remembered and must come again, so "2024-03/05" is not accepted.
    char separator = text[pos++];
    auto month = readNumber(text, pos, 1, 2);
    if (!month || pos >= text.size() || text[pos] != separator)
        return std::nullopt;
    ++pos;
    auto day = readNumber(text, pos, 1, 2);
    // The order of these tests matters: the month's range is settled before daysInMonth uses it.
    // 29 February passes for 2024 and fails for 2023.
    if (!day || *year < 1 || *month < 1 || *month > 12 || *day < 1
        || *day > daysInMonth(*year, *month))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T')
            return std::nullopt;
        ++pos;
        // The whole text must be used up, so anything after the time makes the value invalid.
        if (!readTime(text, pos, hour, minute, second) || pos != text.size())
            return std::nullopt;
    }
    char formatted[64];
    // Zero padding gives each result the same width, so that string order equals time order:
    // "2024/2/9T9:05" becomes "2024-02-09 09:05:00".
    std::snprintf(formatted, sizeof formatted, "%04d-%02d-%02d %02d:%02d:%02d", *year, *month, *day,
                  hour, minute, second);
    return std::string(formatted);
}

std::optional<double> parseDecimal(std::string_view text)
{
    // This first pass settles the accepted form, because from_chars alone would also take
    // exponents such as "1e5" and words such as "inf". At least one digit is needed, so "5." and
    // ".5" pass but "." does not.
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        ++pos;
    std::size_t digits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
        ++digits;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
            ++digits;
        }
    }
    if (digits == 0 || pos != text.size())
        return std::nullopt;
    std::string_view number = text;
    // std::from_chars does not accept a leading plus sign, so it is removed; a minus sign stays.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A well-formed number can still be too large for a double; from_chars then reports an error
    // and the result is nullopt.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Returns the first entry with this name, or nullptr if there is none. The pointer leads into the
// row, which the reader holds by reference, so the row must outlive the reader and the pointer.
const std::string* ParamReader::find(std::string_view name) const
{
    for (const auto& [key, value] : row_) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

bool ParamReader::has(std::string_view name) const { return find(name) != nullptr; }

const std::string& ParamReader::required(std::string_view name) const
{
    const std::string* value = find(name);
    if (!value)
        throw ParamError("missing parameter " + std::string(name));
    return *value;
}

// An absent name throws ParamError through required, while an empty value refuses the row. A
// maxChars of 0 means no limit.
std::string ParamReader::requiredText(std::string_view name, std::size_t maxChars) const
{
    const std::string& value = required(name);
    if (value.empty())
        refuse(std::string(name) + " is empty");
    if (maxChars && characterCount(value) > maxChars)
        refuse(std::string(name) + " is too long");
    return value;
}

std::optional<std::string> ParamReader::optionalText(std::string_view name,
                                                     std::size_t maxChars) const
{
    const std::string* value = find(name);
    if (!value || value->empty())
        return std::nullopt;
    if (maxChars && characterCount(*value) > maxChars)
        refuse(std::string(name) + " is too long");
    return *value;
}

std::string ParamReader::flag(std::string_view name) const
{
    const std::string& value = required(name);
    if (value != "0" && value != "1")
        refuse(std::string(name) + " is not a flag");
    return value;
}

// The fallback is returned as given, without the check for "0" or "1".
std::string ParamReader::optionalFlag(std::string_view name, const std::string& fallback) const
{
    const std::string* value = find(name);
    if (!value || value->empty())
        return fallback;
    if (*value != "0" && *value != "1")
        refuse(std::string(name) + " is not a flag");
    return *value;
}

std::optional<double> ParamReader::optionalNumber(std::string_view name, double minimum,
                                                  double maximum) const
{
    const std::string* value = find(name);
    if (!value || value->empty())
        return std::nullopt;
    std::optional<double> number = parseDecimal(*value);
    // Both bounds are part of the range. Unreadable text and a number outside the range get the
    // same refusal.
    if (!number || *number < minimum || *number > maximum)
        refuse(std::string(name) + " is not a number in range");
    return number;
}

std::optional<std::string> ParamReader::optionalDate(std::string_view name) const
{
    const std::string* value = find(name);
    if (!value || value->empty())
        return std::nullopt;
    std::optional<std::string> date = normaliseDateTime(*value);
    if (!date)
        refuse(std::string(name) + " is not a date");
    return date;
}

std::string ParamReader::requiredDate(std::string_view name) const
{
    // Called for its exception alone: optionalDate returns nullopt for absent and empty values
    // alike, so a missing name has to be caught first.
    required(name);
    std::optional<std::string> date = optionalDate(name);
    if (!date)
        refuse(std::string(name) + " is empty");
    return *date;
}

AuditUser ParamReader::audit() const
{
    // All four names are checked, including those that are not used afterwards, so one overlong
    // field refuses the row even when another takes precedence.
    for (const char* name : {"LOG_USER_ID", "LAST_USER_ID", "LOG_USER_NAME", "LAST_USER"}) {
        if (const std::string* value = find(name); value && characterCount(*value) > kMaxAuditChars)
            refuse(std::string(name) + " is too long");
    }
    // An empty first value counts as absent and the second is tried. If neither has text the
    // result is an empty string, which checks on the user id must expect.
    auto first = [this](std::string_view a, std::string_view b) {
        const std::string* value = find(a);
        if (!value || value->empty())
            value = find(b);
        return value ? *value : std::string();
    };
    AuditUser named{first("LOG_USER_ID", "LAST_USER_ID"), first("LOG_USER_NAME", "LAST_USER"),
                    first("LAST_USER", "LOG_USER_NAME")};
    // Signed in, the session says who acted: the log always carries the operator, and a post
    // that names no one is filled in from the session (its names were checked on arrival).
    if (const auth::Operator* user = actingUser()) {
        // The session replaces the id and the logged name, but a posted lastUser stays. With
        // LAST_USER "Depot" the rows show "Depot" while the log names the operator.
        named.userId = user->userId;
        named.userName = user->userName;
        if (named.lastUser.empty())
            named.lastUser = user->userName;
    }
    return named;
}

} // namespace travo::business
