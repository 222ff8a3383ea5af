/*
 * Steps a prepared SQLite statement and writes its rows into an answer, working out a name and a
 * type for each column on the way. Names and declared types are fixed at construction; read then
 * takes the result in one pass, while readPart takes it piece by piece. Both record what kinds of
 * values the expression columns held and settle those columns' types at the end, so these types,
 * and numbersAsText, mean something only after a read.
 */
#include "server/query/ResultReader.h"

#include "server/query/QueryError.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string_view>

namespace travo::query {

namespace {

std::string toUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Declared type of a column that comes straight from a table; nullopt for expressions.
std::optional<ColumnType> declaredType(const char* declared)
{
    if (!declared || !*declared)
        return std::nullopt;
    // The order of the tests decides: TIMESTAMP is a datetime through TIME, BIGINT an integer, and
    // VARCHAR(20) matches nothing and ends as a string.
    std::string type = toUpper(declared);
    if (contains(type, "DATE") || contains(type, "TIME"))
        return ColumnType::Datetime;
    if (contains(type, "INT"))
        return ColumnType::Integer;
    if (contains(type, "NUMERIC") || contains(type, "REAL") || contains(type, "DECIMAL")
        || contains(type, "NUMBER") || contains(type, "DOUBLE") || contains(type, "FLOAT"))
        return ColumnType::Number;
    return ColumnType::String;
}

// Engine names, upper-cased, repeats suffixed: used only when the translator's labels do not
// fit the statement.
std::vector<std::string> engineLabels(sqlite3_stmt* statement)
{
    std::vector<std::string> labels;
    std::set<std::string> seen;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        std::string base = toUpper(sqlite3_column_name(statement, i));
        std::string name = base;
        // Counts up until the name is free, so columns id, ID and id become ID, ID_1 and ID_2, and
        // a column really named ID_1 is not doubled either.
        for (int n = 1; seen.count(name); ++n)
            name = base + "_" + std::to_string(n);
        seen.insert(name);
        labels.push_back(name);
    }
    return labels;
}

// A date stored without its time of day still goes out in the full form.
std::string normalisedDateTime(std::string text)
{
    // Only the length and the two dashes are looked at: 2024-03-05 becomes 2024-03-05 00:00:00,
    // and any other text passes unchanged.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        text += " 00:00:00";
    return text;
}

// The value as the engine holds its text, read in place.
std::string_view columnText(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its length because fetching may convert the value, and the byte
    // count must be that of the converted form. The view lasts only until the statement is stepped
    // again.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

} // namespace

const char* columnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::String:
        return "string";
    case ColumnType::Integer:
        return "integer";
    case ColumnType::Number:
        return "number";
    case ColumnType::Datetime:
        return "datetime";
    }
    return "string";
}

ResultReader::ResultReader(db::Statement& statement, const std::vector<std::string>& labels,
                           std::size_t maxRows, std::function<void()> checkTime)
    : statement_(statement), maxRows_(maxRows), checkTime_(std::move(checkTime))
{
    setUpColumns(labels);
}

void ResultReader::setUpColumns(const std::vector<std::string>& labels)
{
    sqlite3_stmt* raw = statement_.handle();
    int count = sqlite3_column_count(raw);
    // Names are picked by column position below, so a list of any other length cannot be used.
    std::vector<std::string> names =
        static_cast<int>(labels.size()) == count ? labels : engineLabels(raw);
    for (int i = 0; i < count; ++i) {
        auto type = declaredType(sqlite3_column_decltype(raw, i));
        declared_.push_back(type.has_value());
        columns_.push_back({names[static_cast<std::size_t>(i)], type.value_or(ColumnType::String)});
    }
    seen_.resize(columns_.size());
}

// Writes the first count rows, or every row when count is negative, but steps to the end either
// way, because the return value is the total. With count 2 and five rows, two are written and 5 is
// returned.
std::int64_t ResultReader::read(AnswerWriter& answer, std::int64_t count)
{
    std::int64_t index = 0;
    for (;;) {
        checkTime_();
        if (!statement_.step())
            break;
        if (count < 0 || index < count) {
            // Only rows to be written meet this limit: with maxRows_ at 100, the 101st throws,
            // after 100 have gone into the answer.
            if (static_cast<std::size_t>(index) >= maxRows_)
                throw QueryError("the answer would hold more than " + std::to_string(maxRows_)
                                 + " rows; ask for it page by page");
            writeRow(answer);
        }
        ++index;
    }
    settleUndeclaredTypes();
    return index;
}

std::int64_t ResultReader::readPart(AnswerWriter& answer, std::int64_t count)
{
    // Each part settles its expression types from its own rows, so what the previous part saw is
    // dropped first.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (!declared_[c])
            seen_[c] = Seen{};
    }
    std::int64_t written = 0;
    // Once ended_ is set the statement is not stepped again, since SQLite may start a finished
    // statement over. A part that takes exactly the last rows leaves ended_ unset; the next call
    // then finds the end and returns 0.
    while (written < count && !ended_) {
        checkTime_();
        if (!statement_.step()) {
            ended_ = true;
            break;
        }
        writeRow(answer);
        ++written;
    }
    settleUndeclaredTypes();
    return written;
}

void ResultReader::writeRow(AnswerWriter& answer)
{
    answer.beginRow();
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
        writeValue(answer, i);
    answer.endRow();
}

void ResultReader::writeValue(AnswerWriter& answer, int column)
{
    sqlite3_stmt* raw = statement_.handle();
    const auto c = static_cast<std::size_t>(column);
    // The storage class is read before any text is fetched, as a conversion would make it
    // unreliable. A NULL returns before the notes on seen values, so 1, NULL, 3 still makes an
    // integer column.
    int storage = sqlite3_column_type(raw, column);
    if (storage == SQLITE_NULL) {
        answer.addNull();
        return;
    }
    ColumnType type = columns_[c].type;
    bool declared = declared_[c];
    // An expression value goes out by its storage class alone, since the column's type is not
    // known until the rows are read. A number held in a column declared as text or date goes out
    // as text.
    bool numeric = !declared || type == ColumnType::Integer || type == ColumnType::Number;
    if (!declared) {
        Seen& seen = seen_[c];
        seen.anyValue = true;
        seen.allIntegers = seen.allIntegers && storage == SQLITE_INTEGER;
        seen.allNumbers = seen.allNumbers && (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT);
    }
    if (numeric && storage == SQLITE_INTEGER)
        answer.addInteger(sqlite3_column_int64(raw, column));
    else if (numeric && storage == SQLITE_FLOAT)
        answer.addReal(sqlite3_column_double(raw, column));
    else if (type == ColumnType::Datetime)
        answer.addText(normalisedDateTime(std::string(columnText(raw, column))));
    else
        answer.addText(columnText(raw, column));
}

// Expression columns take their type from the values of the page: all whole numbers make an
// integer column, numbers a number column, anything else (or nothing) a string column.
void ResultReader::settleUndeclaredTypes()
{
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (declared_[c])
            continue;
        const Seen& seen = seen_[c];
        // Integers are tested first because they also count as numbers: 1 and 2 give integer, 1
        // and 2.5 number, 1 and 'x' string.
        columns_[c].type = !seen.anyValue     ? ColumnType::String
                           : seen.allIntegers ? ColumnType::Integer
                           : seen.allNumbers  ? ColumnType::Number
                                              : ColumnType::String;
    }
}

// Marks expression columns that settled as string though they held values. In a mix such as 1 and
// 'x' the 1 has already been written as a number, which disagrees with the column's final type.
std::vector<bool> ResultReader::numbersAsText() const
{
    std::vector<bool> asText(columns_.size(), false);
    for (std::size_t c = 0; c < columns_.size(); ++c)
        asText[c] = !declared_[c] && columns_[c].type == ColumnType::String && seen_[c].anyValue;
    return asText;
}

} // namespace travo::query
