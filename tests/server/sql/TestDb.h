#pragma once

#include "server/sql/Translator.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace travo::sql::test {

using Value = std::optional<std::string>;
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

enum class Backend { Sqlite, Postgres };

inline std::ostream& operator<<(std::ostream& out, Backend backend)
{
    return out << (backend == Backend::Sqlite ? "Sqlite" : "Postgres");
}

// A scratch database whose tables also serve as the translator's catalog; values come back
// as the engine's text.
class TestDb : public Catalog {
public:
    virtual void exec(const std::string& sql) = 0;
    virtual Rows query(const std::string& sql, std::vector<std::string>* names = nullptr) = 0;
    // Oracle text in this engine's dialect.
    virtual Translation translate(std::string_view oracleSql) const = 0;
    Rows queryOracle(std::string_view oracleSql) { return query(translate(oracleSql).sql); }
};

// An empty scratch database on the backend; nullptr for PostgreSQL when no test server is
// configured (TRAVO_TEST_PG_URI unset), after which the caller skips.
std::unique_ptr<TestDb> makeTestDb(Backend backend);

} // namespace travo::sql::test
