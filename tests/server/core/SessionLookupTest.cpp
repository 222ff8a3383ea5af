// Each call looks its session up once (on PostgreSQL that lookup is a round trip to the
// database), and still ends at once when its operator's rights have ended. The server here is
// put together from its real parts, with the session store counted.
#include "ServerClient.h"
#include "server/auth/Accounts.h"
#include "server/auth/Secrets.h"
#include "server/auth/SessionStore.h"
#include "server/auth/SignInGuard.h"
#include "server/business/BusinessRegistry.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/http/BusinessEndpoint.h"
#include "server/http/BusinessServlet.h"
#include "server/http/HttpServer.h"
#include "server/http/QueryEndpoint.h"
#include "server/http/RequestParser.h"
#include "server/http/ServerLog.h"
#include "server/http/SessionEndpoint.h"
#include "server/query/QueryServlet.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <stdexcept>

namespace travo::test {
namespace {

// The rows u1 needs in order to act: an enabled user in an enabled organisation with a workbench
// right, plus the union G1 and product P1 that the test's post names. There is no password here;
// the test inserts the account row itself.
const char* const kPlatform = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_NAME, ENABLE_FLAG, LAST_OPERATE) VALUES ('O1', '采购中心', '1', '1');
INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID, ENABLE_FLAG, LAST_OPERATE)
VALUES ('U1', 'u1', '张三', 'O1', '1', '1');
INSERT INTO TRAVO_WORKBENCH_OPERATOR (USER_ID) VALUES ('U1');
INSERT INTO UNI_UNION (UNION_ID, UNION_CODE, UNION_NAME, ENABLE_FLAG, LAST_OPERATE)
VALUES ('G1', '0001', '华东医药集团', '1', '1');
INSERT INTO BAS_PRODUCT (PRODUCT_ID, PRODUCT_NAME, ENABLE_FLAG, LAST_OPERATE)
VALUES ('P1', '阿莫西林胶囊', '1', '1');
)SQL";

// Counts the lookups; sessions are opened on the store it counts.
class CountedSessions : public auth::SessionStore {
public:
    // The idle timeout is taken from the wrapped store, so both report the same one. Only a
    // reference is kept, so the wrapped store must outlive this object.
    explicit CountedSessions(auth::SessionStore& store)
        : SessionStore(store.idleTimeout()), store_(store)
    {
    }
    std::optional<Live> find(const std::string& token) override
    {
        // Counted before forwarding, so a lookup that finds nothing counts too. The server
        // increments this while handling a request and the test reads it from its own thread,
        // hence the atomic.
        ++lookups;
        return store_.find(token);
    }
    bool close(const std::string& token) override { return store_.close(token); }

    std::atomic<int> lookups{0};

private:
    // A session stored through the wrapper would not be in the wrapped store, and find() would
    // then miss it. Throwing makes that mistake show at once.
    void keep(const std::string&, const Live&) override
    {
        throw std::logic_error("open sessions on the counted store");
    }
    auth::SessionStore& store_;
};

// The parts EmbeddedServer puts together, over the test server's database.
struct CountedServer {
    explicit CountedServer(const std::string& database)
        : businessServlet(db::openWritable(database), registry), queryServlet(database, {}),
          parser(http::RequestLimits{}), queryEndpoint(queryServlet, parser),
          businessEndpoint(businessServlet, parser),
          store(auth::makeSessionStore(database, std::chrono::minutes(30))), sessions(*store),
          guard(auth::makeSignInGuard(database, {})),
          sessionEndpoint(database, sessions, *guard, parser),
          server(queryEndpoint, businessEndpoint, sessionEndpoint, parser.limits(), log)
    {
        // Registered after the servlet was built on the registry but before the server starts, so
        // no request can meet a registry that is still being filled.
        business::registerBusinessMethods(registry);
        // Port 0 lets the system pick a free port, so tests can run side by side; the port to call
        // is the one start() returns.
        port = server.start("127.0.0.1", 0);
    }
    // Runs before any member is destroyed, so the endpoints, servlets and sessions still exist
    // while the server stops.
    ~CountedServer() { server.stop(); }

    // The order of these members matters: they are initialised in this order, whatever the
    // constructor's list says, and several are handed parts declared above them. The store comes
    // before the sessions that wrap it, the parser before the endpoints, and the server last.
    business::BusinessRegistry registry;
    http::BusinessServlet businessServlet;
    query::QueryServlet queryServlet;
    http::RequestParser parser;
    http::QueryEndpoint queryEndpoint;
    http::BusinessEndpoint businessEndpoint;
    std::unique_ptr<auth::SessionStore> store;
    CountedSessions sessions;
    std::unique_ptr<auth::SignInGuard> guard;
    http::SessionEndpoint sessionEndpoint;
    http::ServerLog log;
    http::HttpServer server;
    int port = 0;
};

// A session bound to u1's account, as signing in with the password opens it.
std::string signInU1(TestServer& platform, auth::SessionStore& store)
{
    db::Connection reader = db::openReadOnly(platform.dbFile());
    std::optional<auth::Operator> user = auth::findOperator(reader, "u1");
    EXPECT_TRUE(user);
    // The second argument is a fingerprint of the stored hash, not of the password, so it differs
    // once the hash is replaced, even by a new hash of the same password.
    return store.open(*user, auth::fingerprint(auth::passwordHash(reader, "U1")));
}

// Sends one call on a connection of its own and returns the HTTP status, or -1 when no answer
// came, which matches none of the expected statuses. Only "DELETE" is told apart; any other method
// is sent as a POST, and a DELETE ignores the body.
int status(int port, const std::string& token, const std::string& method, const std::string& path,
           const std::string& body = {})
{
    httplib::Client client("127.0.0.1", port);
    client.set_bearer_token_auth(token);
    auto result =
        method == "DELETE" ? client.Delete(path) : client.Post(path, body, "application/json");
    return result ? result->status : -1;
}

TEST(SessionLookups, EachCallLooksItsSessionUpOnceAndEndsWithTheOperatorsRights)
{
    TestServer platform;
    platform.exec(kPlatform);
    // Needed before signInU1, which fingerprints this stored hash when it opens the session.
    platform.exec("INSERT INTO SYS_ACCOUNT (USER_ID, PASSWORD_HASH) VALUES ('U1', '"
                  + auth::hashPassword("secret-1") + "')");
    CountedServer counted(platform.dbFile());
    const std::string token = signInU1(platform, *counted.store);
    const std::string query = R"({"sql": "SELECT 1 N FROM DUAL", "pageNum": 0, "pageSize": 0})";
    const std::string post =
        R"({"className": "com.business.admin.Uni_Product", "methodName": "move_in_Uni_Product",)"
        R"( "params": [[["UNION_ID", "G1"], ["PRODUCT_ID", "P1"]]]})";
    struct Call {
        const char* what;
        std::string method, path, body;
        int status;
    };
    // One call for each of the three endpoints, so a second lookup in any of them would show.
    const Call calls[] = {
        {"a query", "POST", "/VelmoraSelectServlet", query, 200},
        {"a post", "POST", "/VelmoraServlet", post, 200},
        {"stopping the running query", "DELETE", "/session/running", "", 204},
    };
    for (const Call& call : calls) {
        // The counter keeps running over the loop, so each call is judged by its difference: if it
        // stands at 1 before the post, it must stand at 2 after it.
        const int before = counted.sessions.lookups;
        EXPECT_EQ(status(counted.port, token, call.method, call.path, call.body), call.status)
            << call.what;
        EXPECT_EQ(counted.sessions.lookups - before, 1) << call.what;
    }
    {
        // The right is taken directly in the database and nothing tells the running server, so the
        // next calls must find it out for themselves. The block closes the writing connection
        // before they are made.
        db::Connection writer = db::openWritable(platform.dbFile());
        EXPECT_EQ(auth::revokeWorkbench(writer, "u1"), 1);
    }
    EXPECT_EQ(status(counted.port, token, "POST", "/VelmoraSelectServlet", query), 401);
    EXPECT_EQ(status(counted.port, token, "POST", "/VelmoraServlet", post), 401);
}

} // namespace
} // namespace travo::test
