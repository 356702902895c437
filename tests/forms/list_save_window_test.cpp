// The window's list saves run in the background: a failed one is told and leaves the list marked as
// changed, with its file as it was; closing the window writes what is pending before it ends.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "platform/background_write.h"
#include "support/full_disk.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testsupport::ReadAll;
using testsupport::WriteAll;

TEST(ListSaveWindow, AFailedBackgroundSaveIsToldAndTheListStaysChanged)
{
    testsupport::SmallFileSystem small;
    if (!small.available())
        GTEST_SKIP() << "mounting a small tmpfs was refused";
    AppFolders folders;
    WriteAll(folders.app + "tavix.ini", "[main]\r\n");
    WriteAll(folders.music + "a.wav", "RIFF");
    const QString file = small.file("full.m3u8");
    ASSERT_TRUE(WriteAll(file, "stored"));
    StartedForm f;
    f.rows({folders.music + "a.wav"});
    f.main.PlaylistFile = file;
    ASSERT_TRUE(small.fill());
    f.main.PlaylistChanged = true;
    EXPECT_TRUE(f.main.SavePlaylist()) << "the save was not handed over";
    platform::WaitForBackgroundWrites();
    EXPECT_TRUE(f.main.PlaylistChanged) << "a failed save left the list marked as saved";
    EXPECT_EQ(f.messages.filter(QStringLiteral("Unable to write to ") + file).size(), 1)
        << f.messages.join(u'\n').toStdString();
    EXPECT_EQ(ReadAll(file), "stored") << "the list file was damaged";
    EXPECT_EQ(small.names(), QStringList{"full.m3u8"}) << "a temporary was left behind";

    // a failed save still in flight when the window closes is told before it closes
    f.messages.clear();
    f.main.PlaylistChanged = true;
    ASSERT_TRUE(f.main.SavePlaylist());
    ASSERT_TRUE(f.main.FormCloseQuery());
    EXPECT_EQ(f.messages.filter(QStringLiteral("Unable to write to ") + file).size(), 1)
        << f.messages.join(u'\n').toStdString();
}

TEST(ListSaveWindow, ClosingWritesTheLastStateOfTheListBeforeItEnds)
{
    AppFolders folders;
    WriteAll(folders.app + "tavix.ini", "[main]\r\n");
    StartedForm f;
    QStringList tracks;
    for (int i = 0; i < 200; ++i)
        tracks << folders.music + QString("t%1.wav").arg(i);
    f.rows(tracks);
    f.main.PlaylistFile = folders.app + "playlists/mine.m3u8";
    f.main.PlaylistChanged = true;
    ASSERT_TRUE(f.main.SavePlaylist());  // handed to the writer
    f.rows({folders.music + "last.wav"});
    f.main.PlaylistChanged = true;
    ASSERT_TRUE(f.main.FormCloseQuery());
    QFile written(f.main.PlaylistFile);  // read as it stands, without waiting for the writer
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.contains((folders.music + "last.wav").toUtf8())) << "the earlier save landed last";
    EXPECT_TRUE(text.contains((folders.music + "t199.wav").toUtf8()));
    EXPECT_FALSE(f.main.PlaylistChanged);
}
