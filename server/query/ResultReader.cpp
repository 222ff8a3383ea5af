#include "server/query/ResultReader.h"

#include "server/query/QueryError.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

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
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        text += " 00:00:00";
    return text;
}

// The text SQLite itself gives a REAL value.
std::string realAsText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    std::string result = text;
    if (result.find_first_of(".eEn") == std::string::npos)
        result += ".0";
    return result;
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
                           std::size_t maxRows)
    : statement_(statement), maxRows_(maxRows)
{
    setUpColumns(labels);
}

void ResultReader::setUpColumns(const std::vector<std::string>& labels)
{
    sqlite3_stmt* raw = statement_.handle();
    int count = sqlite3_column_count(raw);
    std::vector<std::string> names =
        static_cast<int>(labels.size()) == count ? labels : engineLabels(raw);
    for (int i = 0; i < count; ++i) {
        auto type = declaredType(sqlite3_column_decltype(raw, i));
        declared_.push_back(type.has_value());
        result_.columns.push_back(
            {names[static_cast<std::size_t>(i)], type.value_or(ColumnType::String)});
    }
}

void ResultReader::read(std::int64_t first, std::int64_t count)
{
    std::int64_t index = 0;
    while (statement_.step()) {
        bool inWindow = index >= first && (count < 0 || index < first + count);
        if (inWindow) {
            if (result_.rows.size() >= maxRows_)
                throw QueryError("the answer would hold more than " + std::to_string(maxRows_)
                                 + " rows; ask for it page by page");
            decodeRow();
        }
        ++index;
    }
    result_.total = index;
    settleUndeclaredTypes();
}

void ResultReader::decodeRow()
{
    std::vector<ResultValue> row;
    row.reserve(result_.columns.size());
    for (int i = 0; i < static_cast<int>(result_.columns.size()); ++i)
        row.push_back(decodeValue(i));
    result_.rows.push_back(std::move(row));
}

ResultValue ResultReader::decodeValue(int column) const
{
    sqlite3_stmt* raw = statement_.handle();
    int storage = sqlite3_column_type(raw, column);
    if (storage == SQLITE_NULL)
        return std::monostate{};
    ColumnType type = result_.columns[static_cast<std::size_t>(column)].type;
    bool declared = declared_[static_cast<std::size_t>(column)];
    bool numeric = !declared || type == ColumnType::Integer || type == ColumnType::Number;
    if (numeric && storage == SQLITE_INTEGER)
        return static_cast<std::int64_t>(sqlite3_column_int64(raw, column));
    if (numeric && storage == SQLITE_FLOAT)
        return sqlite3_column_double(raw, column);
    std::string text = statement_.text(column);
    if (type == ColumnType::Datetime)
        return normalisedDateTime(std::move(text));
    return text;
}

// Expression columns take their type from the values of the page: all whole numbers make an
// integer column, numbers a number column, anything else (or nothing) a string column.
void ResultReader::settleUndeclaredTypes()
{
    for (std::size_t c = 0; c < result_.columns.size(); ++c) {
        if (declared_[c])
            continue;
        bool anyValue = false, allIntegers = true, allNumbers = true;
        for (const auto& row : result_.rows) {
            const ResultValue& value = row[c];
            if (std::holds_alternative<std::monostate>(value))
                continue;
            anyValue = true;
            allIntegers = allIntegers && std::holds_alternative<std::int64_t>(value);
            allNumbers = allNumbers && !std::holds_alternative<std::string>(value);
        }
        ColumnType type = !anyValue     ? ColumnType::String
                          : allIntegers ? ColumnType::Integer
                          : allNumbers  ? ColumnType::Number
                                        : ColumnType::String;
        result_.columns[c].type = type;
        if (type == ColumnType::String)
            convertColumnToText(c);
    }
}

} // namespace travo::query

namespace travo::query {

void ResultReader::convertColumnToText(std::size_t column)
{
    for (auto& row : result_.rows) {
        ResultValue& value = row[column];
        if (const auto* whole = std::get_if<std::int64_t>(&value))
            value = std::to_string(*whole);
        else if (const auto* real = std::get_if<double>(&value))
            value = realAsText(*real);
    }
}

} // namespace travo::query
