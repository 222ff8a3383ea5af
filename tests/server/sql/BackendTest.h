#pragma once

#include "tests/server/sql/TestDb.h"

#include <gtest/gtest.h>

namespace travo::sql::test {

// A test run once per backend on a scratch database of its own; the PostgreSQL run is
// skipped when no test server is configured.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        db = makeTestDb(GetParam());
        if (!db)
            GTEST_SKIP() << "TRAVO_TEST_PG_URI is not set: no PostgreSQL test server "
                            "(scripts/test.sh starts one)";
    }

    bool onSqlite() const { return GetParam() == Backend::Sqlite; }

    std::unique_ptr<TestDb> db;
};

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

#define TRAVO_ON_BOTH_BACKENDS(Fixture)                                                            \
    INSTANTIATE_TEST_SUITE_P(Backends, Fixture,                                                    \
                             ::testing::Values(::travo::sql::test::Backend::Sqlite,                \
                                               ::travo::sql::test::Backend::Postgres),             \
                             ::travo::sql::test::backendName)

} // namespace travo::sql::test
