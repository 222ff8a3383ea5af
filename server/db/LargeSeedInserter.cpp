#include "server/db/LargeSeedInserter.h"

#include "server/db/pg/PgConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace travo::db::large {

namespace {

constexpr std::size_t kBlockBytes = 4 << 20;

// COPY's text format: backslash escapes for the characters that separate values and rows.
void appendCopyText(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

std::string_view textOf(const std::string& text) { return text; }
std::string_view textOf(const char* text) { return text ? text : ""; }

} // namespace

BulkInserter::BulkInserter(Connection& connection, const std::string& table,
                           const std::vector<std::string>& columns)
    : connection_(connection), columnCount_(columns.size())
{
    if (!connection.postgres()) {
        sqlite_.emplace(connection, table, columns);
        return;
    }
    copyCommand_ = "COPY " + table + " (";
    for (std::size_t i = 0; i < columns.size(); ++i)
        copyCommand_ += (i ? ", " : "") + columns[i];
    copyCommand_ += ") FROM STDIN";
}

BulkInserter::~BulkInserter() noexcept(false)
{
    if (std::uncaught_exceptions() == 0)
        flush();
}

void BulkInserter::insert(std::initializer_list<SeedValue> values)
{
    insert(std::vector<SeedValue>(values));
}

void BulkInserter::insert(const std::vector<SeedValue>& values)
{
    if (sqlite_) {
        sqlite_->insert(values);
        return;
    }
    if (values.size() != columnCount_)
        throw std::logic_error("seed row has " + std::to_string(values.size()) + " values for "
                               + std::to_string(columnCount_) + " columns");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            block_ += '\t';
        appendValue(values[i]);
    }
    block_ += '\n';
    if (block_.size() >= kBlockBytes)
        flush();
}

// The texts a bound statement would send: empty text is NULL, decimals in their shortest
// exact form.
void BulkInserter::appendValue(const SeedValue& value)
{
    std::visit(
        [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                block_ += "\\N";
            } else if constexpr (std::is_same_v<T, double>) {
                char digits[32];
                block_.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
            } else if constexpr (std::is_integral_v<T>) {
                block_ += std::to_string(v);
            } else if (textOf(v).empty()) {
                block_ += "\\N";
            } else {
                appendCopyText(block_, textOf(v));
            }
        },
        value);
}

void BulkInserter::flush()
{
    if (sqlite_ || block_.empty())
        return;
    pg::PgConnection& pg = *connection_.postgres();
    PGresult* started = PQexec(pg.handle(), copyCommand_.c_str());
    if (PQresultStatus(started) != PGRES_COPY_IN)
        pg.check(started, copyCommand_);
    PQclear(started);
    const bool sent =
        PQputCopyData(pg.handle(), block_.data(), static_cast<int>(block_.size())) == 1;
    PQputCopyEnd(pg.handle(), sent ? nullptr : "the seed's rows could not be sent");
    block_.clear();
    while (PGresult* result = PQgetResult(pg.handle())) {
        pg.check(result, copyCommand_); // throws on a refused row
        PQclear(result);
    }
}

} // namespace travo::db::large
