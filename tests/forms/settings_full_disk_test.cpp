// The settings saved on a full disk, through the started window: told once, changes kept, file intact.
#include "forms/started_form.h"
#include "platform/app_paths.h"
#include "support/full_disk.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testsupport::ReadAll;
using testsupport::WriteAll;

TEST(SettingsFullDisk, AFullDiskIsToldOnceAndTheChangesAreKept)
{
    // Mounts a small tmpfs that the test can fill; skipped where mounting is refused.
    testsupport::SmallFileSystem small;
    if (!small.available())
        GTEST_SKIP() << "mounting a small tmpfs was refused";
    testsupport::TempDir app;
    platform::AppPaths p;
    p.programDir = p.appDir = app.path() + u'/';
    p.settingsFile = small.file("tavix.ini");
    p.portable = true;
    // The file's exact bytes before the test. The length is passed explicitly because the literal
    // holds zero bytes, which would otherwise end it early.
    const QByteArray stored = QByteArray("\xFF\xFE[\0m\0a\0i\0n\0]\0\r\0\n\0", 20);
    ASSERT_TRUE(WriteAll(p.settingsFile, stored));
    // Set before the form is built, so the form reads and writes this file; reset once the form is
    // destroyed.
    platform::SetCurrentAppPaths(p);
    {
        StartedForm f;
        // The disk is filled only after the form has started, so reading the settings at start
        // still succeeds.
        ASSERT_TRUE(small.fill());
        f.main.SettingsChanged = true;
        EXPECT_FALSE(f.main.SaveSettings()) << "a save on a full disk was reported as done";
        // A second save is attempted so that the message count below shows it was told once.
        EXPECT_FALSE(f.main.SaveSettings());
        EXPECT_TRUE(f.main.SettingsChanged) << "the changes must survive a failed write";
        EXPECT_EQ(f.messages.filter(QStringLiteral("Unable to write to ") + p.settingsFile).size(), 1)
            << f.messages.join(u'\n').toStdString();
    }
    platform::SetCurrentAppPaths(platform::AppPaths{});
    EXPECT_EQ(ReadAll(p.settingsFile), stored) << "the settings file was damaged";
    // Only the settings file may remain on the filesystem afterwards.
    EXPECT_EQ(small.names(), QStringList{"tavix.ini"}) << "a temporary was left behind";
}
