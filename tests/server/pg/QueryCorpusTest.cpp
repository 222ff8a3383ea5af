// The windows' statements answered by the query servlet over the demo data on SQLite and on
// PostgreSQL: the same columns and types, rows, order and totals, whole and paged.

#include "tests/server/pg/ScratchDatabase.h"

#include "server/db/Database.h"
#include "server/db/Seed.h"
#include "server/query/QueryServlet.h"
#include "server/sql/Parser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace travo::query::test {

namespace {

using nlohmann::json;
using travo::test::kNoPostgres;
using travo::test::ScratchDatabase;

// One statement to ask of both backends. line counts from 1 in the corpus file and is used to
// label failures. Empty orderKeys mean that compare falls back on the columns of the statement's
// own ORDER BY.
struct CorpusEntry {
    int line = 0;
    std::string oracle;
    std::vector<std::string> orderKeys; // the sequence these take is fixed; ties may differ
    std::string rowNumColumn; // numbered as rows are read: left out
};

// Puts each value in place of its {name}: with ORG set to 7, "ID = '{ORG}'" becomes "ID = '7'". A
// name without a value stays in the text, braces included. The search restarts at the beginning
// after each replacement, so a value must not contain its own {name}.
std::string substitute(std::string text, const std::map<std::string, std::string>& values)
{
    for (const auto& [name, value] : values) {
        const std::string key = "{" + name + "}";
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    }
    return text;
}

// Splits at commas without trimming: "A,B" gives A and B, while "A, B" gives A and " B", which no
// column name would match. Empty text gives an empty list.
std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');)
        items.push_back(item);
    return items;
}

// The demo corpus's statements, with its values read from the SQLite copy of the data.
std::vector<CorpusEntry> loadDemoCorpus(db::Connection& sqlite)
{
    std::ifstream file(TRAVO_SQL_CORPUS_DIR "/demo.sql");
    std::map<std::string, std::string> values;
    std::vector<CorpusEntry> entries;
    std::string line;
    // The loop header does the counting, so comments and short lines are numbered too and line
    // matches the position in the file.
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.size() < 2 || line[0] == '#')
            continue;
        // Each line is a letter, one separating character and the content, hence the cut at two.
        const std::string rest = line.substr(2);
        // A P line defines a value: the name up to the first space, then a query whose first
        // column in its first row is the value. The query may use values defined above it, so the
        // order of the P lines matters. When it finds no row the name stays undefined and later
        // statements keep the placeholder.
        if (line[0] == 'P') {
            const std::string name = rest.substr(0, rest.find(' '));
            db::Statement query(sqlite, substitute(rest.substr(name.size() + 1), values));
            if (query.step())
                values[name] = query.text(0);
        } else if (line[0] == 'O') {
            entries.emplace_back();
            entries.back().line = number;
            entries.back().oracle = substitute(rest, values);
        } else if (line[0] == 'K') {
            // K and R lines describe the latest O line, so they have to come after one; back()
            // needs an entry to exist.
            entries.back().orderKeys = splitList(rest);
        } else if (line[0] == 'R') {
            entries.back().rowNumColumn = rest;
        }
    }
    return entries;
}

// Here each line is a complete statement, with no placeholders, sort keys or row number column, so
// compare takes the order from the ORDER BY alone.
std::vector<CorpusEntry> loadStatements()
{
    std::ifstream file(TRAVO_SQL_CORPUS_DIR "/statements.sql");
    std::vector<CorpusEntry> entries;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        // The search for a non-blank character comes first, so that line[0] is read only when the
        // line has one.
        if (line.find_first_not_of(' ') == std::string::npos || line[0] == '#')
            continue;
        entries.emplace_back();
        entries.back().line = number;
        entries.back().oracle = line;
    }
    return entries;
}

// Numbers compare by value within rounding (sums run in another order); everything else
// exactly, JSON kind included.
bool sameValue(const json& a, const json& b)
{
    if (a.is_number_float() && b.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        // The tolerance is relative above 1 and absolute below: sums near 2,000,000 may differ by
        // 0.002, values under 1 by 1e-9.
        return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
    }
    return a == b;
}

// Compares cell by cell in the order given, so the same rows in another sequence count as
// different.
bool sameRows(const json& a, const json& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (std::size_t c = 0; c < a[r].size(); ++c) {
            if (!sameValue(a[r][c], b[r][c]))
                return false;
        }
    }
    return true;
}

// Orders rows by their JSON text, which gives mixed kinds and nulls one common order. The argument
// is a copy, so the caller keeps the original sequence.
json sortedRows(json rows)
{
    std::vector<json> list(rows.begin(), rows.end());
    std::sort(list.begin(), list.end(),
              [](const json& a, const json& b) { return a.dump() < b.dump(); });
    return json(list);
}

// Throws for a name the answer lacks: orderColumns catches that, while in compare it fails the
// test.
std::size_t columnIndex(const json& answer, const std::string& name)
{
    for (std::size_t i = 0; i < answer["columns"].size(); ++i) {
        if (answer["columns"][i]["name"] == name)
            return i;
    }
    throw std::runtime_error("no column " + name);
}

// Keeps the listed columns of each row. With no columns listed each row becomes an empty array, so
// comparing two projections then checks only the number of rows.
json project(const json& rows, const std::vector<std::size_t>& columns)
{
    json picked = json::array();
    for (const json& row : rows) {
        json keys = json::array();
        for (std::size_t c : columns)
            keys.push_back(row[c]);
        picked.push_back(keys);
    }
    return picked;
}

// The answer's columns the statement's ORDER BY names, when it names only such columns.
std::vector<std::size_t> orderColumns(const std::string& oracle, const json& answer)
{
    std::vector<std::size_t> keys;
    std::unique_ptr<sql::Select> select = sql::Parser(oracle).parseStatement();
    for (const sql::OrderItem& item : select->orderBy) {
        if (item.expr->kind != sql::ExprKind::Column)
            return {};
        // A statement may sort by a column it doesn't select. Its sequence can't be read from the
        // answer, so no keys are returned, not even those found before it.
        try {
            keys.push_back(columnIndex(answer, sql::as<sql::ColumnRef>(*item.expr)->name));
        } catch (const std::runtime_error&) {
            return {};
        }
    }
    return keys;
}

// Changes the rows in place; the index must exist in each row, or erase throws.
void dropColumn(json& rows, std::size_t column)
{
    for (json& row : rows)
        row.erase(column);
}

// Seeds one SQLite file and one PostgreSQL scratch database with the same demo data, once for the
// suite. Each test then gets its own pair of servlets over them and hands its corpus to compare,
// entry by entry.
class QueryCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes running at once from sharing a file; one left behind
        // under the same id is removed before seeding.
        file_ = (std::filesystem::temp_directory_path()
                 / ("travo_pg_corpus_" + std::to_string(getpid()) + ".db"))
                    .string();
        std::filesystem::remove(file_);
        db::Connection sqlite = db::openWritable(file_);
        db::seedDatabase(sqlite, "demo");
        scratch_ = new ScratchDatabase();
        if (scratch_->available()) {
            db::Connection postgres = db::openWritable(scratch_->uri());
            db::seedDatabase(postgres, "demo");
        }
    }

    static void TearDownTestSuite()
    {
        delete scratch_;
        // In WAL mode SQLite keeps -wal and -shm files beside the database. Removing a file that
        // isn't there is no error.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(file_ + suffix);
    }

    void SetUp() override
    {
        if (!scratch_->available())
            GTEST_SKIP() << kNoPostgres;
    }

    // Turns an exception into an answer with an "error" member, so that compare can check that
    // both backends fail on the same statements.
    static json ask(QueryServlet& servlet, const std::string& sql, int pageNum, int pageSize)
    {
        try {
            return json::parse(servlet.run({sql, pageNum, pageSize, {}, {}}));
        } catch (const std::exception& error) {
            return json{{"error", error.what()}};
        }
    }

    // Both backends' answers to the entry, whole and as its second page of seven.
    void compare(const CorpusEntry& entry)
    {
        SCOPED_TRACE("line " + std::to_string(entry.line) + ": " + entry.oracle);
        json expected = ask(sqlite_, entry.oracle, 0, 0);
        json actual = ask(postgres_, entry.oracle, 0, 0);
        // Failing on both sides passes, whatever the two messages say; failing on one side only is
        // reported. Either way there are no two sets of rows to compare.
        if (expected.contains("error") || actual.contains("error")) {
            EXPECT_EQ(actual.contains("error"), expected.contains("error"))
                << "SQLite: " << expected.dump() << "\nPostgreSQL: " << actual.dump();
            return;
        }
        // A failed ASSERT leaves only compare, so the test still goes on to the next entry.
        ASSERT_EQ(actual["columns"], expected["columns"]);
        ASSERT_EQ(actual["total"], expected["total"]);
        json expectedRows = expected["rows"];
        json actualRows = actual["rows"];
        if (!entry.rowNumColumn.empty()) {
            // The index found in the SQLite answer fits both, since the columns were just asserted
            // equal.
            const std::size_t column = columnIndex(expected, entry.rowNumColumn);
            dropColumn(expectedRows, column);
            dropColumn(actualRows, column);
        }
        if (!sameRows(actualRows, expectedRows)) {
            // Rows tied on every sort key may come in either order; the keys' sequence may not.
            std::vector<std::size_t> keys;
            for (const std::string& key : entry.orderKeys)
                keys.push_back(columnIndex(expected, key));
            // Keys given by the corpus take precedence over those read from the ORDER BY.
            if (keys.empty())
                keys = orderColumns(entry.oracle, expected);
            EXPECT_EQ(project(actualRows, keys), project(expectedRows, keys));
            // Sorting both sides removes the effect of ties, while a missing, extra or altered row
            // still shows.
            EXPECT_TRUE(sameRows(sortedRows(actualRows), sortedRows(expectedRows)))
                << "SQLite: " << expectedRows.dump().substr(0, 2000)
                << "\nPostgreSQL: " << actualRows.dump().substr(0, 2000);
        }
        json expectedPage = ask(sqlite_, entry.oracle, 2, 7);
        json actualPage = ask(postgres_, entry.oracle, 2, 7);
        EXPECT_EQ(actualPage["total"], expectedPage["total"]);
        EXPECT_EQ(actualPage["columns"], expectedPage["columns"]);
        // Only the number of rows is compared, as ties may put different rows on either side of a
        // page break. With 10 rows in all, the second page of seven holds 3 on both backends.
        EXPECT_EQ(actualPage["rows"].size(), expectedPage["rows"].size());
    }

    static std::string file_;
    static ScratchDatabase* scratch_;
    QueryServlet sqlite_{file_, QueryLimits{}};
    // GoogleTest constructs the fixture before SetUp can skip, so without a PostgreSQL server this
    // servlet is given the SQLite file instead of an empty URI.
    QueryServlet postgres_{scratch_->available() ? scratch_->uri() : file_, QueryLimits{}};
};

std::string QueryCorpusTest::file_;
ScratchDatabase* QueryCorpusTest::scratch_ = nullptr;

TEST_F(QueryCorpusTest, TheDemoStatementsAnswerAlikeOnBothBackends)
{
    db::Connection sqlite = db::openReadOnly(file_);
    const std::vector<CorpusEntry> corpus = loadDemoCorpus(sqlite);
    // A corpus file that can't be opened yields no entries, and the loop below would then pass
    // without comparing anything.
    ASSERT_GE(corpus.size(), 40u);
    for (const CorpusEntry& entry : corpus)
        compare(entry);
}

TEST_F(QueryCorpusTest, TheWindowsStatementsAnswerAlikeOnBothBackends)
{
    const std::vector<CorpusEntry> corpus = loadStatements();
    // The same guard against a missing or shortened file, with this corpus's own minimum.
    ASSERT_GE(corpus.size(), 50u);
    for (const CorpusEntry& entry : corpus)
        compare(entry);
}

} // namespace

} // namespace travo::query::test
