/*
 * Gives each object a PostgreSQL schema of its own, made on construction and dropped with its
 * contents on destruction. Unqualified names reach that schema through search_path, and the
 * catalog lookups filter on the same name. Those lookups take names in upper case, lower them for
 * the catalogs and raise the column names they return. For a translation the object hands itself
 * to translateToPostgres along with the SQL. Everything runs on one libpq connection, and a
 * statement that fails in exec or run becomes a std::runtime_error.
 */
#include "tests/server/pg/PgTestDb.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace travo::sql::test {

namespace {

// Touches only a to z, whatever the locale, so the bytes of UTF-8 text outside ASCII stay as they
// are.
std::string upper(std::string text)
{
    for (char& c : text)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return text;
}

// The process id keeps processes apart and the atomic counter keeps objects and threads apart: the
// third object of process 812 gets travo_test_812_3. Such a name needs no quotes in SQL.
std::string uniqueSchemaName()
{
    static std::atomic<int> counter{0};
    return "travo_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

} // namespace

std::string testPostgresUri()
{
    const char* uri = std::getenv("TRAVO_TEST_PG_URI");
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    return uri ? uri : "";
}

PgTestDb::PgTestDb(const std::string& uri) : schema_(uniqueSchemaName())
{
    conn_ = PQconnectdb(uri.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish. The connection
        // is closed here because a constructor that throws gets no destructor call.
        std::string message = PQerrorMessage(conn_);
        PQfinish(conn_);
        throw std::runtime_error("cannot connect to the PostgreSQL test server: " + message);
    }
    // The DROP clears a schema left by an earlier process with the same id, and the warning level
    // silences the notice when there is none.
    exec("SET client_min_messages = warning; DROP SCHEMA IF EXISTS " + schema_
         + " CASCADE; CREATE SCHEMA " + schema_ + "; SET search_path TO " + schema_);
}

PgTestDb::~PgTestDb()
{
    // Calls PQexec directly because exec throws on failure, which a destructor must not do.
    PQclear(PQexec(conn_, ("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE").c_str()));
    PQfinish(conn_);
}

void PgTestDb::exec(const std::string& sql)
{
    PGresult* result = PQexec(conn_, sql.c_str());
    ExecStatusType status = PQresultStatus(result);
    // Status and message are read before PQclear frees the result they come from.
    std::string message = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message + " in: " + sql);
}

Rows PgTestDb::run(const std::string& sql, const std::vector<std::string>& params,
                   std::vector<std::string>* names) const
{
    std::vector<const char*> values;
    for (const std::string& param : params)
        values.push_back(param.c_str());
    // Parameters go as text with their types left to the server, and the final 0 asks for text
    // results. The pointers lead into params, which outlives the call.
    PGresult* result = PQexecParams(conn_, sql.c_str(), int(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0);
    // Only a statement that returns rows passes. A plain INSERT would throw here although it had
    // run, so such statements belong in exec.
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(message + " in: " + sql);
    }
    int columns = PQnfields(result);
    if (names) {
        names->clear();
        for (int i = 0; i < columns; ++i)
            names->push_back(PQfname(result, i));
    }
    Rows rows;
    for (int r = 0; r < PQntuples(result); ++r) {
        Row row;
        for (int c = 0; c < columns; ++c)
            row.push_back(PQgetisnull(result, r, c) ? Value() : Value(PQgetvalue(result, r, c)));
        rows.push_back(std::move(row));
    }
    PQclear(result);
    return rows;
}

Rows PgTestDb::query(const std::string& sql, std::vector<std::string>* names)
{
    return run(sql, {}, names);
}

Translation PgTestDb::translate(std::string_view oracleSql) const
{
    return translateToPostgres(oracleSql, *this);
}

std::optional<std::vector<std::string>> PgTestDb::columns(const std::string& upperTableName) const
{
    Rows rows = run("SELECT column_name FROM information_schema.columns WHERE table_schema = $1"
                    " AND table_name = $2 ORDER BY ordinal_position",
                    {schema_, lower(upperTableName)}, nullptr);
    if (rows.empty())
        return std::nullopt;
    std::vector<std::string> names;
    for (const Row& row : rows)
        names.push_back(upper(*row[0]));
    return names;
}

std::vector<std::vector<std::string>> PgTestDb::uniqueKeys(const std::string& upperTableName) const
{
    // The primary key first, then each unique index over plain columns and every row.
    Rows rows = run("SELECT i.indexrelid, a.attname FROM pg_index i"
                    " JOIN pg_class t ON t.oid = i.indrelid"
                    " JOIN pg_namespace n ON n.oid = t.relnamespace"
                    " CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord)"
                    " JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum"
                    " WHERE n.nspname = $1 AND t.relname = $2 AND i.indisunique"
                    " AND i.indpred IS NULL AND i.indexprs IS NULL"
                    " ORDER BY i.indisprimary DESC, i.indexrelid, k.ord",
                    {schema_, lower(upperTableName)}, nullptr);
    std::vector<std::vector<std::string>> keys;
    std::string current;
    for (const Row& row : rows) {
        // Rows are sorted by index, so a changed id starts a new key. Rows (16390, a), (16390, b),
        // (16395, c) give {A, B} and {C}.
        if (*row[0] != current)
            keys.emplace_back();
        current = *row[0];
        keys.back().push_back(upper(*row[1]));
    }
    return keys;
}

std::optional<ColumnDeclaration> PgTestDb::columnDeclaration(
    const std::string& upperTableName, const std::string& upperColumnName) const
{
    // As the server's reader gives it: the type, its collation and NOT NULL.
    Rows rows = run("SELECT format_type(a.atttypid, a.atttypmod), COALESCE(c.collname, ''),"
                    " a.attnotnull FROM pg_attribute a"
                    " JOIN pg_class t ON t.oid = a.attrelid"
                    " JOIN pg_namespace n ON n.oid = t.relnamespace"
                    " LEFT JOIN pg_collation c ON c.oid = a.attcollation"
                    " WHERE n.nspname = $1 AND t.relname = $2 AND a.attname = $3"
                    " AND a.attnum > 0 AND NOT a.attisdropped",
                    {schema_, lower(upperTableName), lower(upperColumnName)}, nullptr);
    if (rows.size() != 1)
        return std::nullopt;
    // A varchar(20) column with collation C gives "character varying(20) COLLATE C". An integer
    // has no collation, so its text ends after COLLATE and a space.
    return ColumnDeclaration{*rows[0][0] + " COLLATE " + *rows[0][1], *rows[0][2] == "t"};
}

} // namespace travo::sql::test
