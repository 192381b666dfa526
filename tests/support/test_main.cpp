#include <QApplication>
#include <gtest/gtest.h>

// Every test runs inside one QApplication on the offscreen platform, like the library inside
// its host.
int main(int argc, char** argv)
{
    // A room may give the offscreen platform its options (a screen of a given size).
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sibling libraries are found where the build puts them, beside libvelmo.so.
    if (!qEnvironmentVariableIsSet("VELMO_LIB_DIR"))
        qputenv("VELMO_LIB_DIR", VELMO_BIN_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
