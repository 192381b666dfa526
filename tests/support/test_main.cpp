#include <QApplication>
#include <gtest/gtest.h>

// Every test runs inside one QApplication on the offscreen platform, like the library inside
// its host.
int main(int argc, char** argv)
{
    // A test program may ask for its own screen through the platform's options.
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sibling libraries are found where the build puts them, beside libvelmo.so.
    if (!qEnvironmentVariableIsSet("VELMO_LIB_DIR"))
        qputenv("VELMO_LIB_DIR", VELMO_BIN_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
