#pragma once

#include "server/business/ParamReader.h"
#include "server/db/ChangeLog.h"
#include "server/db/Connection.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace travo::business {

// One bound value: NULL, text (empty text binds NULL, as the platform stores it) or number.
class SqlValue {
public:
    SqlValue() = default;
    SqlValue(const char* text) : value_(std::string(text)) { }
    SqlValue(std::string text) : value_(std::move(text)) { }
    SqlValue(const std::optional<std::string>& text);
    SqlValue(std::optional<double> number);
    SqlValue(std::int64_t number) : value_(number) { }

    void bindTo(db::Statement& statement, int index) const;

private:
    std::variant<std::monostate, std::string, double, std::int64_t> value_;
};

using SqlValues = std::initializer_list<SqlValue>;

// Prepares sql and binds values to ?1, ?2, ... in order.
db::Statement prepareBound(db::Connection& connection, std::string_view sql, SqlValues values);

// True when the statement yields a row.
bool rowExists(db::Connection& connection, std::string_view sql, SqlValues values);

// First column of the first row (a NULL gives ""), nullopt when there is no row.
std::optional<std::string> firstText(db::Connection& connection, std::string_view sql,
                                     SqlValues values);

// First column of every row, in order (a NULL gives "").
std::vector<std::string> allTexts(db::Connection& connection, std::string_view sql,
                                  SqlValues values);

std::int64_t countRows(db::Connection& connection, std::string_view sql, SqlValues values);

// Runs a changing statement and returns the number of rows it changed.
std::int64_t execute(db::Connection& connection, std::string_view sql, SqlValues values);

// One SYS_UPDATE_LOG row for one changed record.
void logChange(db::Connection& connection, const AuditUser& user, const std::string& table,
               const std::string& key1, const std::string& key2, db::ChangeKind kind);

} // namespace travo::business
