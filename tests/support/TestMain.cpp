// Test programs run inside a QApplication (offscreen) so that timers, the
// serial port and widgets work as in the programs.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No splash picture stands in the way of a test.
    if (!qEnvironmentVariableIsSet("KORVEX_SPLASH_MS"))
        qputenv("KORVEX_SPLASH_MS", "0");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
