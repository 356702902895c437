// Starts Qt for the tests: the offscreen platform when a test folder needs widgets, no display ever.
#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // no test ever reaches the machine's own login manager (a power-off test has its fake)
    if (!qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS"))
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tavix-tests-have-no-system-bus");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
