// main() whose application object is the host's own.
#include "host/HostApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the environment held before the application object, for the test that checks it
    // is left as it was.
    qputenv("TRAVO_TEST_ORIGINAL_LC_ALL", qgetenv("LC_ALL"));
    ::testing::InitGoogleTest(&argc, argv);
    HostApplication app(argc, argv);
    app.setErrorBoxesEnabled(false);
    return RUN_ALL_TESTS();
}
