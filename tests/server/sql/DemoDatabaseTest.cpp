// Each statement of the windows, with values taken from the demo database, returns the rows of
// a hand-written SQLite query that asks the same with ANSI joins, NOT EXISTS and CASE.

#include "tests/server/sql/SqliteTestDb.h"

#include "server/db/Database.h"
#include "server/db/Seed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace travo::sql::test {

namespace {

// A statement and the hand-written query that must give the same rows. mayBeEmpty is set by an E
// line and lifts the demand that the demo data yields at least one row.
struct DemoCase {
    int line = 0;
    std::string oracle;
    std::string ansi;
    std::vector<std::string> orderKeys;
    std::string rowNumColumn;
    bool mayBeEmpty = false;
};

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');)
        items.push_back(item);
    return items;
}

// A name that has no value yet is left in the text, so a P line must stand above the lines that
// use it.
std::string substitute(std::string text, const std::map<std::string, std::string>& values)
{
    for (const auto& [name, value] : values) {
        std::string key = "{" + name + "}";
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    }
    return text;
}

// SQLite reports the hand-written query's column names as they were typed, while the translator's
// labels are upper case.
std::vector<std::string> upperNames(std::vector<std::string> names)
{
    for (std::string& name : names)
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    return names;
}

// Expects names already in upper case. An unknown name throws, which the test reports as a failure
// of that one statement.
std::size_t indexOf(const std::vector<std::string>& names, const std::string& name)
{
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        throw std::runtime_error("no column " + name);
    return std::size_t(found - names.begin());
}

// The seeded file is shared by the suite, while each test opens it anew and reads the corpus in
// SetUp(). The values are therefore looked up in the very data the statements then run on.
class DemoDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        path_ = (std::filesystem::temp_directory_path()
                 / ("travo_sql_demo_" + std::to_string(getpid()) + ".db"))
                    .string();
        std::filesystem::remove(path_);
        db::Connection connection = db::openWritable(path_);
        db::seedDatabase(connection, "demo");
    }

    static void TearDownTestSuite()
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_ + suffix);
    }

    void SetUp() override
    {
        db_ = std::make_unique<SqliteTestDb>(path_);
        // The server reads with this pragma; the hand-written queries use plain LIKE.
        db_->exec("PRAGMA case_sensitive_like = 1");
        // Comes last because the P lines already query db_ and should see the same LIKE rule. A
        // fatal failure in load() also keeps the test body from running.
        load();
    }

    void load()
    {
        std::ifstream file(TRAVO_SQL_CORPUS_DIR "/demo.sql");
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            // Tested before the length check below, which would drop a line of one character.
            if (line == "E") {
                cases_.back().mayBeEmpty = true;
                continue;
            }
            if (line.size() < 2 || line[0] == '#')
                continue;
            std::string rest = line.substr(2);
            switch (line[0]) {
            case 'P': {
                std::string name = rest.substr(0, rest.find(' '));
                Rows rows = db_->query(substitute(rest.substr(name.size() + 1), values_));
                // A missing value fails the test here, as its placeholder would otherwise reach
                // the statements and cause errors far from the reason.
                ASSERT_FALSE(rows.empty() || !rows[0][0]) << "no value for " << name;
                values_[name] = *rows[0][0];
                break;
            }
            case 'O':
                cases_.emplace_back();
                cases_.back().line = number;
                cases_.back().oracle = substitute(rest, values_);
                break;
            case 'A':
                // Both texts take their values from the same map, so they ask for the same rows.
                cases_.back().ansi = substitute(rest, values_);
                break;
            case 'K':
                cases_.back().orderKeys = splitList(rest);
                break;
            case 'R':
                cases_.back().rowNumColumn = rest;
                break;
            default:
                // An unknown letter stops the loading, so a mistyped kind cannot quietly leave out
                // part of a case.
                FAIL() << "line " << number << ": unknown kind " << line[0];
            }
        }
    }

    static std::string path_;
    std::unique_ptr<SqliteTestDb> db_;
    std::map<std::string, std::string> values_;
    std::vector<DemoCase> cases_;
};

std::string DemoDatabaseTest::path_;

Rows project(const Rows& rows, const std::vector<std::size_t>& columns)
{
    Rows result;
    for (const Row& row : rows) {
        Row picked;
        for (std::size_t column : columns)
            picked.push_back(row[column]);
        result.push_back(std::move(picked));
    }
    return result;
}

void dropColumn(Rows& rows, std::size_t column)
{
    for (Row& row : rows)
        row.erase(row.begin() + std::ptrdiff_t(column));
}

// ROWNUM counts rows as they are read, not as they are sorted, so the numbers must be 1 to n but
// may come in any order: 2,3,1 passes and 1,1,3 fails. A NULL counts as 0 and fails too.
void checkRowNumbers(const Rows& rows, std::size_t column)
{
    std::vector<long> numbers;
    for (const Row& row : rows)
        numbers.push_back(std::stol(row[column].value_or("0")));
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], long(i + 1));
}

// Runs the translation, the hand-written query and the count statement on one connection, then
// checks the total, the names, the row numbers, the order and at last the rows themselves.
void compare(SqliteTestDb& db, const DemoCase& c)
{
    Translation translation = translateToSqlite(c.oracle, db);
    std::vector<std::string> ansiNames;
    Rows expected = db.query(c.ansi, &ansiNames);
    Rows actual = db.query(translation.sql);
    // A pager's total: the count statement counts exactly the rows the statement gives.
    const Rows counted = db.query(translation.countSql);
    EXPECT_EQ(counted.at(0).at(0).value_or(""), std::to_string(actual.size()))
        << translation.countSql;
    ansiNames = upperNames(ansiNames);
    ASSERT_EQ(translation.columnLabels.size(), ansiNames.size()) << translation.sql;
    std::vector<std::string> unique = ansiNames;
    std::sort(unique.begin(), unique.end());
    // The translator makes repeated labels unique and the hand-written query may not, so with a
    // repeated name only the number of columns is compared.
    if (std::adjacent_find(unique.begin(), unique.end()) == unique.end()) {
        EXPECT_EQ(translation.columnLabels, ansiNames);
    }
    if (!c.mayBeEmpty) {
        // Two empty results would agree and prove nothing, so a statement without rows must be
        // marked with an E line.
        EXPECT_FALSE(expected.empty()) << "the demo data gives this statement no rows";
    }
    if (!c.rowNumColumn.empty()) {
        std::size_t column = indexOf(ansiNames, c.rowNumColumn);
        // Only the translation's numbers are checked; the column then leaves both sides, since the
        // two queries may read the rows in another order.
        checkRowNumbers(actual, column);
        dropColumn(actual, column);
        dropColumn(expected, column);
    }
    // Has to happen before the sorting below, which destroys the order. Only the key columns are
    // compared, as tied rows may come in either sequence.
    if (!c.orderKeys.empty()) {
        std::vector<std::size_t> keys;
        for (const std::string& key : c.orderKeys)
            keys.push_back(indexOf(ansiNames, key));
        EXPECT_EQ(project(actual, keys), project(expected, keys)) << translation.sql;
    }
    // With the order already checked, both sides are sorted by whole rows, so the comparison
    // ignores order but still notices a missing or repeated row.
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual.size(), expected.size()) << translation.sql;
    EXPECT_TRUE(actual == expected) << translation.sql;
}

TEST_F(DemoDatabaseTest, EveryStatementReturnsTheRowsOfItsHandWrittenQuery)
{
    // Without this a missing or shortened corpus would pass with few statements or none.
    ASSERT_GE(cases_.size(), 50u);
    for (const DemoCase& c : cases_) {
        SCOPED_TRACE("demo.sql line " + std::to_string(c.line));
        try {
            compare(*db_, c);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

} // namespace

} // namespace travo::sql::test
