/*
 * Reads and writes rows that are marked instead of removed: LAST_OPERATE 'D' means deleted, '1'
 * live. reviveOrInsert brings a row to life whether or not it exists, and softDelete marks it and
 * logs the change. Both stamp the audit columns through auditColumns. Table and column names are
 * joined into the SQL text as given; values are bound.
 */
#include "server/business/LiveRows.h"

#include "server/business/PlatformLookups.h"
#include "server/business/Refusal.h"

namespace travo::business {

namespace {

// The key's columns bound to ?1, ?2, ... in order.
std::string keyCondition(const RowKey& key)
{
    // A key of columns A and B gives "A = ?1 AND B = ?2", so every statement using it must bind
    // the key values first. The key needs at least one column, or the WHERE is left empty.
    std::string condition;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (i > 0)
            condition += " AND ";
        condition += key[i].first + " = ?" + std::to_string(i + 1);
    }
    return condition;
}

// The audit columns and their values, in the order they are bound after the others.
ColumnValues auditColumns(const AuditUser& user, const LiveTable& table)
{
    ColumnValues audit{{"LAST_USER", user.lastUser}};
    if (table.stampsUserId)
        audit.emplace_back("LAST_USER_ID", user.userId);
    audit.emplace_back("LAST_UPDATE", db::currentDateTime());
    return audit;
}

std::int64_t run(db::Connection& connection, const std::string& sql,
                 const std::vector<SqlValue>& values)
{
    db::Statement statement(connection, sql);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i].bindTo(statement, int(i) + 1);
    statement.run();
    // Read straight after the run, because another write on this connection would replace the
    // count.
    return connection.changes();
}

} // namespace

void checkOperate(const std::string& operate)
{
    // An empty text is refused like any other unknown value; only a missing one gets the default
    // in optionalOperate.
    if (operate != "1" && operate != "D")
        refuse("unknown LAST_OPERATE");
}

std::string optionalOperate(const ParamReader& row)
{
    std::string operate = row.optionalText("LAST_OPERATE").value_or("1");
    checkOperate(operate);
    return operate;
}

RowState rowState(db::Connection& connection, const LiveTable& table, const RowKey& key)
{
    // NULL becomes '' and so counts as live. The caller can tell a missing row from a deleted one:
    // only a row that was found sets the first field to true.
    db::Statement query(connection, "SELECT COALESCE(LAST_OPERATE, '') FROM " + table.name
                                        + " WHERE " + keyCondition(key));
    for (std::size_t i = 0; i < key.size(); ++i)
        SqlValue(key[i].second).bindTo(query, int(i) + 1);
    if (!query.step())
        return {};
    return {true, query.text(0) != "D"};
}

void reviveOrInsert(db::Connection& connection, const AuditUser& user, const LiveTable& table,
                    const RowKey& key, const ColumnValues& columns)
{
    std::string names;
    std::string conflict;
    std::string placeholders;
    std::string updates;
    std::vector<SqlValue> values;
    // Keeps names, values and placeholders in step: the number is the size after the push, so the
    // first column gets ?1.
    auto add = [&](const std::string& column, const SqlValue& value) {
        names += column + ", ";
        values.push_back(value);
        placeholders += "?" + std::to_string(values.size()) + ", ";
    };
    for (const auto& [column, value] : key) {
        add(column, value);
        // The key columns must be exactly those of a primary key or unique index, or the database
        // rejects the ON CONFLICT clause.
        conflict += (conflict.empty() ? "" : ", ") + column;
    }
    ColumnValues written = columns;
    for (auto& audit : auditColumns(user, table))
        written.push_back(std::move(audit));
    for (const auto& [column, value] : written) {
        add(column, value);
        // Key columns are left out of the update, as they already match; columns the caller does
        // not pass keep their old values in a revived row.
        updates += column + " = excluded." + column + ", ";
    }
    // LAST_OPERATE closes each list after its trailing comma. Key A and column B without a stamped
    // user id give (A, B, LAST_USER, LAST_UPDATE, LAST_OPERATE) and (?1, ?2, ?3, ?4, '1'). No
    // change-log entry is written here, unlike in softDelete.
    run(connection,
        "INSERT INTO " + table.name + " (" + names + "LAST_OPERATE) VALUES (" + placeholders
            + "'1') ON CONFLICT (" + conflict + ") DO UPDATE SET " + updates + "LAST_OPERATE = '1'",
        values);
}

bool softDelete(db::Connection& connection, const AuditUser& user, const LiveTable& table,
                const RowKey& key, const ColumnValues& alsoSet)
{
    std::vector<SqlValue> values;
    // Key values go in first to match keyCondition; with a two-column key the first column that is
    // set becomes ?3.
    for (const auto& [column, value] : key)
        values.emplace_back(value);
    std::string sets = "LAST_OPERATE = 'D'";
    ColumnValues written = alsoSet;
    for (auto& audit : auditColumns(user, table))
        written.push_back(std::move(audit));
    for (const auto& [column, value] : written) {
        values.push_back(value);
        sets += ", " + column + " = ?" + std::to_string(values.size());
    }
    std::int64_t changed = run(connection,
                               "UPDATE " + table.name + " SET " + sets + " WHERE "
                                   + keyCondition(key) + " AND " + liveCondition(),
                               values);
    // The live condition keeps an already deleted row unchanged, so a repeated call returns false
    // and logs nothing.
    if (changed == 0)
        return false;
    // The log entry takes the first two key values, with an empty text for the second when the key
    // has one column.
    logChange(connection, user, table.name, key.at(0).second,
              key.size() > 1 ? key[1].second : std::string(), db::ChangeKind::SoftDelete);
    return true;
}

} // namespace travo::business
