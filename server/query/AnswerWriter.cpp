/*
 * Builds the JSON answer in one growing string. The constructor writes the opening of the rows
 * array, each row is framed by beginRow and endRow with the add calls between them, and finish
 * appends the columns and the total and hands the string out. Two flags decide where commas go, so
 * the calls have to come in that order. When finish is told that a column's numbers must be
 * strings, it goes over the rows already written once more and reads back the exact syntax the add
 * calls produced.
 */
#include "server/query/AnswerWriter.h"

#include "server/query/QueryError.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace travo::query {

namespace {

// quoteNumbersOf skips this many characters and writes them anew, so the constructor and that
// method must share the constant.
constexpr std::string_view kRowsOpening = "{\"rows\":[";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence starting at text[i], 0 when it is not one.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    // char may be signed; without the cast a byte such as 0xC3 would be negative and miss the
    // ranges below.
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte sequences begin at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
        // surrogate.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would lie
        // beyond U+10FFFF.
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off at the end of the text is never read past
    // it.
    if (i + length > text.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(at(i + k)))
            return 0;
    }
    return length;
}

void appendEscaped(std::string& out, unsigned char c)
{
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        char code[8];
        std::snprintf(code, sizeof code, "\\u%04x", c);
        out += code;
    }
}

bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Writes the shortest text that reads back as the same double: 0.1 stays 0.1, 3 becomes 3.0, 1e+20
// stays as it is. The value must be finite, which addReal checks.
void appendNumberText(std::string& out, double value)
{
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
    out += written;
    // A whole REAL stays recognisably a decimal, as it always went out.
    if (written.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

// Index just past the JSON string that starts at text[i] (a quote).
std::size_t skipString(const std::string& text, std::size_t i)
{
    // The character after a backslash is stepped over, so an escaped quote does not end the
    // string.
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return i;
}

// An integer keeps its digits untouched, since a double would lose some beyond 2^53. A real is
// read back and shortened to 15 digits, so 0.30000000000000004 becomes 0.3.
std::string numberAsText(std::string_view number)
{
    if (number.find_first_of(".eE") == std::string_view::npos)
        return std::string(number);
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return realAsText(value);
}

} // namespace

std::string realAsText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    std::string result = text;
    // 25 becomes 25.0, while 1e+20 is left alone; the n in the set keeps inf and nan from getting
    // a fraction.
    if (result.find_first_of(".eEn") == std::string::npos)
        result += ".0";
    return result;
}

void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII is copied in whole runs; only the byte that ends a run is looked at singly.
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80
               && !needsEscape(static_cast<unsigned char>(text[run])))
            ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size())
            break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            appendEscaped(out, c);
            ++i;
        } else if (std::size_t length = sequenceLength(text, i)) {
            out.append(text.data() + i, length);
            i += length;
        } else {
            // One replacement for each bad byte, then reading resumes at the next one, so a valid
            // character after it is kept.
            out += kReplacement;
            ++i;
        }
    }
    out += '"';
}

AnswerWriter::AnswerWriter(std::size_t maxBytes) : maxBytes_(maxBytes) { text_ = kRowsOpening; }

void AnswerWriter::beginRow()
{
    if (!firstRow_)
        text_ += ',';
    firstRow_ = false;
    firstValue_ = true;
    text_ += '[';
}

// Must run before a value is appended; the first value after beginRow gets no comma.
void AnswerWriter::separate()
{
    if (!firstValue_)
        text_ += ',';
    firstValue_ = false;
}

void AnswerWriter::addNull()
{
    separate();
    text_ += "null";
}

void AnswerWriter::addInteger(std::int64_t value)
{
    separate();
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, result.ptr);
}

void AnswerWriter::addReal(double value)
{
    separate();
    if (!std::isfinite(value))
        text_ += "null"; // JSON has no infinity
    else
        appendNumberText(text_, value);
}

void AnswerWriter::addText(std::string_view text)
{
    separate();
    appendJsonString(text_, text);
}

void AnswerWriter::endRow()
{
    text_ += ']';
    // Checked once per row, so the text can pass the limit by the length of a row before this
    // throws. The shift turns bytes into MiB.
    if (text_.size() > maxBytes_)
        throw QueryError("the answer would be larger than " + std::to_string(maxBytes_ >> 20)
                         + " MiB; ask for fewer rows or columns, page by page");
}

std::string AnswerWriter::finish(const std::vector<ResultColumn>& columns, std::int64_t total,
                                 const std::vector<bool>& asText)
{
    // The second pass costs a copy of the whole text, so it runs only when some column is marked,
    // and before the columns are appended, since it understands rows only.
    for (bool quoted : asText) {
        if (quoted) {
            quoteNumbersOf(asText);
            break;
        }
    }
    text_ += "],\"columns\":[";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            text_ += ',';
        text_ += "{\"name\":";
        appendJsonString(text_, columns[i].name);
        text_ += ",\"type\":\"";
        text_ += columnTypeName(columns[i].type);
        text_ += "\"}";
    }
    text_ += "],\"total\":";
    text_ += std::to_string(total);
    text_ += '}';
    // A member is not moved on return by itself. The text leaves the writer here, so finish ends
    // its use.
    return std::move(text_);
}

// Rewrites the rows written so far, turning the numbers of the given columns into strings.
// Only the rows' own syntax occurs here: arrays of null, numbers and strings, no blanks.
void AnswerWriter::quoteNumbersOf(const std::vector<bool>& asText)
{
    std::string rewritten;
    rewritten.reserve(text_.size() + text_.size() / 8);
    rewritten += kRowsOpening;
    std::size_t column = 0;
    std::size_t i = kRowsOpening.size();
    while (i < text_.size()) {
        const char c = text_[i];
        // Strings are copied whole, so digits, commas and brackets inside them are not taken for
        // syntax.
        if (c == '"') {
            std::size_t end = skipString(text_, i);
            rewritten.append(text_, i, end - i);
            i = end;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = text_.find_first_of(",]", i);
            std::string_view number(text_.data() + i, end - i);
            if (column < asText.size() && asText[column])
                appendJsonString(rewritten, numberAsText(number));
            else
                rewritten += number;
            i = end;
        } else {
            // The opening bracket of a row resets the count, which also undoes the comma between
            // rows. With column 0 marked, [1,"a",2.5] becomes ["1","a",2.5]; the letters of null
            // pass through here one by one.
            if (c == '[')
                column = 0;
            else if (c == ',')
                ++column;
            rewritten += c;
            ++i;
        }
    }
    text_ = std::move(rewritten);
}

} // namespace travo::query
