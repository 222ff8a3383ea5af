/*
 * Pairs a SQLite connection with the translator's catalog, so a test creates its tables through
 * exec before it translates a statement that reads them. The same object can be the catalog for
 * translateToSqlite and for translateToPostgres.
 */
#pragma once

#include "tests/server/sql/TestDb.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace travo::sql::test {

// An in-memory SQLite database whose tables also serve as the translator's catalog.
class SqliteTestDb : public TestDb {
public:
    SqliteTestDb(); // in memory
    explicit SqliteTestDb(const std::string& path); // an existing file, read-only
    ~SqliteTestDb() override;
    // A copy would hold the same raw connection pointer as the original, so copying is ruled out.
    SqliteTestDb(const SqliteTestDb&) = delete;
    SqliteTestDb& operator=(const SqliteTestDb&) = delete;

    void exec(const std::string& sql) override;
    Rows query(const std::string& sql, std::vector<std::string>* names = nullptr) override;
    Translation translate(std::string_view oracleSql) const override;

    std::optional<std::vector<std::string>> columns(
        const std::string& upperTableName) const override;
    std::vector<std::vector<std::string>> uniqueKeys(
        const std::string& upperTableName) const override;
    std::optional<ColumnDeclaration> columnDeclaration(
        const std::string& upperTableName, const std::string& upperColumnName) const override;

private:
    sqlite3* db_ = nullptr;
};

} // namespace travo::sql::test
