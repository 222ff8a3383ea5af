/*
 * Slows down repeated sign-in tries for a pair of address and user code, with the counts held in
 * TRAVO_SIGN_IN_FAILURE. begin counts an admitted try as a failure beforehand, and succeeded
 * deletes the record, so what remains are tries that failed or have not finished.
 * CountingTransaction keeps the row lock from the reading of the count to its update. A timer
 * removes records that have been quiet long enough, and adding a new pair trims the table to its
 * maximum size.
 */
#include "server/auth/DatabaseSignInGuard.h"

#include <algorithm>

namespace travo::auth {

namespace {

// The database's clock when the row is read (after any wait for its lock).
const char* const kNowMs = "CAST(EXTRACT(EPOCH FROM clock_timestamp()) * 1000 AS BIGINT)";

// A read-committed transaction (the writer's are serializable, where two servers taking the
// same row lock would fail instead of waiting their turn); rolled back when left unfinished.
class CountingTransaction {
public:
    explicit CountingTransaction(db::Connection& connection) : connection_(connection)
    {
        // If BEGIN throws, the object was never constructed, so the destructor does not run and no
        // ROLLBACK is sent.
        connection_.exec("BEGIN ISOLATION LEVEL READ COMMITTED");
    }
    ~CountingTransaction()
    {
        if (open_) {
            // The destructor may run while another exception is unwinding the stack, and a second
            // one escaping here would end the process.
            try {
                connection_.exec("ROLLBACK");
            } catch (const std::exception&) {
                // The connection is dropped with the error that got here.
            }
        }
    }
    CountingTransaction(const CountingTransaction&) = delete;
    CountingTransaction& operator=(const CountingTransaction&) = delete;
    void commit()
    {
        connection_.exec("COMMIT");
        // Cleared only after COMMIT has returned: if it throws, the destructor still tries to roll
        // back.
        open_ = false;
    }

private:
    db::Connection& connection_;
    bool open_ = true;
};

} // namespace

DatabaseSignInGuard::DatabaseSignInGuard(std::string uri, Limits limits)
    : SignInGuard(limits), connections_(std::move(uri), 4)
{
    // Started in the body, once connections_ exists, because prune borrows from it. The 4 passed
    // above limits how many idle connections are kept, not how many can be in use at once.
    pruner_ = std::make_unique<RepeatingTimer>(limits_.pruneInterval, [this] {
        try {
            prune();
        } catch (const std::exception&) {
            // The database is away; the next round tries again.
        }
    });
}

// The timer's callback uses this object and connections_, so the timer has to go before either is
// torn down.
DatabaseSignInGuard::~DatabaseSignInGuard() { pruner_.reset(); }

SignInGuard::Admission DatabaseSignInGuard::begin(const std::string& userCode,
                                                  const std::string& address)
{
    // succeeded applies the same bounding, so that both methods address the same row.
    const std::string code = bounded(userCode);
    const std::string from = bounded(address);
    return connections_.with([&](db::Connection& connection) {
        CountingTransaction transaction(connection);
        // FOR UPDATE can only lock a row that exists, so a pair's first try inserts one with no
        // failures. When two first tries arrive together, one insert waits for the other's
        // transaction, and both then share a single row.
        db::Statement add(connection, std::string("INSERT INTO TRAVO_SIGN_IN_FAILURE (ADDRESS,"
                                                  " USER_CODE, FAILURES, LAST_TRY) VALUES (?1,"
                                                  " ?2, 0, ")
                                          + kNowMs + ") ON CONFLICT DO NOTHING RETURNING 1");
        add.bind(1, from).bind(2, code);
        const bool added = add.step();
        add.run();
        db::Statement read(connection, std::string("SELECT FAILURES, ") + kNowMs
                                           + " - LAST_TRY FROM TRAVO_SIGN_IN_FAILURE WHERE"
                                             " ADDRESS = ?1 AND USER_CODE = ?2 FOR UPDATE");
        read.bind(1, from).bind(2, code);
        read.step();
        int failures = static_cast<int>(read.integer(0));
        const std::chrono::milliseconds quiet(read.integer(1));
        read.run();
        // After a long enough quiet the old failures no longer count, and the update below stores
        // 1.
        if (quiet > keptFor(failures))
            failures = 0;
        const std::chrono::milliseconds wait = waitAfter(failures);
        // A refused try leaves FAILURES and LAST_TRY alone, so asking again does not lengthen the
        // wait. With a wait of 8000 ms and 3000 ms of quiet, the caller is told 5000 ms; asking
        // 2000 ms later gives 3000 ms.
        if (failures > 0 && quiet < wait) {
            transaction.commit();
            return Admission{false, wait - quiet};
        }
        db::Statement count(connection, std::string("UPDATE TRAVO_SIGN_IN_FAILURE SET"
                                                    " FAILURES = CAST(?3 AS INTEGER),"
                                                    " LAST_TRY = ")
                                            + kNowMs + " WHERE ADDRESS = ?1 AND USER_CODE = ?2");
        // Counted before the password is checked, so tries running side by side each see the ones
        // admitted before them and cannot all pass on the same old count.
        count.bind(1, from).bind(2, code).bind(3, failures + 1);
        count.run();
        // The table grows only when a pair is added, so it is trimmed only then. With a maximum of
        // 1000 and 1001 records, OFFSET skips the 1000 most recent and the remaining one is
        // deleted.
        if (added) {
            // Full of recent records (made-up codes, most likely): the longest quiet go.
            db::Statement room(connection,
                               "DELETE FROM TRAVO_SIGN_IN_FAILURE WHERE (ADDRESS, USER_CODE) IN"
                               " (SELECT ADDRESS, USER_CODE FROM TRAVO_SIGN_IN_FAILURE"
                               " ORDER BY LAST_TRY DESC OFFSET CAST(?1 AS BIGINT))");
            room.bind(1, static_cast<std::int64_t>(limits_.maxRecords));
            room.run();
        }
        transaction.commit();
        return Admission{true, std::chrono::milliseconds(0)};
    });
}

void DatabaseSignInGuard::succeeded(const std::string& userCode, const std::string& address)
{
    connections_.with([&](db::Connection& connection) {
        db::Statement forget(connection, "DELETE FROM TRAVO_SIGN_IN_FAILURE"
                                         " WHERE ADDRESS = ?1 AND USER_CODE = ?2");
        // Removes the whole record: the failure begin counted in advance for this try and any
        // earlier ones.
        forget.bind(1, bounded(address)).bind(2, bounded(userCode));
        forget.run();
        return true;
    });
}

std::size_t DatabaseSignInGuard::recordCount() const
{
    return connections_.with([](db::Connection& connection) {
        db::Statement count(connection, "SELECT COUNT(*) FROM TRAVO_SIGN_IN_FAILURE");
        count.step();
        return static_cast<std::size_t>(count.integer(0));
    });
}

// A quiet pair is kept at least as long as its wait; the longest wait is the cap.
void DatabaseSignInGuard::prune()
{
    connections_.with([this](db::Connection& connection) {
        db::Statement drop(connection, std::string("DELETE FROM TRAVO_SIGN_IN_FAILURE WHERE ")
                                           + kNowMs + " - LAST_TRY > CAST(?1 AS BIGINT)");
        // The larger limit is used so that pruning cannot cut a wait short. If forgetting takes 10
        // minutes but the longest delay is 15, records stay for 15. The bare count is compared
        // with milliseconds, so the limits must be in that unit.
        drop.bind(
            1, static_cast<std::int64_t>(std::max(limits_.forgetAfter, limits_.maxDelay).count()));
        drop.run();
        return true;
    });
}

} // namespace travo::auth
