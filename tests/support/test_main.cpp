// Starts Qt for the tests: the offscreen platform when a test folder needs widgets, no display ever.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "platform/app_paths.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // the build lists the tests without the test session (no XDG_RUNTIME_DIR): listing needs no Qt
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // no test ever reaches the machine's own login manager (a power-off test has its fake)
    if (!qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS"))
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tavix-tests-have-no-system-bus");
    QApplication app(argc, argv);
    // each test process keeps its lists and settings in a program folder of its own (not the build
    // folder the tests run in), so what one test leaves behind is never loaded by the next
    QTemporaryDir appHome;
    if (appHome.isValid()) {
        const QString app = appHome.path() + QStringLiteral("/app/");
        QDir().mkpath(app + QStringLiteral("playlists"));
        platform::SetCurrentAppPaths(testsupport::PortableAppPaths(app));
    }
    return RUN_ALL_TESTS();
}
