// The playlists in the started window: saving follows the window's menu items and option boxes,
// CUE sheets import with file lengths read by the audio library, and a list without entries leaves
// with its row.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "library/play_order.h"
#include "library/track_rows.h"

#include <QDir>
#include <QFile>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Tests drive a StartedForm window whose TMainForm holds the playlist rows (MList) and the list of
// playlists (ListView1), over playlist files, a settings file and real audio in a temporary
// folder. Each test writes its files first, then builds the window, which reads them on
// construction, and checks rows, saved bytes, messages and playback state. Helpers write M3U lists
// with CRLF lines, make sine-wave audio with ffmpeg, read each row's location, and find a list's
// row by caption.
struct ListWindow : ::testing::Test, AppFolders {
    std::unique_ptr<StartedForm> w;

    // The trash used when a list is removed must land under the temporary folder, so the data home
    // is set before any window exists; the empty-list test looks in tmp/data/Trash/files.
    void SetUp() override { qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toUtf8()); }
    void TearDown() override
    {
        // The window is destroyed before the variable is unset, so anything it does while closing
        // still sees the temporary data folder.
        w.reset();
        qunsetenv("XDG_DATA_HOME");
    }
    // the window starts with `current` as the stored current list
    TMainForm& start(const char* current)
    {
        // The settings must exist before the window is built, because the window reads them on
        // construction; `current` is a name inside the playlists folder, and each call replaces
        // any earlier window.
        testsupport::WriteAll(app + "tavix.ini", QByteArray("[main]\r\nm3u=") + current + "\r\n");
        w = std::make_unique<StartedForm>();
        return w->main;
    }
    void writeList(const QString& name, const QStringList& lines)
    {
        // Every list gets the #EXTM3U header and a trailing CRLF; an empty `lines` gives the
        // header followed by one blank line.
        testsupport::WriteAll(app + "playlists/" + name, ("#EXTM3U\r\n" + lines.join("\r\n") + "\r\n").toUtf8());
    }
    void tone(const QString& path, int seconds)
    {
        // A real tone is needed wherever the audio library must read a length; an ASSERT in a void
        // helper only returns from the helper, so the test itself goes on.
        ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                                              QString("sine=frequency=440:duration=%1").arg(seconds), "-y", path}),
                  0);
    }
    QStringList locations(TMainForm& m)
    {
        QStringList out;
        // For a track from a sheet the location reads path|start|end, plus *title when the sheet
        // has a TITLE.
        for (int r = 0; r < m.MList.Count(); ++r)
            out << library::SubItem(m.MList.Item(r), library::tsLocation);
        return out;
    }
    int listRow(TMainForm& m, const QString& caption)
    {
        // The first row whose caption matches wins; -1 lets the tests check that a row has gone.
        for (int r = 0; r < m.ListView1.Count(); ++r)
            if (m.ListView1.Item(r)->Caption == caption)
                return r;
        return -1;
    }
};

}  // namespace

TEST_F(ListWindow, SavedListFollowsSortAndPortable)
{
    // Four bytes are not playable audio, but they are enough for both entries to be kept as rows.
    for (const char* n : {"a.wav", "b.wav"})
        testsupport::WriteAll(music + n, "RIFF");
    writeList("mine.m3u8", {music + "a.wav", music + "b.wav"});
    writeList("other.m3u8", {music + "b.wav"});
    TMainForm& m = start("mine.m3u8");
    ASSERT_EQ(m.MList.Count(), 2);

    m.pmSort.setChecked(true);
    ASSERT_TRUE(m.SavePlaylist());
    const QByteArray sorted = testsupport::ReadAll(app + "playlists/mine.m3u8");
    EXPECT_TRUE(sorted.startsWith("\xEF\xBB\xBF#EXTM3U Sort\r\n")) << sorted.constData();
    EXPECT_TRUE(sorted.contains("\r\n" + (music + "a.wav").toUtf8() + "\r\n"));

    // the list comes back as it was saved: sorted
    m.ListView1.SetItemIndex(listRow(m, "other"));
    m.ListView1.SetItemIndex(listRow(m, "mine"));
    EXPECT_EQ(m.GroupTag(), library::ListHost::laSorted);

    m.pmSort.setChecked(false);
    m.pmGroup.setChecked(true);
    // With the portable box checked, each path is saved without its first character, e.g.
    // "/m/a.wav" is written as "m/a.wav".
    w->options.btnPortable.setChecked(true);
    ASSERT_TRUE(m.SavePlaylist());
    const QByteArray portable = testsupport::ReadAll(app + "playlists/mine.m3u8");
    EXPECT_TRUE(portable.startsWith("\xEF\xBB\xBF#EXTM3U Group\r\n")) << portable.constData();
    EXPECT_TRUE(portable.contains("\r\n" + (music + "a.wav").mid(1).toUtf8() + "\r\n"))
        << "paths on the program's drive lose the drive: " << portable.constData();
    // No line may still hold the full music folder.
    EXPECT_FALSE(portable.contains(music.toUtf8()));
}

TEST_F(ListWindow, CueLineOfAPlaylistImportsTheSheetWithTheFileLength)
{
    // The sheet starts its three tracks at 00:00:00, 00:02:00 and 00:04:00 inside this 6-second
    // tone.
    tone(music + "tones.wav", 6);
    testsupport::WriteAll(music + "disc.cue", "PERFORMER \"Band\"\r\nTITLE \"Tones\"\r\nFILE \"tones.wav\" WAVE\r\n"
                                              "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                                              "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n"
                                              "  TRACK 03 AUDIO\r\n    INDEX 01 00:04:00\r\n");
    writeList("disc.m3u8", {music + "disc.cue"});
    TMainForm& m = start("disc.m3u8");
    const QString wav = music + "tones.wav";
    // Each track ends where the next begins; the last one ends at the file's length value (60
    // here, the same number FileDuration gives) instead of a timestamp.
    const QStringList tracks{wav + "|00:00:00|00:02:00*Tones", wav + "|00:02:00|00:04:00*Tones",
                             wav + "|00:04:00|60*Tones"};
    EXPECT_EQ(locations(m), tracks);
    EXPECT_EQ(m.MList.Item(0)->Caption, "0101 Band - tones 1");

    // what the sheet gave stays in the file
    ASSERT_TRUE(m.SavePlaylist());
    const QString saved = QString::fromUtf8(testsupport::ReadAll(app + "playlists/disc.m3u8"));
    for (const QString& t : tracks)
        EXPECT_TRUE(saved.contains(t + "\r\n")) << saved.toStdString();
    // Only audio is opened for a length, so the sheet itself and a missing file both give 0.
    EXPECT_EQ(m.FileDuration(wav), 60);
    EXPECT_EQ(m.FileDuration(music + "disc.cue"), 0) << "only audio files are opened";
    EXPECT_EQ(m.FileDuration(music + "none.wav"), 0);
}

TEST_F(ListWindow, CueLineWhoseTracksCannotBeReadStaysInTheFile)
{
    tone(music + "a.wav", 1);
    // The sheet points at a WAV that does not exist, so it yields no tracks; only a.wav becomes a
    // row, yet saving keeps the sheet's line.
    testsupport::WriteAll(music + "gone.cue", "FILE \"gone.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    writeList("mixed.m3u8", {music + "a.wav", music + "gone.cue"});
    TMainForm& m = start("mixed.m3u8");
    EXPECT_EQ(locations(m), QStringList{music + "a.wav"});
    ASSERT_TRUE(m.SavePlaylist());
    const QString saved = QString::fromUtf8(testsupport::ReadAll(app + "playlists/mixed.m3u8"));
    EXPECT_TRUE(saved.contains(music + "gone.cue\r\n")) << "the sheet's line was dropped: " << saved.toStdString();
}

TEST_F(ListWindow, SheetEmbeddedInAWavPackFileImportsOnFirstPaintAndPlaybackMovesToItsTrack)
{
    const QString wv = music + "live.wv";
    // A 20-second WavPack file gets an APEv2 CUESHEET tag written by the Python mutagen library,
    // with tracks starting at 0 and 12 seconds.
    ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=20",
                                          "-c:a", "wavpack", "-y", wv}),
              0);
    const char* script =
        "import sys, mutagen.apev2 as a\n"
        "t = a.APEv2()\n"
        "t['CUESHEET'] = 'PERFORMER \"Band\"\\nTITLE \"Live\"\\nFILE \"live.wav\" WAVE\\n"
        "TRACK 1 AUDIO\\nTITLE \"One\"\\nINDEX 01 00:00:00\\nTRACK 2 AUDIO\\nTITLE \"Two\"\\nINDEX 01 00:12:00\\n'\n"
        "t.save(sys.argv[1])\n";
    ASSERT_EQ(testsupport::Run("/usr/bin/python3", {"-c", script, wv}), 0);
    writeList("live.m3u8", {wv});
    TMainForm& m = start("live.m3u8");
    // Before it is played and painted, the file is still a single row.
    ASSERT_EQ(locations(m), QStringList{wv});

    // the whole file plays when the painter first sees its row
    m.NextIndex = 0;
    m.PlayIndex();
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen);
    // The sheet is imported when the painter draws the playing row; the second wait covers
    // playback opening again, now on the first track.
    m.LayeredMode = true;
    m.RedrawAll();
    WaitForOpen(m);
    // The sheet splits the one row into two, and the last track ends at 200, the file's length
    // value.
    EXPECT_EQ(locations(m), (QStringList{wv + "|00:00:00|00:12:00*Live", wv + "|00:12:00|200*Live"}));
    EXPECT_EQ(m.MList.Item(1)->Caption, "0102 Band - Two");
    EXPECT_TRUE(
        QString::fromUtf8(testsupport::ReadAll(app + "playlists/live.m3u8")).contains(wv + "|00:12:00|200*Live"))
        << "the regrouping writes the tracks into the list";
    // The counter matches the number of tracks the sheet produced.
    EXPECT_EQ(m.CueSheetCounter, 2);
    EXPECT_TRUE(m.StreamOpen) << "playback starts again on the first track";
    EXPECT_EQ(m.CurrentIndex, 0);
    EXPECT_EQ(m.PlayingItem, m.MList.Item(0));
}

TEST_F(ListWindow, ListWithoutEntriesLeavesWithItsRowAndSaysSoOnce)
{
    testsupport::WriteAll(music + "a.wav", "RIFF");
    writeList("good.m3u8", {music + "a.wav"});
    writeList("gone.m3u8", {});
    TMainForm& m = start("good.m3u8");
    WaitForOpen(m);  // the start plays the current list
    ASSERT_EQ(m.ListView1.Count(), 2);
    // Messages from startup are cleared, so only the one caused by the selection is counted.
    w->messages.clear();

    m.ListView1.SetItemIndex(listRow(m, "gone"));
    // The message names the list file by its full path.
    EXPECT_EQ(w->messages, QStringList{app + "playlists/gone.m3u8: The file is invalid,will be deleted."});
    EXPECT_EQ(listRow(m, "gone"), -1);
    ASSERT_EQ(m.ListView1.Count(), 1);
    EXPECT_TRUE(QFile::exists(tmp.path() + "/data/Trash/files/gone.m3u8")) << "to the trash";
    EXPECT_FALSE(QFile::exists(app + "playlists/gone.m3u8"));
    EXPECT_EQ(m.PlaylistFile, app + "playlists/good.m3u8") << "the remaining list becomes current";
    EXPECT_EQ(locations(m), QStringList{music + "a.wav"});

    // Clearing the selection and then choosing row 0, the only list left, must not repeat the
    // message.
    m.ListView1.SetItemIndex(-1);
    m.ListView1.SetItemIndex(0);
    EXPECT_EQ(w->messages.size(), 1) << "selecting again says nothing more";
}

TEST_F(ListWindow, SheetOnTheCommandLinePlaysItsFirstTrack)
{
    tone(music + "tones.wav", 6);
    testsupport::WriteAll(music + "disc.cue", "FILE \"tones.wav\" WAVE\r\nTRACK 01 AUDIO\r\nINDEX 01 00:00:00\r\n"
                                              "TRACK 02 AUDIO\r\nINDEX 01 00:03:00\r\n");
    // With empty settings there is no stored current list; the sheet comes only from the command
    // line.
    testsupport::WriteAll(app + "tavix.ini", "");
    w = std::make_unique<StartedForm>(QStringList{music + "disc.cue"});
    TMainForm& m = w->main;
    const QString wav = music + "tones.wav";
    // This sheet has no TITLE, so the locations have no *title suffix.
    EXPECT_EQ(locations(m), (QStringList{wav + "|00:00:00|00:03:00", wav + "|00:03:00|60"}));
    EXPECT_EQ(m.CurrentPath, wav + "|00:00:00|00:03:00") << "the first track was opened";
    EXPECT_EQ(m.OpenError, 0);
    EXPECT_EQ(m.PlayingItem, m.MList.Item(0));
    EXPECT_EQ(m.CueSheetCounter, 2);
}

TEST_F(ListWindow, RowScrolledIntoViewIsAmongTheShownRows)
{
    testsupport::WriteAll(app + "tavix.ini", "");
    w = std::make_unique<StartedForm>();
    TMainForm& m = w->main;
    for (int i = 0; i < 40; ++i)
        library::NewTrackRow(m.MList, music + QString::number(i) + ".wav", QString::number(i));
    // Visible rows are the list height minus 4, divided by the row height; e.g. a height of 404
    // with 20-pixel rows gives 20. The asserts keep this between 1 and 40 so every scroll can be
    // seen.
    const int shown = (m.Geometry.MList.height() - 4) / m.RowHeight;
    ASSERT_GT(shown, 1);
    ASSERT_LT(shown, 40);
    // Reaching the last row puts it at the bottom (TopIndex 40 - shown); a row above the top
    // becomes the new top; a row already in view leaves TopIndex unchanged.
    m.ScrollIntoView(&m.MList, 39);
    EXPECT_EQ(m.MList.TopIndex, 40 - shown);
    m.ScrollIntoView(&m.MList, 3);
    EXPECT_EQ(m.MList.TopIndex, 3);
    m.ScrollIntoView(&m.MList, 4);
    EXPECT_EQ(m.MList.TopIndex, 3) << "a shown row does not scroll";
}

TEST_F(ListWindow, ListPlayedUnderRandomComesBackInItsRandomOrder)
{
    QStringList files;
    for (int i = 1; i <= 6; ++i) {
        files << music + QString("t%1.wav").arg(i);
        testsupport::WriteAll(files.last(), "RIFF");
    }
    writeList("mine.m3u8", files);
    // random=1 in the settings is what checks the random menu item at startup.
    testsupport::WriteAll(app + "tavix.ini", QByteArray("[main]\r\nm3u=mine.m3u8\r\nrandom=1\r\n"));
    w = std::make_unique<StartedForm>();
    TMainForm& first = w->main;
    ASSERT_EQ(first.MList.Count(), 6);
    ASSERT_TRUE(first.pmRandom.checked());
    // a round as playback makes it, two steps in
    library::ResetPlayOrder(first, first);
    library::ChooseNextIndex(first, first);
    library::ChooseNextIndex(first, first);
    const std::vector<int> order = first.PlayOrder;
    const int next = first.NextIndex;
    ASSERT_EQ(order.size(), 6u);
    // The list's bytes are taken after saving the settings, so the later check shows that the
    // round's order is not written into the playlist.
    ASSERT_TRUE(first.SaveSettings());
    const QByteArray listBytes = testsupport::ReadAll(app + "playlists/mine.m3u8");
    // `first` refers into the destroyed window, so only `again` is used after this.
    w.reset();

    w = std::make_unique<StartedForm>();
    TMainForm& again = w->main;
    EXPECT_EQ(again.PlayOrder, order) << "the round's order is kept";
    EXPECT_EQ(again.NextIndex, next) << "the round goes on where it was";
    EXPECT_EQ(testsupport::ReadAll(app + "playlists/mine.m3u8"), listBytes) << "the list file keeps its own order";
}
