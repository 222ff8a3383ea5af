#pragma once

#include "server/db/Connection.h"

#include <chrono>
#include <string>
#include <unordered_set>

namespace travo::query {

// Length limits of the reading connections, far beyond what the windows' statements need and
// small enough that no single call (one LIKE, one concatenation) outlasts the deadline.
constexpr int kMaxValueBytes = 1024 * 1024;
constexpr int kMaxLikePatternBytes = 1000;
constexpr int kMaxSqliteStatementBytes = 4 * 1024 * 1024;

// A connection that can only read: opened read-only, with an authorizer that admits reading
// statements only, and a deadline checked by a progress handler. LIKE is case-sensitive on it,
// as Oracle's is.
class ReadOnlyConnection {
public:
    // What the authorizer admits. Catalog: only PRAGMA table_info (column lookups for the
    // translator). Query: SELECT, reading columns, and functions other than load_extension.
    enum class Phase { Catalog, Query };

    explicit ReadOnlyConnection(const std::string& path);
    ReadOnlyConnection(const ReadOnlyConnection&) = delete;
    ReadOnlyConnection& operator=(const ReadOnlyConnection&) = delete;

    db::Connection& connection() { return connection_; }
    void setPhase(Phase phase) { phase_ = phase; }
    Phase phase() const { return phase_; }

    void startDeadline(std::chrono::milliseconds timeout);
    void clearDeadline();
    bool pastDeadline() const;
    // Throws the same DbError an interrupted statement gives, once past the deadline: for the
    // work around the statement (translating, writing the answer).
    void checkDeadline();
    bool interruptedByDeadline() const { return interrupted_; }

    // Statement texts that have passed the servlet's checks (one reading statement) on this
    // connection: they are taken from the connection's kept prepared statements.
    bool vetted(const std::string& sql) const { return vetted_.count(sql) != 0; }
    void markVetted(const std::string& sql);

private:
    static int authorize(void* self, int action, const char* arg1, const char* arg2,
                         const char* database, const char* trigger);
    static int onProgress(void* self);

    db::Connection connection_;
    Phase phase_ = Phase::Query;
    bool hasDeadline_ = false;
    bool interrupted_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::unordered_set<std::string> vetted_;
};

} // namespace travo::query
