// Sign-in and sessions over real HTTP: only a live session's calls run, posts are the
// session operator's, the accounts table stays out of every statement.
#include "ServerClient.h"
#include "server/auth/Accounts.h"
#include "server/auth/Secrets.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace travo::test {
namespace {

// U3 is disabled although it holds the workbench right. U4 belongs to the other organisation, O2,
// so it keeps its rights when O1 is disabled or deleted. Three products let one test make three
// accepted posts without repeating a key.
const char* const kPlatform = R"SQL(
INSERT INTO BAS_ORG (ORG_ID, ORG_CODE, ORG_NAME, ORG_ABBR, ORG_TYPE, ENABLE_FLAG, LAST_OPERATE)
VALUES ('O1', 'P01', '合肥医药集中采购服务中心', '合肥采购中心', '6', '1', '1'),
       ('O2', 'P02', '芜湖医药采购中心', '芜湖采购中心', '6', '1', '1');
INSERT INTO USR_USER (USER_ID, USER_CODE, USER_NAME, ORG_ID, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('U1', 'u1', '张三', 'O1', '1', '1'),
  ('U2', 'u2', '李四', 'O1', '1', '1'),
  ('U3', 'u3', '王五', 'O1', '0', '1'),
  ('U4', 'u4', '赵六', 'O2', '1', '1');
INSERT INTO TRAVO_WORKBENCH_OPERATOR (USER_ID) VALUES ('U1'), ('U2'), ('U3'), ('U4');
INSERT INTO UNI_UNION (UNION_ID, UNION_CODE, UNION_NAME, ENABLE_FLAG, LAST_OPERATE)
VALUES ('G1', '0001', '华东医药集团', '1', '1');
INSERT INTO BAS_PRODUCT (PRODUCT_ID, PRODUCT_NAME, ENABLE_FLAG, LAST_OPERATE) VALUES
  ('P1', '阿莫西林胶囊', '1', '1'), ('P2', '布洛芬片', '1', '1'), ('P3', '甲硝唑片', '1', '1');
)SQL";

// A server over the small platform above; u1..u3 have passwords.
struct SignedServer {
    explicit SignedServer(TestServer::Options options = {}) : server(options)
    {
        server.exec(kPlatform);
        // The slow hashes are made once per process; u3 is disabled, so only a hash written
        // by hand gives it a password.
        static const std::string accounts = "INSERT INTO SYS_ACCOUNT (USER_ID, PASSWORD_HASH)"
                                            " VALUES ('U1', '"
                                            + auth::hashPassword("secret-1") + "'), ('U2', '"
                                            + auth::hashPassword("secret-2") + "'), ('U3', '"
                                            + auth::hashPassword("secret-3") + "'), ('U4', '"
                                            + auth::hashPassword("secret-4") + "')";
        // Run for each instance, each with its own database, while the text with the hashes is
        // reused.
        server.exec(accounts);
    }

    // Returns the whole reply, not only the token, so that callers can examine refusals too.
    JsonReply signIn(const std::string& userCode, const std::string& password)
    {
        nlohmann::json body = {{"userCode", userCode}, {"password", password}};
        return ServerClient(server.port()).post("/session", body.dump());
    }
    // For tests that need a session and are not about signing in. A refused sign-in is recorded as
    // a failure and gives an empty string, so no token is read from a body that may have none.
    std::string tokenOf(const std::string& userCode, const std::string& password)
    {
        JsonReply reply = signIn(userCode, password);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.status == 200 ? reply.body["token"].get<std::string>() : std::string();
    }
    // Reads the database over a connection of its own, not through the server, so it shows what
    // was really stored and needs no session. The statement must yield a row whose first column is
    // a number, as COUNT(*) does.
    std::int64_t count(const std::string& sql)
    {
        db::Connection reader = db::openReadOnly(server.dbFile());
        db::Statement statement(reader, sql);
        statement.step();
        return statement.integer(0);
    }

    TestServer server;
};

// Builds a post with a single row, written as a list of name and value pairs. For example,
// moveIn("P1", {{"LAST_USER_ID", "U2"}}) gives the params
// [[["UNION_ID","G1"],["PRODUCT_ID","P1"],["LAST_USER_ID","U2"]]]. With an empty audit list the
// row names no operator at all.
nlohmann::json moveIn(const std::string& productId,
                      std::vector<std::pair<std::string, std::string>> audit)
{
    nlohmann::json row = nlohmann::json::array();
    // The keys go in front of the audit fields; audit is taken by value because it is changed
    // here.
    audit.insert(audit.begin(), {{"UNION_ID", "G1"}, {"PRODUCT_ID", productId}});
    // Each pair is made with json::array explicitly, because a braced list of string-led pairs
    // would otherwise turn into a JSON object.
    for (const auto& [name, value] : audit)
        row.push_back(nlohmann::json::array({name, value}));
    return {{"className", "com.business.admin.Uni_Product"},
            {"methodName", "move_in_Uni_Product"},
            {"params", nlohmann::json::array({row})}};
}

// Takes the complete Authorization value instead of a token, so a test can send another scheme. An
// empty value leaves the header out altogether, which is not the same as sending it empty.
JsonReply postAs(int port, const std::string& authorization, const std::string& path,
                 const std::string& body)
{
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers;
    if (!authorization.empty())
        headers.emplace("Authorization", authorization);
    auto result = client.Post(path.c_str(), headers, body, "application/json");
    JsonReply reply;
    if (result) {
        reply.status = result->status;
        reply.text = result->body;
        // With exceptions switched off, a body that is not JSON gives a discarded value instead of
        // throwing; the raw body stays in text for the failure message.
        reply.body = nlohmann::json::parse(result->body, nullptr, false);
    }
    return reply;
}

TEST(Sessions, SignInAnswersTheOperatorAndOneMessageWhateverWasWrong)
{
    SignedServer platform;
    JsonReply good = platform.signIn("u1", "secret-1");
    ASSERT_EQ(good.status, 200) << good.text;
    // Thirty-two characters at four bits each make the 128 bits.
    EXPECT_GE(good.body["token"].get<std::string>().size(), 32u) << "at least 128 bits";
    EXPECT_EQ(good.body["expiresIn"], 1800);
    EXPECT_EQ(good.body["user"]["UserId"], "U1");
    EXPECT_EQ(good.body["user"]["UserName"], "张三");
    EXPECT_EQ(good.body["user"]["OrgName"], "合肥医药集中采购服务中心");
    // A second sign-in by the same user opens a session of its own with a new token, while the
    // first token is still live.
    EXPECT_NE(platform.signIn("u1", "secret-1").body["token"], good.body["token"]);

    // Another user's valid password, an empty one, an unknown code, and a disabled user with the
    // right password. All must get the same status and text, so the answer does not tell which
    // codes exist or are disabled.
    const std::pair<const char*, const char*> wrong[] = {
        {"u1", "secret-2"}, {"u1", ""}, {"nobody", "secret-1"}, {"u3", "secret-3"}};
    for (const auto& [code, password] : wrong) {
        JsonReply reply = platform.signIn(code, password);
        EXPECT_EQ(reply.status, 401) << code;
        EXPECT_EQ(reply.body["error"], "用户名或密码错误") << code;
    }
}

TEST(Sessions, CallsWithoutALiveSessionAreRefusedAndRunNothing)
{
    TestServer::Options quick;
    // Short enough to wait out in a test; it applies to every session of this server.
    quick.sessionIdleTimeout = std::chrono::seconds(1);
    SignedServer platform(quick);
    const std::string signedOut = platform.tokenOf("u1", "secret-1");
    httplib::Client client("127.0.0.1", platform.server.port());
    client.set_bearer_token_auth(signedOut);
    ASSERT_EQ(client.Delete("/session")->status, 204);
    const std::string expired = platform.tokenOf("u2", "secret-2");
    // 1.5 seconds is past the one-second limit, and u2's token is not used in between, so nothing
    // renews it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // The first field is only the label printed on failure, the second the whole header value. The
    // made-up token has the right scheme but belongs to no session; the last two belonged to real
    // ones.
    const std::pair<const char*, std::string> callers[] = {
        {"no token", ""},
        {"made up", "Bearer " + std::string(64, 'a')},
        {"another scheme", "Basic dTE6c2VjcmV0LTE="},
        {"signed out", "Bearer " + signedOut},
        {"expired", "Bearer " + expired},
    };
    // A post that would succeed in a live session: the next test sends the same kind and gets 200.
    // Without that, the zero counts at the end would prove nothing.
    const std::string post = moveIn("P1", {}).dump();
    const std::string query = R"({"sql": "SELECT COUNT(*) FROM BAS_ORG", "pageNum": 0,)"
                              R"( "pageSize": 0})";
    for (const auto& [caller, authorization] : callers) {
        EXPECT_EQ(postAs(platform.server.port(), authorization, "/VelmoraServlet", post).status,
                  401)
            << caller;
        JsonReply read =
            postAs(platform.server.port(), authorization, "/VelmoraSelectServlet", query);
        EXPECT_EQ(read.status, 401) << caller;
        EXPECT_EQ(read.body["error"], "未登录或登录已超时，请重新登录") << caller;
    }
    // An accepted post leaves a row in both tables, so both are checked: neither the change nor a
    // log entry of it may remain.
    EXPECT_EQ(platform.count("SELECT COUNT(*) FROM UNI_PRODUCT"), 0);
    EXPECT_EQ(platform.count("SELECT COUNT(*) FROM SYS_UPDATE_LOG"), 0);
}

TEST(Sessions, PostsAreTheSignedInOperatorsAndNamingAnotherWritesNothing)
{
    SignedServer platform;
    const std::string bearer = "Bearer " + platform.tokenOf("u1", "secret-1");
    const int port = platform.server.port();

    // Another's id with the operator's own name, the operator's id with another's name, and
    // another's id in the log field alone. One wrong field must be enough for a 403, even when the
    // field beside it is right.
    for (const auto& audit : std::vector<std::vector<std::pair<std::string, std::string>>>{
             {{"LAST_USER_ID", "U2"}, {"LAST_USER", "张三"}},
             {{"LAST_USER_ID", "U1"}, {"LAST_USER", "李四"}},
             {{"LOG_USER_ID", "U2"}}}) {
        JsonReply refused = postAs(port, bearer, "/VelmoraServlet", moveIn("P1", audit).dump());
        EXPECT_EQ(refused.status, 403) << refused.text;
    }
    // Counted before the accepted posts below, which do write to both tables.
    EXPECT_EQ(platform.count("SELECT COUNT(*) FROM UNI_PRODUCT"), 0);
    EXPECT_EQ(platform.count("SELECT COUNT(*) FROM SYS_UPDATE_LOG"), 0);

    // Named as the operator (by name or code), or naming no one: stored and logged as U1/张三.
    ASSERT_EQ(postAs(port, bearer, "/VelmoraServlet",
                     moveIn("P1", {{"LAST_USER_ID", "U1"}, {"LAST_USER", "张三"}}).dump())
                  .status,
              200);
    ASSERT_EQ(
        postAs(port, bearer, "/VelmoraServlet", moveIn("P2", {{"LAST_USER", "u1"}}).dump()).status,
        200);
    ASSERT_EQ(postAs(port, bearer, "/VelmoraServlet", moveIn("P3", {}).dump()).status, 200);
    db::Connection reader = db::openReadOnly(platform.server.dbFile());
    // The join pairs each stored product with its log entry through KEY_ID2. A missing log entry
    // would drop a line and a second one would double it, so the comparison below also checks that
    // each post was logged once.
    db::Statement rows(reader, "SELECT P.PRODUCT_ID, P.LAST_USER, L.USER_ID, L.USER_NAME"
                               " FROM UNI_PRODUCT P JOIN SYS_UPDATE_LOG L"
                               " ON L.KEY_ID2 = P.PRODUCT_ID ORDER BY P.PRODUCT_ID");
    std::vector<std::string> stored;
    while (rows.step())
        stored.push_back(rows.text(0) + "/" + rows.text(1) + "/" + rows.text(2) + "/"
                         + rows.text(3));
    // LAST_USER keeps the text that was posted, so P2 shows the code u1, and it is filled with the
    // operator's name when the post gives none, as for P3. The log's id and name are U1/张三 in all
    // three cases, however the post named the operator.
    EXPECT_EQ(stored,
              (std::vector<std::string>{"P1/张三/U1/张三", "P2/u1/U1/张三", "P3/张三/U1/张三"}));
}

// The same one-row shape as moveIn, but with no fields added: the row holds just the given fields,
// in the given order.
nlohmann::json noticePost(const char* method,
                          std::vector<std::pair<std::string, std::string>> fields)
{
    nlohmann::json row = nlohmann::json::array();
    for (const auto& [name, value] : fields)
        row.push_back(nlohmann::json::array({name, value}));
    return {{"className", "com.notic.NoticManager"},
            {"methodName", method},
            {"params", nlohmann::json::array({row})}};
}

// Who wrote and who published an announcement are people: the signed-in operator, whatever
// the post says; a post naming another person, or the organisation, as one writes nothing.
TEST(Sessions, TheAnnouncementsWriterAndReviewerAreTheOperator)
{
    SignedServer platform;
    // N1 starts unpublished and was written by someone other than u1, so publishing it must set
    // the reviewer and leave that writer alone.
    platform.server.exec(
        "INSERT INTO UNI_USER_UNION (USER_ID, UNION_ID, LAST_OPERATE) VALUES ('U1', 'G1', '1');"
        "INSERT INTO SYS_AFFICHE (ID, AFFICHE_TITLE, UNION_ID, ENABLE_FLAG, CREATE_USER)"
        " VALUES ('N1', '停诊通知', 'G1', '0', '李四')");
    const std::string bearer = "Bearer " + platform.tokenOf("u1", "secret-1");
    const int port = platform.server.port();
    // LAST_USER and LAST_USER_ID name the operator correctly each time, so a refusal can only come
    // from CHECK_USER.
    auto publish = [&](const std::string& checkUser) {
        return postAs(port, bearer, "/VelmoraServlet",
                      noticePost("confirmNotic", {{"ID", "N1"},
                                                  {"ENABLE_FLAG", "1"},
                                                  {"CHECK_USER", checkUser},
                                                  {"LAST_USER", "张三"},
                                                  {"LAST_USER_ID", "U1"}})
                          .dump());
    };
    for (const std::string someoneElse : {"李四", "合肥医药集中采购服务中心"}) {
        JsonReply refused = publish(someoneElse);
        EXPECT_EQ(refused.status, 403) << someoneElse << ": " << refused.text;
    }
    EXPECT_EQ(platform.count("SELECT COUNT(*) FROM SYS_AFFICHE WHERE ENABLE_FLAG = '1'"), 0);

    ASSERT_EQ(publish("u1").status, 200) << "the operator's code names the operator";
    // The post has an empty ID and no writer field, and names the operator by code in LAST_USER.
    // The writer that gets stored must therefore come from the session.
    JsonReply written = postAs(port, bearer, "/VelmoraServlet",
                               noticePost("insertUpdateNotic", {{"ID", ""},
                                                                {"START_DATE", "2027-01-01"},
                                                                {"AFFICHE_TITLE", "新公告"},
                                                                {"UNION_ID", "G1"},
                                                                {"LAST_USER_ID", "U1"},
                                                                {"LAST_USER", "u1"}})
                                   .dump());
    ASSERT_EQ(written.status, 200) << written.text;
    db::Connection reader = db::openReadOnly(platform.server.dbFile());
    db::Statement rows(reader, "SELECT ID, COALESCE(CREATE_USER, '-'), COALESCE(CHECK_USER, '-')"
                               " FROM SYS_AFFICHE ORDER BY ID");
    std::vector<std::string> stored;
    // The new announcement's ID is not known beforehand, so it is replaced by "new" to make the
    // line comparable.
    while (rows.step())
        stored.push_back(rows.text(0) == "N1" ? "N1/" + rows.text(1) + "/" + rows.text(2)
                                              : "new/" + rows.text(1) + "/" + rows.text(2));
    // The rows came ordered by ID, and where the new ID falls is unknown. Sorting the finished
    // lines fixes the order, since "N1" sorts before "new".
    std::sort(stored.begin(), stored.end());
    // N1 keeps its writer and gets the operator's name as reviewer, although the post said "u1".
    // The new one has the operator as writer and no reviewer yet; "-" stands for NULL.
    EXPECT_EQ(stored, (std::vector<std::string>{"N1/李四/张三", "new/张三/-"}));
}

// A session lasts while its operator may act with the password it was opened with: a new
// password (as --set-password stores it), a disabled or deleted user or organisation, or the
// workbench right taken away (as --revoke-workbench does) ends it at once, and its next call
// runs nothing. Other operators' sessions go on.
TEST(Sessions, ASessionEndsWhenItsOperatorsRightsEnd)
{
    struct Change {
        const char* what;
        std::string sql; // empty: u1 gets a new password
        // 200 after the password change, because the new hash is of the same text; 401 when the
        // user or organisation no longer counts; 403 when the password is right but the workbench
        // right is gone. The value 403 also picks the revoking branch below.
        int signInAfter; // what u1's next sign-in with the password gets
    };
    const Change changes[] = {
        {"a new password", "", 200},
        {"the user disabled", "UPDATE USR_USER SET ENABLE_FLAG = '0' WHERE USER_ID = 'U1'", 401},
        {"the user deleted", "UPDATE USR_USER SET LAST_OPERATE = 'D' WHERE USER_ID = 'U1'", 401},
        {"the organisation disabled", "UPDATE BAS_ORG SET ENABLE_FLAG = '0' WHERE ORG_ID = 'O1'",
         401},
        {"the organisation deleted", "UPDATE BAS_ORG SET LAST_OPERATE = 'D' WHERE ORG_ID = 'O1'",
         401},
        {"the workbench right revoked", "", 403},
    };
    for (const Change& change : changes) {
        // A fresh server and database for each change, so one change cannot hide the effect of the
        // next.
        SignedServer platform;
        const int port = platform.server.port();
        const std::string ended = "Bearer " + platform.tokenOf("u1", "secret-1");
        // u4 is in organisation O2, so none of the changes to u1 or to O1 may touch this session.
        const std::string other = "Bearer " + platform.tokenOf("u4", "secret-4");
        const std::string post = moveIn("P1", {}).dump();
        // Shows that the session works before the change; otherwise the 401 below could have
        // another cause.
        ASSERT_EQ(postAs(port, ended, "/VelmoraSelectServlet",
                         R"({"sql": "SELECT 1 N FROM DUAL", "pageNum": 0, "pageSize": 0})")
                      .status,
                  200)
            << change.what;
        // This must be asked before sql.empty(), since the revoking entry has an empty statement
        // as well and would otherwise be given a new password.
        if (change.signInAfter == 403) {
            db::Connection writer = db::openWritable(platform.server.dbFile());
            EXPECT_EQ(auth::revokeWorkbench(writer, "u1"), 1);
        } else if (change.sql.empty()) {
            db::Connection writer = db::openWritable(platform.server.dbFile());
            auth::setPassword(writer, "u1", "secret-1"); // the same text, a new hash
        } else {
            platform.server.exec(change.sql);
        }

        // The first call after the change already gets the refusal, with a message of its own that
        // differs from the one for a missing or expired session.
        JsonReply refused = postAs(port, ended, "/VelmoraServlet", post);
        EXPECT_EQ(refused.status, 401) << change.what;
        EXPECT_EQ(refused.body["error"],
                  "登录已失效：密码已修改，或用户、机构已停用，或工作台权限已收回，请重新登录")
            << change.what;
        // A repeated call is refused as well; only its status is checked here.
        EXPECT_EQ(postAs(port, ended, "/VelmoraServlet", post).status, 401) << change.what;
        EXPECT_EQ(platform.count("SELECT COUNT(*) FROM UNI_PRODUCT"), 0) << change.what;
        // Posted after the count above, because this call does write a row to UNI_PRODUCT.
        EXPECT_EQ(postAs(port, other, "/VelmoraServlet", moveIn("P2", {}).dump()).status, 200)
            << change.what;
        EXPECT_EQ(platform.signIn("u1", "secret-1").status, change.signInAfter) << change.what;
    }
}

TEST(Sessions, TheAccountsTableIsInvisibleToEveryStatement)
{
    SignedServer platform;
    ServerClient client(platform.server.port(), platform.tokenOf("u1", "secret-1"));
    // The table is reached directly, in lower case, through a count, a join, an IN subquery, a
    // UNION, a derived table and an EXISTS. Several never name the hash column, so refusing that
    // column alone would not be enough.
    const char* statements[] = {
        "SELECT * FROM SYS_ACCOUNT",
        "SELECT PASSWORD_HASH FROM sys_account",
        "SELECT COUNT(*) FROM SYS_ACCOUNT",
        "SELECT A.USER_ID FROM USR_USER A, SYS_ACCOUNT B WHERE A.USER_ID = B.USER_ID",
        "SELECT USER_ID FROM USR_USER WHERE USER_ID IN (SELECT USER_ID FROM SYS_ACCOUNT)",
        "SELECT USER_ID FROM USR_USER UNION SELECT PASSWORD_HASH FROM SYS_ACCOUNT",
        "SELECT X.H FROM (SELECT PASSWORD_HASH H FROM SYS_ACCOUNT) X",
        "SELECT 1 FROM DUAL WHERE EXISTS (SELECT 1 FROM SYS_ACCOUNT)",
    };
    for (const char* sql : statements) {
        JsonReply reply = client.query(sql);
        // Any status but 200 will do: what counts is that the statement does not run, not how it
        // is refused.
        EXPECT_NE(reply.status, 200) << sql;
        // Encoded Argon2 hashes begin with this prefix, so a hash that slipped into an error text
        // would be found too.
        EXPECT_EQ(reply.text.find("$argon2"), std::string::npos) << sql;
    }
    // The same session may still count an ordinary table, so the refusals above are due neither to
    // the session nor to COUNT(*).
    EXPECT_EQ(client.query("SELECT COUNT(*) FROM USR_USER").status, 200);
}

} // namespace
} // namespace travo::test
