#pragma once

#include "server/db/Engine.h"

#include <memory>
#include <string>

namespace travo::db {

class SqlitePreparedCache;

// One sqlite3 handle. Each is used by one thread at a time.
class SqliteConnection : public ConnectionEngine {
public:
    SqliteConnection(const std::string& path, OpenMode mode);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void exec(const std::string& sql) override;
    std::unique_ptr<StatementEngine> prepare(std::string_view sql) override;
    std::int64_t changes() const override;
    std::string lastError() const override;
    void analyze() override;
    // An INTEGER PRIMARY KEY always numbers past the largest id: nothing to do.
    void numberPastGivenIds(const std::string&, const std::string&) override { }
    void begin() override;
    void commit() override;
    void rollback() override;
    // Keeps statements by their text, so that a post's rows do not compile them again.
    void keepPreparedStatements() override;
    const FieldStaging& fieldStaging() const override;
    const BulkLoad& bulkLoad() const override;
    std::function<std::unique_ptr<ConnectionEngine>()> opener() const override;
    // A file has one writer: posts queue for it.
    bool postsRunSideBySide() const override { return false; }
    sqlite3* sqliteHandle() const override { return db_; }

private:
    std::string path_;
    OpenMode mode_;
    sqlite3* db_ = nullptr;
    std::shared_ptr<SqlitePreparedCache> prepared_;
};

// One sqlite3_stmt; with a cache, it goes back there when done with instead of being
// finalized.
class SqliteStatement : public StatementEngine {
public:
    SqliteStatement(sqlite3_stmt* stmt, sqlite3* db,
                    std::shared_ptr<SqlitePreparedCache> cache = nullptr, std::string key = {});
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bindText(int index, std::string_view text) override;
    void bindInteger(int index, std::int64_t value) override;
    void bindReal(int index, double value) override;
    void bindNull(int index) override;
    bool step() override;
    void reset() override;

    int columnCount() const override;
    bool isNull(int column) const override;
    std::string text(int column) const override;
    std::int64_t integer(int column) const override;
    double real(int column) const override;
    sqlite3_stmt* sqliteHandle() const override { return stmt_; }

private:
    void check(int rc) const;

    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    // Where the statement goes back when done with, and under which text.
    std::shared_ptr<SqlitePreparedCache> cache_;
    std::string cacheKey_;
};

} // namespace travo::db
