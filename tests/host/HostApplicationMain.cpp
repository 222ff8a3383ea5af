// main() whose application object is the host's own.
#include "host/HostApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    HostApplication app(argc, argv);
    app.setErrorBoxesEnabled(false);
    return RUN_ALL_TESTS();
}
