/*
 * Builds one INSERT with a placeholder per column and reuses it for each row: insert() checks the
 * row's length, binds the values by position, runs the statement and resets it for the next row.
 */
#include "server/db/RowInserter.h"

#include <stdexcept>

namespace travo::db {

namespace {

// Table T with columns A and B gives INSERT INTO T (A, B) VALUES (?, ?). Names cannot be bound as
// parameters, so they go into the text itself.
std::string insertText(const std::string& table, const std::vector<std::string>& columns)
{
    std::string names, marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + columns[i];
        marks += i ? ", ?" : "?";
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
}

} // namespace

RowInserter::RowInserter(Connection& connection, const std::string& table,
                         const std::vector<std::string>& columns)
    : statement_(connection, insertText(table, columns)), columnCount_(columns.size())
{
}

// Indexes start at 1, as SQL parameters do. A null character pointer is bound like empty text, and
// an unset value as NULL.
void RowInserter::bindValue(int index, const SeedValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        statement_.bindText(index, *text);
    else if (const auto* chars = std::get_if<const char*>(&value))
        statement_.bindText(index, *chars ? std::string(*chars) : std::string());
    else if (const auto* whole = std::get_if<std::int64_t>(&value))
        statement_.bind(index, *whole);
    else if (const auto* small = std::get_if<int>(&value))
        statement_.bind(index, *small);
    else if (const auto* real = std::get_if<double>(&value))
        statement_.bind(index, *real);
    else
        statement_.bindNull(index);
}

void RowInserter::insert(std::initializer_list<SeedValue> values)
{
    insert(std::vector<SeedValue>(values));
}

void RowInserter::insert(const std::vector<SeedValue>& values)
{
    // Checked before anything is bound, so a row of the wrong length never reaches the table.
    if (values.size() != columnCount_)
        throw std::logic_error("seed row has " + std::to_string(values.size()) + " values for "
                               + std::to_string(columnCount_) + " columns");
    for (std::size_t i = 0; i < values.size(); ++i)
        bindValue(static_cast<int>(i) + 1, values[i]);
    statement_.run();
    statement_.reset();
    // Reached only when the run did not throw, so failed rows are not counted.
    ++count_;
}

} // namespace travo::db
