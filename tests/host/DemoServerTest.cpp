// The server the host starts inside itself when no address is given.

#include "host/DemoServer.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef TRAVO_HAS_EMBEDDED_SERVER
#include "host/RunParamsXml.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

// The rows of a query to the running server, as texts.
std::vector<std::vector<std::string>> queryRows(httplib::Client& client, const std::string& sql)
{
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
    QTemporaryDir dir;
    const QString dbFile = dir.filePath("data/demo.db");
    DemoServer server;
    QString error;
    ASSERT_TRUE(server.start(dbFile, &error)) << error.toStdString();
    EXPECT_TRUE(server.url().startsWith("http://127.0.0.1:")) << server.url().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dbFile));
#ifdef TRAVO_HAS_EMBEDDED_SERVER
    httplib::Client client(server.url().toStdString());
    const auto answer = client.Post("/VelmoraSelectServlet", "{", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);

    // The host's default operator is one the demo data knows.
    const HostOperator op = demoOperator();
    const auto users = queryRows(client, "SELECT U.USER_CODE, U.USER_NAME, O.ORG_ID, O.ORG_ABBR, "
                                         "O.ORG_NAME FROM USR_USER U, BAS_ORG O WHERE "
                                         "U.ORG_ID = O.ORG_ID AND U.USER_ID = '"
                                             + op.userId.toStdString() + "'");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0],
              (std::vector<std::string>{op.userCode.toStdString(), op.userName.toStdString(),
                                        op.orgId.toStdString(), op.orgAbbr.toStdString(),
                                        op.orgName.toStdString()}));
#endif
    server.stop();
    EXPECT_TRUE(server.url().isEmpty());
}

TEST(DemoServer, FileThatCannotBeCreatedIsAClearError)
{
    DemoServer server;
    QString error;
    EXPECT_FALSE(server.start("/proc/no-such-folder/demo.db", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(server.url().isEmpty());
}
