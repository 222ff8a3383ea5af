// The host's command line.

#include "host/HostOptions.h"

#include <gtest/gtest.h>

// Passes argument lists, program name first, to parseHostOptions and checks the fields of the
// result. A bad list comes back with ok false and an error text, so the caller decides what to do.
// The last test covers how the name of the second screenshot is derived.
TEST(HostOptions, DefaultsToTheDemoOperatorAndTheEmbeddedServer)
{
    const HostOptions options = parseHostOptions({"travo-host"});
    ASSERT_TRUE(options.ok);
    EXPECT_TRUE(options.serverUrl.isEmpty());
    EXPECT_TRUE(options.dbFile.endsWith("/travo/demo.db"));
    EXPECT_EQ(options.signedIn.userId, demoOperator().userId);
    EXPECT_EQ(options.signedIn.userName, demoOperator().userName);
}

TEST(HostOptions, OperatorOptionsReplaceOnlyTheirFields)
{
    const HostOptions options =
        parseHostOptions({"travo-host", "--server", "http://127.0.0.1:9", "--user-code", "u77",
                          "--ca-type", "2", "--open", "营运管理－公告管理", "--db", "/tmp/x.db"});
    ASSERT_TRUE(options.ok) << options.error.toStdString();
    EXPECT_EQ(options.serverUrl, "http://127.0.0.1:9");
    EXPECT_EQ(options.dbFile, "/tmp/x.db");
    EXPECT_EQ(options.openFormName, QStringLiteral("营运管理－公告管理"));
    EXPECT_EQ(options.signedIn.userCode, "u77");
    EXPECT_EQ(options.signedIn.caType, "2");
    // No option given above touches the name, so the demo operator's value has to survive.
    EXPECT_EQ(options.signedIn.userName, demoOperator().userName);
    EXPECT_FALSE(parseHostOptions({"travo-host", "--user-name", "x"}).ok)
        << "the name is the server's record, not an option";
}

TEST(HostOptions, UnknownOptionIsAnError)
{
    const HostOptions options = parseHostOptions({"travo-host", "--no-such-thing"});
    EXPECT_FALSE(options.ok);
    // Help and error are told apart: a wrong option must not look like a request for help.
    EXPECT_FALSE(options.helpRequested);
    EXPECT_TRUE(options.error.contains("no-such-thing"));
}

TEST(HostOptions, TheDialogShotGoesBesideTheScreenshot)
{
    EXPECT_EQ(dialogScreenshotFile("/tmp/a.png"), "/tmp/a-dialog.png");
    // The ending is recognised in either case and written back in lower case.
    EXPECT_EQ(dialogScreenshotFile("shot.PNG"), "shot-dialog.png");
    // A name without an ending gets .png added.
    EXPECT_EQ(dialogScreenshotFile("shot"), "shot-dialog.png");
}
