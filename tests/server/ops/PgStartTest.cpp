// A start on PostgreSQL: missing rights stop it before the first table, with the statements
// that give them; connections say who they are; ANALYZE touches only the server's tables.
#include "tests/server/pg/PgTestDb.h"
#include "tests/server/pg/ScratchDatabase.h"

#include "server/db/Connection.h"
#include "server/db/pg/PgConnection.h"
#include "server/db/pg/PgDatabase.h"
#include "server/db/pg/PgStartChecks.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <sstream>
#include <unistd.h>

namespace travo::test {
namespace {

using db::pg::StartRights;

// The baseline for the table of cases: nothing is missing, and each case changes what it needs.
// createsRoles and readerUsesSchema start false because either of them can make up for another
// missing right, which would hide the effect of a change.
StartRights allRights()
{
    StartRights rights;
    rights.user = "app";
    rights.database = "platform";
    rights.schema = "public";
    rights.createsInSchema = true;
    rights.readerExists = true;
    rights.createsRoles = false;
    rights.takesOnReader = true;
    rights.grantsReader = false;
    rights.grantsSchemaUse = true;
    rights.readerUsesSchema = false;
    return rights;
}

TEST(PgStart, EachMissingRightNamesTheStatementThatGivesIt)
{
    struct Case {
        const char* what;
        void (*change)(StartRights&);
        std::vector<std::string> statements;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case. Some
    // rights stand in for others: without a reader role two statements are expected, but none once
    // createsRoles is true. In the same way readerUsesSchema makes up for a lost grantsSchemaUse.
    const Case cases[] = {
        {"everything in place", [](StartRights&) {}, {}},
        {"no reader role, none may be made",
         [](StartRights& r) { r.readerExists = r.takesOnReader = false; },
         {"CREATE ROLE travo_reader NOLOGIN;", "GRANT travo_reader TO app;"}},
        {"no reader role, the user makes roles",
         [](StartRights& r) { r.readerExists = r.takesOnReader = false, r.createsRoles = true; },
         {}},
        {"the user may not take the reader role on",
         [](StartRights& r) { r.takesOnReader = false; },
         {"GRANT travo_reader TO app;"}},
        {"no tables may be made",
         [](StartRights& r) { r.createsInSchema = false; },
         {"GRANT USAGE, CREATE ON SCHEMA public TO app;"}},
        {"the schema's use taken from PUBLIC, the user not its owner",
         [](StartRights& r) { r.grantsSchemaUse = false; },
         {"GRANT USAGE ON SCHEMA public TO travo_reader;"}},
        {"the reader already uses the schema",
         [](StartRights& r) { r.grantsSchemaUse = false, r.readerUsesSchema = true; },
         {}},
        {"no schema on the search path",
         [](StartRights& r) { r.schema.clear(), r.createsInSchema = r.grantsSchemaUse = false; },
         {"GRANT USAGE, CREATE ON SCHEMA public TO app;",
          "GRANT USAGE ON SCHEMA public TO travo_reader;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartRights rights = allRights();
        c.change(rights);
        // The whole list is compared, so the order of the statements counts as well as their text.
        EXPECT_EQ(db::pg::missingRightStatements(rights), c.statements);
    }
}

// A login role of its own for one test, dropped after the databases it used.
struct TestRole {
    // The process id in the name keeps test runs going on at the same time on one cluster from
    // sharing a role.
    TestRole() : name("travo_ops_" + std::to_string(getpid()))
    {
        // Process ids are reused, so a role left by an earlier run may already have this name and
        // is dropped first.
        ScratchDatabase::execAsAdmin("DROP ROLE IF EXISTS " + name + "; CREATE ROLE " + name
                                     + " LOGIN");
        // PostgreSQL has no CREATE ROLE IF NOT EXISTS, so the block catches the duplicate instead.
        // Roles belong to the whole cluster and other tests may use travo_reader, so the
        // destructor leaves it in place.
        ScratchDatabase::execAsAdmin(
            "DO $$ BEGIN CREATE ROLE travo_reader NOLOGIN; EXCEPTION WHEN duplicate_object"
            " THEN NULL; END $$");
    }
    ~TestRole()
    {
        try {
            ScratchDatabase::execAsAdmin("DROP ROLE IF EXISTS " + name);
        } catch (...) {
            // A role left behind goes with the throw-away cluster.
        }
    }
    // The scratch database's address with this role as the user.
    std::string uri(const ScratchDatabase& database) const
    {
        const std::string& admin = database.uri();
        const std::size_t start = admin.find("://") + 3;
        return admin.substr(0, start) + name + admin.substr(admin.find('@', start));
    }
    std::string name;
};

// Picks the statements out of an error message: a line that starts with four spaces is kept
// without them, and the prose around it is dropped.
std::vector<std::string> indentedLines(const std::string& message)
{
    std::vector<std::string> lines;
    std::istringstream stream(message);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind("    ", 0) == 0)
            lines.push_back(line.substr(4));
    return lines;
}

// Returns the first column of the first row as text, so counts are compared with strings such as
// "0". The query must yield a row.
std::string scalar(db::Connection& connection, const std::string& sql)
{
    db::Statement query(connection, sql);
    query.step();
    return query.text(0);
}

// Has the signature libpq asks of a notice processor. The first argument is the pointer registered
// with it, here the string that gathers the messages.
void collectNotice(void* notices, const char* message)
{
    static_cast<std::string*>(notices)->append(message);
}

// The database of the issue: PUBLIC may not use the schema, and the server's user is neither
// its owner nor one who makes roles.
TEST(PgStart, ARestrictedDatabaseStopsBeforeAnyTableAndStartsOnceTheNamedLinesRan)
{
    // Declared before the database so that it is destroyed after it: PostgreSQL refuses to drop a
    // role while grants in an existing database still refer to it.
    TestRole role;
    ScratchDatabase database;
    if (!database.available())
        GTEST_SKIP() << kNoPostgres;
    db::Connection admin = db::Connection::openPostgres(database.uri());
    // PUBLIC normally has USAGE on this schema, which would let the reader role in unasked. Taking
    // it away makes the third statement necessary.
    admin.exec("REVOKE ALL ON SCHEMA public FROM PUBLIC");
    const std::string uri = role.uri(database);

    std::vector<std::string> statements;
    try {
        db::pg::openWritable(uri);
        ADD_FAILURE() << "started without the rights it needs";
    } catch (const db::DbError& error) {
        statements = indentedLines(error.what());
        EXPECT_NE(std::string(error.what()).find("nothing was made"), std::string::npos);
    }
    const std::vector<std::string> expected{"GRANT USAGE, CREATE ON SCHEMA public TO " + role.name
                                                + ";",
                                            "GRANT travo_reader TO " + role.name + ";",
                                            "GRANT USAGE ON SCHEMA public TO travo_reader;"};
    EXPECT_EQ(statements, expected);
    // Counts ordinary tables through the admin connection. Zero shows that the refusal came before
    // anything was created.
    EXPECT_EQ(scalar(admin, "SELECT COUNT(*) FROM pg_class WHERE relkind = 'r' AND"
                            " relnamespace = 'public'::regnamespace"),
              "0");

    // Runs the lines exactly as the message printed them, so the start below succeeds only if
    // those statements are enough.
    for (const std::string& statement : statements)
        admin.exec(statement);
    {
        db::Connection writer = db::pg::openWritable(uri);
        db::Connection reader = db::pg::openQueryReader(uri);
        EXPECT_EQ(scalar(reader, "SELECT COUNT(*) FROM BAS_ORG"), "0");
        // pg_stat_activity lists live sessions, so writer and reader must both still be open here.
        // DISTINCT and the sort give one fixed string however many sessions share a name.
        EXPECT_EQ(scalar(admin, "SELECT string_agg(DISTINCT application_name, ',' ORDER BY"
                                " application_name) FROM pg_stat_activity WHERE usename = '"
                                    + role.name + "'"),
                  "travo-server,travo-server-reader");

        std::string notices;
        // ANALYZE warns about tables that the user may not analyze. Gathering the messages in a
        // string turns such a warning into a failed comparison below.
        PQsetNoticeProcessor(writer.postgres()->handle(), collectNotice, &notices);
        writer.exec("SET client_min_messages = notice");
        db::pg::analyzeOwnTables(writer);
        EXPECT_EQ(notices, "");
        // last_analyze is set by an explicit ANALYZE, while autovacuum records its runs in another
        // column. The name is in lower case because PostgreSQL folds unquoted identifiers.
        EXPECT_EQ(scalar(admin, "SELECT COUNT(*) FROM pg_stat_user_tables WHERE relname ="
                                " 'bas_org' AND last_analyze IS NOT NULL"),
                  "1");
    }
}

} // namespace
} // namespace travo::test
