/*
 * Carries C++ values into prepared SQL statements and reads simple results back. Each helper goes
 * through prepareBound, which gives the values to the placeholders in list order, and then steps
 * or runs the statement. The readers look only at the first column, so a query has to put the
 * wanted value there.
 */
#include "server/business/SqlValues.h"

namespace travo::business {

SqlValue::SqlValue(const std::optional<std::string>& text)
{
    // Without text, value_ stays std::monostate, which bindTo turns into NULL.
    if (text)
        value_ = *text;
}

SqlValue::SqlValue(std::optional<double> number)
{
    if (number)
        value_ = *number;
}

void SqlValue::bindTo(db::Statement& statement, int index) const
{
    if (const auto* text = std::get_if<std::string>(&value_))
        statement.bindText(index, *text);
    else if (const auto* number = std::get_if<double>(&value_))
        statement.bind(index, *number);
    else if (const auto* integer = std::get_if<std::int64_t>(&value_))
        statement.bind(index, *integer);
    else
        statement.bindNull(index);
}

db::Statement prepareBound(db::Connection& connection, std::string_view sql, SqlValues values)
{
    db::Statement statement(connection, sql);
    // SQL placeholders count from 1, so the values {a, b} go to ?1 and ?2.
    int index = 1;
    for (const SqlValue& value : values)
        value.bindTo(statement, index++);
    return statement;
}

bool rowExists(db::Connection& connection, std::string_view sql, SqlValues values)
{
    return prepareBound(connection, sql, values).step();
}

std::optional<std::string> firstText(db::Connection& connection, std::string_view sql,
                                     SqlValues values)
{
    db::Statement statement = prepareBound(connection, sql, values);
    if (!statement.step())
        return std::nullopt;
    // Keeps a NULL in a found row apart from a missing row: the first gives "", the second
    // nullopt.
    return statement.isNull(0) ? std::string() : statement.text(0);
}

std::vector<std::string> allTexts(db::Connection& connection, std::string_view sql,
                                  SqlValues values)
{
    db::Statement statement = prepareBound(connection, sql, values);
    std::vector<std::string> texts;
    while (statement.step())
        texts.push_back(statement.text(0));
    return texts;
}

std::int64_t countRows(db::Connection& connection, std::string_view sql, SqlValues values)
{
    db::Statement statement = prepareBound(connection, sql, values);
    // Reads a number that the query has computed, such as COUNT(*), and does not count the rows
    // itself. No row gives 0.
    return statement.step() ? statement.integer(0) : 0;
}

std::int64_t execute(db::Connection& connection, std::string_view sql, SqlValues values)
{
    prepareBound(connection, sql, values).run();
    // Read straight after the run, because a later changing statement on the connection would
    // replace the count.
    return connection.changes();
}

void logChange(db::Connection& connection, const AuditUser& user, const std::string& table,
               const std::string& key1, const std::string& key2, db::ChangeKind kind)
{
    db::writeChangeLog(connection, {table, key1, key2, user.userId, user.userName, kind});
}

} // namespace travo::business
