#include <QApplication>
#include <gtest/gtest.h>

// Every test runs inside one QApplication on the offscreen platform, like the library inside
// its host.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
