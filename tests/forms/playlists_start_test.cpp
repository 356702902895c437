// At start the window restores its playlists; a playlist named on the command line is copied into
// the playlists folder and becomes the current list.
#include "engine/audio/audio.h"
#include "engine/form/vst_form.h"
#include "forms/app_folders.h"
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Joins the gtest fixture with AppFolders, which supplies the music and app folder paths the tests
// write under.
struct StartFixture : ::testing::Test, AppFolders {
    void SetUp() override
    {
        // The files only need to exist with some content; they are never decoded.
        for (const char* n : {"a.wav", "b.wav", "c.wav"})
            testsupport::WriteAll(music + n, "RIFF");
    }
    // Frees the audio library after each test, so the next form starts it afresh.
    void TearDown() override { audio::Free(); }
    // Builds an M3U body: the header, then one absolute path under music per line, each ending in
    // CRLF.
    QByteArray list(std::initializer_list<const char*> names)
    {
        QByteArray b = "#EXTM3U\r\n";
        for (const char* n : names)
            b += (music + n).toUtf8() + "\r\n";
        return b;
    }
};

}  // namespace

TEST_F(StartFixture, SavedListsComeBackWithTheCurrentOneShown)
{
    testsupport::WriteAll(app + "playlists/first.m3u8", list({"a.wav", "b.wav"}));
    testsupport::WriteAll(app + "playlists/second.m3u8", list({"c.wav"}));
    // The settings name second.m3u8 as the current list. Of the two lists it is the second, so
    // ListIndex is 1.
    testsupport::WriteAll(app + "tavix.ini", QByteArray("[main]\r\nm3u=second.m3u8\r\n"));
    TMainForm f;
    TForm1 options;
    f.FormCreate();
    f.FormShow();
    ASSERT_EQ(f.ListView1.Count(), 2);
    EXPECT_EQ(f.PlaylistFile, app + "playlists/second.m3u8");
    EXPECT_EQ(f.ListIndex, 1);
    ASSERT_EQ(f.MList.Count(), 1);
    EXPECT_EQ(f.MList.Item(0)->SubItems.value(0), music + "c.wav");

    // once the window is up, selecting the other list shows its rows
    f.FormActivate();
    f.ListView1.SetItemIndex(0);
    EXPECT_EQ(f.PlaylistFile, app + "playlists/first.m3u8");
    EXPECT_EQ(f.MList.Count(), 2);
}

TEST_F(StartFixture, PlaylistOnTheCommandLineIsCopiedInAndBecomesCurrent)
{
    testsupport::WriteAll(app + "playlists/mine.m3u8", list({"a.wav"}));
    const QString outside = music + "party.m3u8";
    testsupport::WriteAll(outside, list({"b.wav", "c.wav"}));
    TMainForm f;
    TForm1 options;
    // A playlist outside the playlists folder.
    f.CommandLine = {outside};
    f.FormCreate();
    f.FormShow();
    // It is copied in under its own file name.
    EXPECT_EQ(f.PlaylistFile, app + "playlists/party.m3u8");
    EXPECT_TRUE(QFileInfo::exists(outside)) << "the original stays where it was";
    // Two lists: the existing mine.m3u8 and the copied party.m3u8.
    EXPECT_EQ(f.ListView1.Count(), 2);
    EXPECT_EQ(f.MList.Count(), 2);
    EXPECT_EQ(f.ListMode, library::lmNormal);
    // Set because the current list changed and has to be saved.
    EXPECT_TRUE(f.SettingsChanged);
}
