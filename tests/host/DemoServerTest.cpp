// The server the host starts inside itself when no address is given.

#include "host/DemoServer.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#ifdef TRAVO_HAS_EMBEDDED_SERVER
#include "host/RunParamsXml.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

// The rows of a query to the running server, as texts.
std::vector<std::vector<std::string>> queryRows(httplib::Client& client, const std::string& sql)
{
    // Values arrive as strings or null: null becomes "", while a number would make
    // get<std::string>() throw. A missing or non-200 answer is recorded as a failure and gives no
    // rows, so callers check the size before they index.
    const nlohmann::json request{{"sql", sql}, {"pageNum", 0}, {"pageSize", 0}, {"queryType", 2}};
    const auto answer = client.Post("/VelmoraSelectServlet", request.dump(), "application/json");
    if (!answer || answer->status != 200) {
        ADD_FAILURE() << sql << " -> " << (answer ? answer->body : "no answer");
        return {};
    }
    std::vector<std::vector<std::string>> rows;
    const nlohmann::json body = nlohmann::json::parse(answer->body);
    for (const auto& row : body.at("rows")) {
        rows.emplace_back();
        for (const auto& value : row)
            rows.back().push_back(value.is_null() ? "" : value.get<std::string>());
    }
    return rows;
}

} // namespace
#endif

TEST(DemoServer, StartsOnANewFileInANewFolderAndAnswers)
{
    if (!DemoServer::available())
        GTEST_SKIP() << "built without the embedded server";
    // The folder is declared before the server, so it is destroyed after it and the database file
    // is not removed under a running server.
    QTemporaryDir dir;
    // The "data" folder does not exist yet, so start() has to create it along with the file.
    const QString dbFile = dir.filePath("data/demo.db");
    DemoServer server;
    QString error;
    ASSERT_TRUE(server.start(dbFile, &error)) << error.toStdString();
    EXPECT_TRUE(server.url().startsWith("http://127.0.0.1:")) << server.url().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dbFile));
#ifdef TRAVO_HAS_EMBEDDED_SERVER
    // This client carries no token, and the server must turn it away before it looks at the empty
    // request.
    httplib::Client anonymous(server.url().toStdString());
    const auto refused = anonymous.Post("/VelmoraSelectServlet", "{}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401) << "nothing runs before signing in";

    // The host's default operator is one the demo data knows; the server's record of it
    // becomes the run parameters, and the address carries the session for the library.
    const HostOperator configured = demoOperator();
    HostOperator signedIn;
    // An empty address means that the sign-in failed, with the reason in error. On success
    // signedIn receives the server's record of the operator.
    const QString address = server.signIn(configured.userCode, &signedIn, &error);
    ASSERT_FALSE(address.isEmpty()) << error.toStdString();
    EXPECT_EQ(signedIn.userId, configured.userId);
    EXPECT_EQ(signedIn.userName, configured.userName);
    EXPECT_EQ(signedIn.orgId, configured.orgId);
    EXPECT_EQ(signedIn.orgAbbr, configured.orgAbbr);
    EXPECT_EQ(signedIn.orgName, configured.orgName);
    // The session token travels as the password part of the address. It is taken out here and sent
    // as a bearer token, while host and port are passed on separately.
    const QUrl url(address);
    httplib::Client client(url.host().toStdString(), url.port());
    client.set_bearer_token_auth(url.password().toStdString());
    const auto users = queryRows(client, "SELECT USER_NAME FROM USR_USER WHERE USER_ID = '"
                                             + configured.userId.toStdString() + "'");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0][0], configured.userName.toStdString());
    // An unknown user gets no address. signedIn is reused for this call only after its values have
    // been checked.
    EXPECT_TRUE(server.signIn(QStringLiteral("no-such-user"), &signedIn, &error).isEmpty());
#endif
    server.stop();
    EXPECT_TRUE(server.url().isEmpty());
}

TEST(DemoServer, FileThatCannotBeCreatedIsAClearError)
{
    DemoServer server;
    QString error;
    // Folders cannot be made under /proc, whatever rights the test runs with. There is no
    // available() check, so a build without the embedded server must also fail here with an error
    // text.
    EXPECT_FALSE(server.start("/proc/no-such-folder/demo.db", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(server.url().isEmpty());
}

#ifdef TRAVO_HAS_EMBEDDED_SERVER
#include "host/HostSession.h"
#include "host/SessionClient.h"

// The embedded server forgot the session: its operator is signed in again without a question.
TEST(DemoServer, AForgottenSessionIsRenewedWithoutAsking)
{
    QTemporaryDir dir;
    DemoServer server;
    QString error;
    ASSERT_TRUE(server.start(dir.filePath("demo.db"), &error)) << error.toStdString();
    HostOperator signedIn;
    const QString address = server.signIn(demoOperator().userCode, &signedIn, &error);
    ASSERT_FALSE(address.isEmpty()) << error.toStdString();
    HostSession session(server, address, signedIn);
    // The sign-out goes directly to the server, past the session object, which therefore still
    // holds the address with the dead token.
    signOutOfServer(server.url(), QUrl(address).password());

    const QString renewed = session.renew(nullptr);
    ASSERT_FALSE(renewed.isEmpty());
    // A different password shows that a new session was opened and the old address was not simply
    // handed back. The session must also keep the new address for later callers.
    EXPECT_NE(QUrl(renewed).password(), QUrl(address).password());
    EXPECT_EQ(session.address(), renewed);
    httplib::Client client(server.url().toStdString());
    client.set_bearer_token_auth(QUrl(renewed).password().toStdString());
    // Only a query proves that the server accepts the new token, since a refused one would fail
    // inside queryRows. The expected value is one row with one column.
    EXPECT_EQ(queryRows(client, "SELECT USER_CODE FROM USR_USER WHERE USER_CODE = 'admin'"),
              (std::vector<std::vector<std::string>>{{"admin"}}));
}
#endif
