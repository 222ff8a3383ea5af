#pragma once

#include <string>

namespace travo::test {

// A database of its own on the PostgreSQL test server (TRAVO_TEST_PG_URI), dropped when the
// object goes. available() is false when no test server is configured.
class ScratchDatabase {
public:
    // templateName: a database to copy (CREATE DATABASE ... TEMPLATE); empty for a new one.
    explicit ScratchDatabase(const std::string& templateName = "");
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool available() const { return !uri_.empty(); }
    const std::string& uri() const { return uri_; } // postgresql://USER@HOST:PORT/NAME
    const std::string& name() const { return name_; }

    // Runs SQL on the test server's own database (roles, other databases).
    static void execAsAdmin(const std::string& sql);

private:
    std::string uri_;
    std::string name_;
};

// Why a PostgreSQL variant is skipped.
inline const char* kNoPostgres =
    "TRAVO_TEST_PG_URI is not set: no PostgreSQL test server (scripts/test.sh starts one)";

} // namespace travo::test
