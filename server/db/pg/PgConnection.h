#pragma once

#include "server/db/Engine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace travo::db::pg {

// A libpq connection URI (postgresql://USER@HOST:PORT/DBNAME) rather than a file path.
bool isPostgresUri(const std::string& target);

// SQLite's parameter marks (?, ?N) as PostgreSQL's ($N), outside literals and quoted names.
std::string numberedParameters(std::string_view sql);

// One libpq connection. Errors throw db::DbError with its kind, PostgreSQL's SQLSTATE and
// its message. A connection lost to the server is re-established before the next statement.
class PgConnection : public ConnectionEngine {
public:
    explicit PgConnection(const std::string& uri);
    ~PgConnection() override;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    pg_conn* handle() const { return conn_; }
    const std::string& uri() const { return uri_; }

    void exec(const std::string& sql) override;
    std::unique_ptr<StatementEngine> prepare(std::string_view sql) override;
    std::int64_t changes() const override { return changes_; }
    void setChanges(std::int64_t changes) { changes_ = changes; }
    std::string lastError() const override;
    // ANALYZE over the tables the user owns in its schema: the catalogs belong to the
    // cluster's superuser, and a database-wide ANALYZE warns once for each of them.
    void analyze() override;
    // Moves the column's serial sequence to its largest value.
    void numberPastGivenIds(const std::string& table, const std::string& column) override;
    // SERIALIZABLE keeps the outcome of one writer at a time, as SQLite's single writer does.
    void begin() override;
    void commit() override;
    void rollback() override;
    const FieldStaging& fieldStaging() const override;
    const BulkLoad& bulkLoad() const override;
    std::function<std::unique_ptr<ConnectionEngine>()> opener() const override;
    // Each post runs SERIALIZABLE on a connection of its own.
    bool postsRunSideBySide() const override { return true; }
    PgConnection* postgres() override { return this; }
    // A server-side prepared statement for the text, prepared on its first use and kept for
    // the connection's life (the writer runs the same few texts over and over).
    struct Prepared {
        std::string name;
        int parameters = 0;
        int columns = 0;
    };
    Prepared prepared(const std::string& sql);
    // Reconnects when the server went away; throws when it is still unreachable.
    void ensureConnected();
    // Throws DbError for a failed result (and clears it).
    void check(pg_result* result, const std::string& what);

private:
    pg_conn* conn_ = nullptr;
    std::string uri_;
    std::int64_t changes_ = 0;
    std::uint64_t statements_ = 0;
    std::unordered_map<std::string, Prepared> prepared_;
};

// One server-side prepared statement; values are sent as text and typed by PostgreSQL from
// where they stand, as SQLite's affinity would take them.
class PgStatement : public StatementEngine {
public:
    PgStatement(PgConnection& connection, std::string_view sql);
    ~PgStatement() override;
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void bind(int index, std::optional<std::string> value);
    void bindText(int index, std::string_view text) override { bind(index, std::string(text)); }
    void bindInteger(int index, std::int64_t value) override;
    void bindReal(int index, double value) override;
    void bindNull(int index) override { bind(index, std::nullopt); }
    bool step() override;
    void reset() override;

    int columnCount() const override { return columns_; }
    bool isNull(int column) const override;
    std::string text(int column) const override;
    std::int64_t integer(int column) const override;
    double real(int column) const override;
    PgStatement* postgres() override { return this; }
    // The current answer (valid after a step that gave a row).
    pg_result* result() const { return result_; }

private:
    void execute();

    PgConnection& connection_;
    std::string name_;
    int parameters_ = 0;
    int columns_ = 0;
    std::vector<std::optional<std::string>> values_;
    pg_result* result_ = nullptr;
    bool executed_ = false;
    int row_ = -1;
};

} // namespace travo::db::pg
