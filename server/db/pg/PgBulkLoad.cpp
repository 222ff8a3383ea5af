#include "server/db/pg/PgBulkLoad.h"

#include "server/db/BulkLoad.h"
#include "server/db/Connection.h"
#include "server/db/pg/PgConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace travo::db::pg {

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

// A table's rows as COPY text, sent a block at a time.
class CopyRows : public BulkRows {
public:
    CopyRows(Connection& connection, const std::string& table,
             const std::vector<std::string>& columns)
        : connection_(*connection.postgres()), columnCount_(columns.size())
    {
        copyCommand_ = "COPY " + table + " (";
        for (std::size_t i = 0; i < columns.size(); ++i)
            copyCommand_ += (i ? ", " : "") + columns[i];
        copyCommand_ += ") FROM STDIN";
    }
    void insert(const std::vector<SeedValue>& values) override;
    void flush() override;

private:
    void appendValue(const SeedValue& value);

    PgConnection& connection_;
    std::string copyCommand_;
    std::size_t columnCount_;
    std::string block_; // COPY text rows not yet sent
};

void CopyRows::insert(const std::vector<SeedValue>& values)
{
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
void CopyRows::appendValue(const SeedValue& value)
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

void CopyRows::flush()
{
    if (block_.empty())
        return;
    PGresult* started = PQexec(connection_.handle(), copyCommand_.c_str());
    if (PQresultStatus(started) != PGRES_COPY_IN)
        connection_.check(started, copyCommand_);
    PQclear(started);
    const bool sent =
        PQputCopyData(connection_.handle(), block_.data(), static_cast<int>(block_.size())) == 1;
    PQputCopyEnd(connection_.handle(), sent ? nullptr : "the seed's rows could not be sent");
    block_.clear();
    while (PGresult* result = PQgetResult(connection_.handle())) {
        connection_.check(result, copyCommand_); // throws on a refused row
        PQclear(result);
    }
}

// PostgreSQL fills tables several times faster without their secondary indexes, and builds
// an index over loaded rows faster than it grows one row by row: the plain (not unique)
// indexes are dropped inside the seeding transaction and built again once the rows are in.
class IndexesSetAside {
public:
    explicit IndexesSetAside(Connection& connection) : connection_(connection)
    {
        Statement plain(connection, "SELECT indexname, indexdef FROM pg_indexes"
                                    " WHERE schemaname = current_schema()"
                                    " AND indexdef NOT LIKE 'CREATE UNIQUE %'");
        std::vector<std::string> names;
        while (plain.step()) {
            names.push_back(plain.text(0));
            definitions_.push_back(plain.text(1));
        }
        for (const std::string& name : names)
            connection.exec("DROP INDEX \"" + name + "\"");
    }
    void restore()
    {
        connection_.exec("SET LOCAL maintenance_work_mem = '256MB'");
        for (const std::string& definition : definitions_)
            connection_.exec(definition);
    }

private:
    Connection& connection_;
    std::vector<std::string> definitions_;
};

// COPY checks each foreign key row by row, a lookup in the referenced table per row; adding
// the key back over the loaded rows checks them all with one join. Dropped inside the
// seeding transaction, so a load that fails keeps every key.
class ForeignKeysSetAside {
public:
    explicit ForeignKeysSetAside(Connection& connection) : connection_(connection)
    {
        Statement keys(connection,
                       "SELECT format('ALTER TABLE %s DROP CONSTRAINT %I', conrelid::regclass,"
                       " conname), format('ALTER TABLE %s ADD CONSTRAINT %I %s',"
                       " conrelid::regclass, conname, pg_get_constraintdef(oid))"
                       " FROM pg_constraint WHERE contype = 'f' AND conparentid = 0"
                       " AND connamespace = current_schema()::regnamespace ORDER BY oid");
        std::vector<std::string> drops;
        while (keys.step()) {
            drops.push_back(keys.text(0));
            additions_.push_back(keys.text(1));
        }
        for (const std::string& drop : drops)
            connection.exec(drop);
    }
    void restore()
    {
        for (const std::string& addition : additions_)
            connection_.exec(addition); // throws when a loaded row refers to nothing
    }

private:
    Connection& connection_;
    std::vector<std::string> additions_;
};

void inOneTransaction(Connection& connection, const std::function<void()>& fill)
{
    Transaction transaction(connection);
    ForeignKeysSetAside keysSetAside(connection);
    IndexesSetAside indexesSetAside(connection);
    fill();
    indexesSetAside.restore();
    keysSetAside.restore();
    transaction.commit();
}

std::unique_ptr<BulkRows> rows(Connection& connection, const std::string& table,
                               const std::vector<std::string>& columns)
{
    return std::make_unique<CopyRows>(connection, table, columns);
}

} // namespace

const BulkLoad& bulkLoad()
{
    static constexpr BulkLoad load{&inOneTransaction, &rows};
    return load;
}

} // namespace travo::db::pg
