#pragma once

#include "tests/server/sql/TestDb.h"

#include <string>

struct pg_conn;

namespace travo::sql::test {

// The PostgreSQL test server named by TRAVO_TEST_PG_URI; empty when none is configured.
std::string testPostgresUri();

// A schema of its own on the PostgreSQL test server, dropped with the object, so that tests
// running at once never see each other's tables.
class PgTestDb : public TestDb {
public:
    explicit PgTestDb(const std::string& uri);
    ~PgTestDb() override;
    PgTestDb(const PgTestDb&) = delete;
    PgTestDb& operator=(const PgTestDb&) = delete;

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
    Rows run(const std::string& sql, const std::vector<std::string>& params,
             std::vector<std::string>* names) const;

    pg_conn* conn_ = nullptr;
    std::string schema_;
};

} // namespace travo::sql::test
