// The server the host starts inside itself when no address is given.

#include "host/DemoServer.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef TRAVO_HAS_EMBEDDED_SERVER
#include <httplib.h>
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
