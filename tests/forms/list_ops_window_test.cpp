// List operations through the started window: drops by a synthetic drop event, the delete
// commands and the library refresh, over files made by sox in a temporary program folder.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "support/full_disk.h"
#include "library/track_rows.h"
#include "presentation/label_buttons.h"
#include "platform/background_write.h"
#include "platform/file_name.h"
#include "platform/runtime.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Each test makes its window through `start`. It relies on AppFolders' tmp, app and music paths,
// and files are generated by sox or ffmpeg.
struct ListOps : ::testing::Test, AppFolders {
    std::unique_ptr<StartedForm> w;
    std::vector<QString> steps;

    // Points the home data folder, and so the desktop trash at data/Trash, into the temporary
    // folder, where the trash tests read it.
    void SetUp() override { qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toUtf8()); }
    void TearDown() override
    {
        if (w)
            w->main.StepLog = nullptr;
        // The window is destroyed here, not with the members. Members are destroyed in reverse
        // order, so `steps`, declared after `w`, would go first.
        w.reset();
        qunsetenv("XDG_DATA_HOME");
    }
    // Writes the ini before making the window, so the new StartedForm starts with it. A second
    // call replaces the current window, which is why looping tests reset `w` and remove the ini
    // between rounds.
    TMainForm& start(const QByteArray& ini = "[main]\r\n")
    {
        testsupport::WriteAll(app + "tavix.ini", ini);
        w = std::make_unique<StartedForm>();
        w->main.StepLog = &steps;
        return w->main;
    }
    // Makes an 8 kHz mono 440 Hz sine of `seconds` seconds under `music`, creating its folders
    // first. A sox failure is reported, but the path is still returned.
    QString tone(const QString& rel, const char* seconds = "2")
    {
        const QString path = music + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_EQ(testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", path, "synth", seconds, "sine", "440"}), 0);
        return path;
    }
    // The extra URLs come first, then one file URL per path, in the given order.
    void drop(const QStringList& paths, const QList<QUrl>& extra = {})
    {
        QList<QUrl> urls = extra;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        QMimeData data;
        data.setUrls(urls);
        // the drop goes to the widget that accepted the drag's entry
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Without the enter event accepted first, the drop would not reach the widget that handles
        // it.
        QCoreApplication::sendEvent(&w->main, &enter);
        QDropEvent e(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w->main, &e);
        // the window takes the paths once the drop event has returned
        QCoreApplication::sendPostedEvents(&w->main, QEvent::MetaCall);
        // `drop` returns only once the posted call has handed the paths to the window.
        WaitForOpen(w->main);  // with auto play on, the dropped files start
    }
    QStringList locations()
    {
        QStringList out;
        // Row order is kept, so the comparisons below also check the order in which rows were
        // added.
        for (int r = 0; r < w->main.MList.Count(); ++r)
            out << library::SubItem(w->main.MList.Item(r), library::tsLocation);
        return out;
    }
    bool stepped(const char* name) { return std::find(steps.begin(), steps.end(), QString(name)) != steps.end(); }
    // The items of one of the main menu's submenus that show when a right click on the title strip
    // pops the menu.
    QStringList popped(const char* subMenu)
    {
        // A right press and release at (40, 5) on the title strip.
        w->mouse(QEvent::MouseButtonPress, QPoint(40, 5), Qt::RightButton, Qt::RightButton);
        w->mouse(QEvent::MouseButtonRelease, QPoint(40, 5), Qt::RightButton, Qt::NoButton);
        QMenu* view = w->main.PopupMenu1.View;
        EXPECT_TRUE(view && view->isVisible()) << "no menu popped";
        QStringList shown;
        // A missing submenu gives an empty list. Otherwise the result holds only visible actions
        // that are not separators, in menu order.
        if (QMenu* sub = view ? view->findChild<QMenu*>(subMenu) : nullptr)
            for (QAction* a : sub->actions())
                if (a->isVisible() && !a->isSeparator())
                    shown << a->text();
        // Hidden, so the next `popped` call starts from a closed menu.
        if (view)
            view->hide();
        return shown;
    }
    // Gives the captions in the order they are passed, so they can be compared with the order of
    // the menu.
    static QStringList captions(std::initializer_list<const MenuItem*> items)
    {
        QStringList out;
        for (const MenuItem* m : items)
            out << m->Caption;
        return out;
    }
    // The painted window's colour at a point (the middle of the cover area by default), once it is
    // what `wanted` says (the cover may be read after the drop returns); the last colour seen
    // otherwise.
    QColor painted(const std::function<bool(QColor)>& wanted, std::optional<QPoint> at = std::nullopt)
    {
        QColor c;
        // Redraws into BackBuffer every 20 ms for up to 5 seconds. If the deadline passes before
        // any readable point, the returned colour stays the invalid default.
        for (QDeadlineTimer t(5000); !t.hasExpired(); QTest::qWait(20)) {
            TMainForm& m = w->main;
            m.RedrawAll();
            const QPoint p = at ? *at : m.CoverRect.center();
            // With no point given, an empty cover area means nothing to read yet, and a point
            // outside the buffer is skipped as well.
            if ((!at && m.CoverRect.isEmpty()) || !m.BackBuffer.rect().contains(p))
                continue;
            c = m.BackBuffer.pixelColor(p);
            if (wanted(c))
                break;
        }
        return c;
    }
    // a list of its own, current and shown, with its tracks loaded
    void current(const QString& name, const QStringList& tracks)
    {
        // Writes name.m3u8 under app/playlists, with a header and CRLF lines. The row's subitems
        // are that file and the first track's folder with a trailing slash, so `tracks` must not
        // be empty. Selecting the row loads the tracks into MList.
        testsupport::WriteAll(app + "playlists/" + name + ".m3u8", ("#EXTM3U\r\n" + tracks.join("\r\n") + "\r\n").toUtf8());
        TMainForm& m = w->main;
        ListItem* row = m.ListView1.Add();
        row->Caption = name;
        row->SubItems = QStringList{app + "playlists/" + name + ".m3u8", QFileInfo(tracks.first()).absolutePath() + "/"};
        m.ShowListControls();
        m.ListView1.SetItemIndex(row->Index());
    }
};

}  // namespace

TEST_F(ListOps, ThreeFilesDroppedOnAnEmptyPlayerMakeTheirFoldersListAndPlay)
{
    // Each round starts a fresh window and then removes the list file and the ini, so the second
    // round also begins with no lists.
    for (const bool random : {false, true}) {
        const QStringList files{tone("Album/01.wav"), tone("Album/02.wav"), tone("Album/03.wav")};
        TMainForm& m = start();
        ASSERT_FALSE(m.MList.visible()) << "no lists: the empty state";
        w->main.Options.autoPlay = true;
        m.pmRandom.setChecked(random);
        // The first draw after seeding 11 predicts the index random play picks from three rows.
        // Reseeding makes the player draw that same value.
        platform::SeedRng(11);
        const int seeded = platform::RandomBelow(3);
        platform::SeedRng(11);
        drop(files);
        EXPECT_EQ(locations(), files);
        EXPECT_TRUE(m.MList.visible());
        ASSERT_EQ(m.ListView1.Count(), 1);
        EXPECT_EQ(m.ListView1.Item(0)->Caption, "Album");
        const QString written = QString::fromUtf8(testsupport::ReadAll(app + "playlists/Album.m3u8"));
        // Checked with endsWith because header lines come before the track lines.
        EXPECT_TRUE(written.endsWith(files.join("\r\n") + "\r\n")) << written.toStdString();
        EXPECT_TRUE(m.StreamOpen) << w->messages.join('\n').toStdString();
        EXPECT_EQ(m.CurrentIndex, random ? seeded : 0) << "random " << random;
        // The window is destroyed before its files are removed.
        w.reset();
        QFile::remove(app + "playlists/Album.m3u8");
        QFile::remove(app + "tavix.ini");
    }
}

TEST_F(ListOps, AFolderTreeDroppedBesideAnotherListWritesAListPerFolder)
{
    const QString other = tone("Other/x.wav");
    tone("Tree/a.wav");
    tone("Tree/CD1/b.wav");
    tone("Tree/CD2/c.wav");
    TMainForm& m = start();
    // One list per folder, with subfolders included: Tree, CD1 and CD2 each get their own list
    // file. Together with Other, that makes the four lists checked below.
    w->options.cbByDir.setChecked(true);
    w->options.cbSubdir.setChecked(true);
    current("Other", {other});
    ASSERT_EQ(locations(), QStringList{other});
    drop({music + "Tree"});
    EXPECT_EQ(locations(), QStringList{other}) << "the current list is untouched";
    for (const char* name : {"Tree", "CD1", "CD2"}) {
        const QByteArray bytes = testsupport::ReadAll(app + "playlists/" + name + ".m3u8");
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF#EXTM3U\r\n")) << name;
        // Each folder's list names only its own file, so a parent's list does not take in its
        // subfolders' tracks.
        EXPECT_EQ(bytes.count(".wav\r\n"), 1) << name;
    }
    EXPECT_EQ(m.ListView1.Count(), 4);
}

// A file manager names a file whose name is not UTF-8 by %-escapes of its bytes: the folder's files
// (one such, one GBK-named) become rows that name them by those bytes, play, and the folder's list
// file holds the same bytes.
TEST_F(ListOps, ADroppedFolderOfNamesThatAreNotUtf8KeepsTheirBytes)
{
    const QByteArray raw[] = {"bad\xFF\xFEname.wav", "\xB2\xE2\xCA\xD4.wav"};
    const QByteArray folder = QFile::encodeName(music + "Raw/");
    for (const QByteArray& name : raw) {
        const QString made = tone("Raw/made.wav");
        // sox is given a plain name, then each file is renamed to its raw bytes. The same made.wav
        // name is reused because every rename moves it away.
        ASSERT_EQ(::rename(QFile::encodeName(made).constData(), (folder + name).constData()), 0);
    }
    TMainForm& m = start();
    w->main.Options.autoPlay = true;
    // The folder is handed over only as percent-escapes of its bytes, with each '/' kept as it is.
    drop({}, {QUrl::fromEncoded("file://" + folder.toPercentEncoding("/"))});
    QList<QByteArray> rows;
    for (const QString& location : locations())
        rows << platform::FileNameBytes(location);
    // Both sides are sorted, because the order of the rows is not under test here.
    std::sort(rows.begin(), rows.end());
    QList<QByteArray> expected{folder + raw[0], folder + raw[1]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected) << rows.join(' ').toHex(' ').constData();
    EXPECT_TRUE(m.StreamOpen) << w->messages.join('\n').toStdString();
    const QByteArray written = testsupport::ReadAll(app + "playlists/Raw.m3u8");
    for (const QByteArray& name : raw)
        EXPECT_TRUE(written.contains("\r\n" + folder + name + "\r\n")) << written.toHex().constData();
    // Playback is stopped before the files are removed below.
    m.pmStopClick(&m.pmStop);
    // QTemporaryDir cannot name these files to remove them
    for (const QByteArray& name : raw)
        ::unlink((folder + name).constData());
}

TEST_F(ListOps, SideFilesDroppedWhileATrackPlaysLandBesideIt)
{
    const QString song = tone("Album/01.wav", "5");
    TMainForm& m = start();
    m.show();  // lyrics are read for a window that shows
    w->rows({song});
    m.pmShowCover.setChecked(true);
    m.pmPlayClick(&m.pmPlay);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen);
    m.NowArtist = "Band";
    // This album tag holds a path step. The cover name comes out as "Band - ..x.jpg" in the
    // track's own folder, with the separator dropped.
    m.NowAlbum = "../x";
    testsupport::WriteAll(tmp.file("cover.jpg"), "JPEG");
    testsupport::WriteAll(tmp.file("words.lrc"), "[00:01.00]one\r\n");
    // Cleared, so `stepped` sees only what this drop logs.
    steps.clear();
    drop({tmp.file("cover.jpg")});
    EXPECT_EQ(testsupport::ReadAll(music + "Album/Band - ..x.jpg"), "JPEG") << "a tag never leads out of the folder";
    EXPECT_TRUE(stepped("FindCover"));
    // mini mode (key M) without a taskbar button shows no cover: a picture dropped there is not taken
    testsupport::WriteAll(tmp.file("other.jpg"), "JPEG2");
    m.pmTaskbar.setChecked(false);
    QTest::keyClick(&m, Qt::Key_M);
    ASSERT_TRUE(m.pmMini.checked());
    drop({tmp.file("other.jpg")});
    EXPECT_EQ(testsupport::ReadAll(music + "Album/Band - ..x.jpg"), "JPEG") << "taken in mini mode";
    QTest::keyClick(&m, Qt::Key_M);
    // A second M leaves mini mode, which the mirrored menu item reports.
    ASSERT_FALSE(m.pmMini_.checked());
    drop({tmp.file("other.jpg")});
    EXPECT_EQ(testsupport::ReadAll(music + "Album/Band - ..x.jpg"), "JPEG2") << "taken once the cover shows again";
    drop({tmp.file("words.lrc")});
    EXPECT_EQ(testsupport::ReadAll(music + "Album/01.lrc"), "[00:01.00]one\r\n");
    EXPECT_TRUE(m.LyricsLoaded) << "the dropped lyrics are read at once";
    EXPECT_EQ(locations(), QStringList{song}) << "side files make no rows";
}

TEST_F(ListOps, DroppedPlaylistsAreCopiedByteForByteAndOwnListsAndAddressesIgnored)
{
    const QString song = tone("a.wav");
    TMainForm& m = start();
    current("Mine", {song});
    // LF line ends, so the byte comparison shows that the copy converts nothing. The source file
    // is also checked unchanged.
    const QByteArray bytes = "#EXTM3U\n#EXTINF:2,A\n" + song.toUtf8() + "\n";
    testsupport::WriteAll(tmp.file("Mix.m3u"), bytes);
    drop({tmp.file("Mix.m3u")});
    EXPECT_EQ(testsupport::ReadAll(app + "playlists/Mix.m3u8"), bytes);
    EXPECT_EQ(testsupport::ReadAll(tmp.file("Mix.m3u")), bytes);
    EXPECT_EQ(locations(), QStringList{song}) << "the current list stays";
    const int lists = m.ListView1.Count();
    // The drop holds a file that is already under app/playlists plus a network address. Neither
    // adds a list or a row.
    drop({app + "playlists/Mix.m3u8"}, {QUrl("http://radio.example/stream.mp3")});
    EXPECT_EQ(m.ListView1.Count(), lists);
    EXPECT_EQ(locations(), QStringList{song});
}

TEST_F(ListOps, PhysDeleteOfThePlayingRowTrashesItsFileAndTheNextPlays)
{
    const QStringList files{tone("L/1.wav", "5"), tone("L/2.wav", "5"), tone("L/3.wav", "5")};
    TMainForm& m = start();
    current("L", files);
    w->main.Options.deleteToTrash = true;
    m.MList.SetItemIndex(0);
    m.NextIndex = 0;
    // Row 0 is selected, the next index is 0, and the playing list is the shown one, so Play
    // starts files[0] in this list.
    m.PlayingListIndex = m.ListIndex;
    m.pmPlayClick(&m.pmPlay);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen);
    // Shift+Delete goes through the key handler, which returns true once it has taken the key.
    ASSERT_TRUE(m.KeyMenuKeyDown(Qt::Key_Delete, Qt::ShiftModifier));
    WaitForOpen(m);
    EXPECT_FALSE(QFile::exists(files[0]));
    // The trash info file is named after the deleted file and sits in the temporary trash set up
    // by SetUp.
    const QString info = QString::fromUtf8(testsupport::ReadAll(tmp.path() + "/data/Trash/info/1.wav.trashinfo"));
    EXPECT_TRUE(info.contains("Path=" + files[0])) << info.toStdString();
    EXPECT_EQ(locations(), files.mid(1));
    EXPECT_TRUE(m.StreamOpen) << "the next row plays";
    EXPECT_EQ(m.CurrentPath, files[1]);
    EXPECT_FALSE(testsupport::ReadAll(app + "playlists/L.m3u8").contains("1.wav")) << "the list file lacks it";

    // a CUE row keeps its album's audio; the row goes
    library::NewCueTrackRow(m.MList, files[1] + "|0|10*One", "cue");
    m.MList.SetItemIndex(m.MList.Count() - 1);
    // The sender picks the command. pmTrueDel_ deletes files, but a CUE row's reference names its
    // album's audio, so only the row goes.
    m.pmDel_Click(&m.pmTrueDel_);
    EXPECT_TRUE(QFile::exists(files[1]));
    EXPECT_EQ(locations(), files.mid(1));
}

TEST_F(ListOps, DeletingEveryRowLeavesAnUnsavedListAndTheCurrentListsDeletionSelectsThePlayingOne)
{
    const QString a = tone("A/a.wav", "5"), b = tone("B/b.wav", "5");
    TMainForm& m = start();
    current("A", {a});
    current("B", {b});
    w->main.Options.deleteToTrash = false;
    m.MList.SetItemIndex(0);
    // pmDel_ removes rows only. With B's single row gone, B's list file is deleted and the list's
    // caption becomes "B_".
    m.pmDel_Click(&m.pmDel_);
    EXPECT_EQ(m.MList.Count(), 0);
    EXPECT_FALSE(QFile::exists(app + "playlists/B.m3u8"));
    EXPECT_TRUE(QFile::exists(b)) << "Delete keeps the file";
    EXPECT_EQ(m.ListView1.Item(m.ListIndex)->Caption, "B_");

    // list A plays; list B_ is current and deleted: A is selected
    m.ListView1.SetItemIndex(0);
    // Play starts at row 0 of list A, and PlayingListIndex is set to match before list B_ is
    // selected.
    m.NextIndex = 0;
    m.pmPlayClick(&m.pmPlay);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen);
    m.PlayingListIndex = 0;
    m.ListView1.SetItemIndex(1);
    // With ListView1 as the sender, the selected list itself is deleted. Selection moves to the
    // playing list, and playback carries on.
    m.pmDel_Click(&m.ListView1);
    EXPECT_EQ(m.ListView1.Count(), 1);
    EXPECT_EQ(m.ListView1.ItemIndex(), 0);
    EXPECT_EQ(m.PlayingListIndex, 0);
    EXPECT_TRUE(m.StreamOpen);
}

TEST_F(ListOps, RefreshPrunesAndRescansOnceWithoutAWatchAndAMissingFolderLeavesTheList)
{
    const QString a = tone("F/a.wav"), b = tone("F/b.wav");
    TMainForm& m = start();
    m.show();
    current("F", {a, b});
    QFile::remove(b);
    // One file leaves and another arrives before the refresh, so a single refresh must both prune
    // and rescan.
    const QString c = tone("F/c.wav");
    m.pmRefreshClick(&m.pmRefresh);
    EXPECT_EQ(locations(), (QStringList{a, c}));
    EXPECT_FALSE(m.FolderWatch.running()) << "\"Refresh\" outside library mode starts no watch";
    // After the refresh, the list file holds exactly the two remaining tracks.
    EXPECT_EQ(testsupport::ReadAll(app + "playlists/F.m3u8").count(".wav\r\n"), 2);

    // the folder is gone (unmounted): the list stays as it is
    QDir(music + "F").removeRecursively();
    // A missing folder reads as unmounted, so neither the rows nor the list file change.
    m.pmRefreshClick(&m.pmRefresh);
    EXPECT_EQ(m.ListView1.Count(), 1);
    EXPECT_TRUE(QFile::exists(app + "playlists/F.m3u8"));

    // every file of a list gone from a folder that is there: the list goes with its file
    const QString g = tone("G/g.wav");
    // Unlike F above, G's folder still exists but holds none of the list's files.
    current("G", {g});
    QFile::remove(g);
    m.pmRefreshClick(&m.pmRefresh);
    EXPECT_FALSE(QFile::exists(app + "playlists/G.m3u8"));
    for (int r = 0; r < m.ListView1.Count(); ++r)
        EXPECT_NE(m.ListView1.Item(r)->Caption, "G");
}

// A folder and files named by bytes that are not UTF-8: the refresh finds the list's folder, drops
// the row of the file gone from it, adds the new one, and the list's file keeps every name's bytes.
TEST_F(ListOps, RefreshOfAFolderNamedByRawBytesKeepsTheirBytes)
{
    // The folder name ends in a raw byte. It is made with mkdir because it has no UTF-8 form.
    const QByteArray folder = QFile::encodeName(music) + "F\xff/";
    const QByteArray kept = folder + "a\xfe.wav", fresh = folder + "c\xfe.wav", gone = folder + "gone.wav";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // sox is given plain names; the files then take the raw ones
    ASSERT_EQ(::rename(QFile::encodeName(tone("a.wav")).constData(), kept.constData()), 0);
    // The names kept and fresh stay in the folder, while gone is never created.
    ASSERT_EQ(::rename(QFile::encodeName(tone("c.wav")).constData(), fresh.constData()), 0);
    TMainForm& m = start();
    m.show();
    const QString list = app + "playlists/F.m3u8";
    // The list names the kept file and the missing one, both by raw bytes.
    ASSERT_TRUE(testsupport::WriteAll(list, "#EXTM3U\r\n" + kept + "\r\n" + gone + "\r\n"));
    ListItem* row = m.ListView1.Add();
    row->Caption = "F";
    // The folder subitem is built from the bytes, so the refresh can find the real folder.
    row->SubItems = QStringList{list, platform::FileNameFromBytes(folder)};
    m.ShowListControls();
    m.ListView1.SetItemIndex(row->Index());
    // Both entries load, the missing one included, because missing files keep their rows.
    ASSERT_EQ(m.MList.Count(), 2);
    m.pmRefreshClick(&m.pmRefresh);
    EXPECT_EQ(locations(), (QStringList{platform::FileNameFromBytes(kept), platform::FileNameFromBytes(fresh)}));
    // The list is written in the background, so the test waits before reading it.
    platform::WaitForBackgroundWrites();
    const QByteArray saved = testsupport::ReadAll(list);
    EXPECT_TRUE(saved.contains(kept + "\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(fresh + "\r\n")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("gone.wav")) << saved.toStdString();
}

TEST_F(ListOps, AutoSwitchingTurnsTrackPlayIntoRepeatAndRelabelsTheRepeatButton)
{
    TMainForm& m = start();
    m.show();
    m.pmTrackPlay.setChecked(true);
    m.pmRepeat.setChecked(false);
    m.r2_repeatMouseUp(nullptr);
    // The caption after the mouse-up is the baseline that switching must change.
    const QString trackPlayCaption = m.r2_repeat.Caption;
    m.pmSwitch.click();
    EXPECT_TRUE(m.pmSwitch.checked());
    // Both menu entries for switching reflect the same state.
    EXPECT_TRUE(m.pmSwitch__.checked());
    EXPECT_FALSE(m.pmTrackPlay.checked());
    EXPECT_TRUE(m.pmRepeat.checked());
    EXPECT_NE(m.r2_repeat.Caption, trackPlayCaption);
    EXPECT_EQ(m.r2_repeat.Caption, presentation::RepeatCaption({true, false}, 0)) << "the button names the new mode";
    EXPECT_TRUE(m.SettingsChanged);

    // switching off leaves the repeat modes as they are
    m.pmSwitch.click();
    EXPECT_FALSE(m.pmSwitch.checked());
    EXPECT_TRUE(m.pmRepeat.checked());
}

namespace {

// A FLAC file tagged by ffmpeg, its name holding no "-".
QString taggedFlac(const QString& path, const char* artist, const char* title)
{
    // A one-second lavfi sine with artist and title tags. The -y flag overwrites an existing
    // output.
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-metadata",
                                          QString("artist=") + artist, "-metadata", QString("title=") + title, "-y", path}),
              0);
    return path;
}

}  // namespace

TEST_F(ListOps, AnOutsideListBesideItsMusicKeepsEveryEntryWhenCopiedIn)
{
    const QString q1 = tone("Outside/q1.wav"), q2 = tone("Outside/q2.wav");
    const QByteArray text = "#EXTM3U\r\n#EXTINF:6,One\r\nq1.wav\r\n#EXTINF:6,Two\r\nq2.wav\r\n";
    const QString list = music + "Outside/rel.m3u";
    testsupport::WriteAll(list, text);

    // named on the command line
    testsupport::WriteAll(app + "tavix.ini", "[main]\r\nsort=0\r\n");
    // The list is passed as a command-line argument. Its entries are relative names, resolved
    // against the list's own folder.
    w = std::make_unique<StartedForm>(QStringList{list});
    TMainForm& m = w->main;
    EXPECT_FALSE(w->messages.join('\n').contains("invalid")) << w->messages.join('\n').toStdString();
    ASSERT_EQ(locations(), (QStringList{q1, q2}));
    EXPECT_EQ(m.MList.Item(0)->Caption, "One");
    // PlaylistFile names the copy the window made under app/playlists. The source is checked
    // unchanged below.
    const QByteArray copy = testsupport::ReadAll(m.PlaylistFile);
    EXPECT_TRUE(m.PlaylistFile.startsWith(app + "playlists/")) << m.PlaylistFile.toStdString();
    EXPECT_TRUE(copy.contains(q1.toUtf8()) && copy.contains(q2.toUtf8()))
        << "the copy names the files where they are: " << copy.constData();
    EXPECT_EQ(testsupport::ReadAll(list), text) << "the user's own list is only read";

    // dropped on the window
    const int lists = m.ListView1.Count();
    drop({list});
    ASSERT_EQ(m.ListView1.Count(), lists + 1);
    QString dropped;
    // The dropped copy is found as the list file that is not the current one. If there were
    // several, the last one would win.
    for (int r = 0; r < m.ListView1.Count(); ++r) {
        const QString file = library::SubItem(m.ListView1.Item(r), library::psFile);
        if (file != m.PlaylistFile)
            dropped = file;
    }
    const QByteArray second = testsupport::ReadAll(dropped);
    EXPECT_TRUE(second.contains(q1.toUtf8()) && second.contains(q2.toUtf8())) << second.constData();
    EXPECT_TRUE(second.contains("#EXTINF:6,One")) << "titles and lengths stay";
}

TEST_F(ListOps, EntriesWhoseFilesAreMissingStayInTheListShownDimmedAndSkipped)
{
    const QString a = tone("M/a.wav", "1"), c = tone("M/c.wav", "1");
    const QString gone = music + "Unmounted/b.wav";
    // The middle entry names a file in a folder that does not exist. Its title carries a rating
    // before the '*'.
    const QByteArray text = "#EXTM3U\r\n#EXTINF:1,A\r\n" + a.toUtf8() + "\r\n#EXTINF:215,4*Gone Song\r\n"
                            + gone.toUtf8() + "\r\n#EXTINF:1,C\r\n" + c.toUtf8() + "\r\n";
    testsupport::WriteAll(app + "playlists/M.m3u8", "\xEF\xBB\xBF" + text);
    // m3u= picks the list shown at start, sort=0 keeps the file's order, and auto_play=0 keeps
    // playback stopped.
    TMainForm& m = start("[main]\r\nm3u=M.m3u8\r\nsort=0\r\nauto_play=0\r\n");
    EXPECT_TRUE(w->messages.isEmpty()) << w->messages.join('\n').toStdString();
    ASSERT_EQ(locations(), (QStringList{a, gone, c}));
    EXPECT_EQ(m.MList.Item(1)->Caption, "Gone Song*2") << "its title and rating stay";
    EXPECT_EQ(testsupport::ReadAll(app + "playlists/M.m3u8"), "\xEF\xBB\xBF" + text) << "the file keeps every line";

    // the missing row is drawn fainter than the others
    m.resize(480, 270);
    // The window is shown and laid out so BackBuffer holds the painted rows.
    m.show();
    // The ink of a row is read from pixel alpha, so layered mode is turned on before painting.
    m.LayeredMode = true;
    m.ArrangeLayout();
    m.RedrawAll();
    const presentation::Layout& g = m.Geometry;
    // Returns the strongest alpha over the left half of a row's text area, found from the layout
    // the way rowPoint finds rows: panel offset plus a 2-pixel top margin.
    auto ink = [&](int row) {
        const int top = g.MListPanel.top() + g.MList.top() + 2 + (row - m.MList.TopIndex) * m.RowHeight;
        const QRect r(g.MListPanel.left() + g.pnRect.left() + 2, top, g.pnRect.width() / 2, m.RowHeight);
        int strongest = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                strongest = std::max(strongest, m.BackBuffer.pixelColor(x, y).alpha());
        return strongest;
    };
    // The missing row must be at least 20 alpha levels fainter than both of its neighbours.
    EXPECT_LT(ink(1) + 20, ink(2)) << "missing " << ink(1) << ", present " << ink(2);
    EXPECT_LT(ink(1) + 20, ink(0));

    // playing goes past it
    QTest::keyClick(&m, Qt::Key_F5);
    // F5 starts playback on the first row, whose title is "A".
    WaitForOpen(m);
    ASSERT_EQ(m.windowTitle(), "A");
    QTest::keyClick(&m, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.windowTitle(), "C") << "the missing entry is skipped";
    EXPECT_TRUE(w->messages.isEmpty()) << w->messages.join('\n').toStdString();
    // The first window is destroyed before the second start reads a new ini.
    w.reset();

    // a list none of whose files can be found now is kept whole, and shown
    const QByteArray away = "#EXTM3U\r\n#EXTINF:10,Far\r\n" + gone.toUtf8() + "\r\n";
    // Unlike the first ini, this one leaves auto_play unset.
    testsupport::WriteAll(app + "playlists/Away.m3u8", away);
    TMainForm& n = start("[main]\r\nm3u=Away.m3u8\r\nsort=0\r\n");
    EXPECT_TRUE(w->messages.isEmpty()) << w->messages.join('\n').toStdString();
    EXPECT_EQ(testsupport::ReadAll(app + "playlists/Away.m3u8"), away);
    EXPECT_EQ(locations(), QStringList{gone});
    EXPECT_TRUE(n.MList.visible());
}

TEST_F(ListOps, ModFilenamesKeepsRatingsAndNamesFilesThatJoinTheList)
{
    const QString rated = taggedFlac(music + "D/song.flac", "Queen", "Mustapha");
    // The entry carries a rating and a title taken from the file's name, and the file's tags give
    // its real artist and title.
    testsupport::WriteAll(app + "playlists/D.m3u8", "#EXTM3U\r\n#EXTINF:1,4*song\r\n" + rated.toUtf8() + "\r\n");
    TMainForm& m = start("[main]\r\nm3u=D.m3u8\r\nsort=0\r\nmod_filename=1\r\nadd_to_list=1\r\nauto_play=0\r\n");
    m.show();
    ASSERT_EQ(m.MList.Count(), 1);
    // With mod_filename on, the caption comes from the tags, while the rating from the list is
    // kept.
    EXPECT_EQ(m.MList.Item(0)->Caption, "Queen - Mustapha*2");
    m.FormActivate();

    // a dropped file, a file handed over by a second start, a file the refresh finds
    struct Case {
        // Each case gives its file a different artist, so the expected "Artist - Title.flac" names
        // never collide.
        const char* how;
        const char *artist, *title;
        std::function<void(const QString&)> add;
    } const cases[] = {
        {"dropped", "ABBA", "Gold", [this](const QString& f) { drop({f}); }},
        {"handed over", "Blur", "Song Two", [&m](const QString& f) { m.OpenExternalFile(f); }},
        {"found by Refresh", "Oasis", "Wonderwall", [&m](const QString&) { m.pmRefresh.click(); }},
    };
    for (const Case& c : cases) {
        // The name before the rename holds no "-", so the renamed file is told apart from the
        // original by its name alone.
        const QString file = taggedFlac(music + "D/" + c.artist + ".flac", c.artist, c.title);
        c.add(file);
        const QString named = music + "D/" + c.artist + " - " + c.title + ".flac";
        EXPECT_TRUE(QFileInfo::exists(named)) << c.how << ": " << QDir(music + "D").entryList().join(", ").toStdString();
        EXPECT_FALSE(QFileInfo::exists(file)) << c.how;
        EXPECT_TRUE(locations().contains(named)) << c.how;
    }
    // the rows that joined changed the list: the close writes it, the first row's rating with it
    ASSERT_TRUE(m.FormCloseQuery());
    const QByteArray stored = testsupport::ReadAll(app + "playlists/D.m3u8");
    EXPECT_TRUE(stored.contains("#EXTINF:1,4*Queen - Mustapha\r\n")) << "reading lost a rating: " << stored.constData();
}

TEST_F(ListOps, AFileNamedLikeATrackReferenceIsAFile)
{
    // The name uses '|' and '*', the characters that separate a track reference's parts in rows
    // such as CUE tracks.
    const QString odd = tone("W/a|1|2*x.wav");
    TMainForm& m = start("[main]\r\nsort=0\r\nauto_play=0\r\n");
    current("W", {tone("W/b.wav")});
    drop({odd});
    ASSERT_TRUE(locations().contains(odd)) << locations().join(", ").toStdString();
    // The dropped row becomes the selected one, so Return plays it.
    ASSERT_EQ(m.MList.ItemIndex(), int(locations().indexOf(odd))) << "the new row is selected";
    QTest::keyClick(&m, Qt::Key_Return);
    WaitForOpen(m);
    EXPECT_TRUE(m.StreamOpen) << w->messages.join('\n').toStdString();
    EXPECT_EQ(m.CurrentPath, odd);
    ASSERT_TRUE(m.SavePlaylist());
    // read back beside its music, as another player's relative list names it
    testsupport::WriteAll(music + "W/odd.m3u", "a|1|2*x.wav\r\n");
    // A bare relative line with no header, as written beside the music, must resolve to the same
    // odd file.
    drop({music + "W/odd.m3u"});
    EXPECT_TRUE(testsupport::ReadAll(app + "playlists/odd.m3u8").contains(odd.toUtf8()));
}

TEST_F(ListOps, ShiftDeleteThatCannotTrashAFileKeepsItAndItsRowAndSaysSo)
{
    const QString a = tone("T/a.wav"), b = tone("T/b.wav");
    TMainForm& m = start("[main]\r\nsort=0\r\nauto_play=0\r\ndel_to_recycle=1\r\n");
    current("T", {a, b});
    // the home trash cannot be made: a plain file stands where its folder would go
    QDir().mkpath(tmp.path() + "/data");
    // A plain file sits where the trash folder would be created.
    testsupport::WriteAll(tmp.path() + "/data/Trash", "not a folder");
    ASSERT_EQ(m.MList.ItemIndex(), 0);
    QTest::keyClick(&m, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(QFile::exists(a)) << "the file stays where it was";
    EXPECT_EQ(locations(), (QStringList{a, b})) << "and so does its row";
    // Exactly one message, and it names the file that stayed.
    ASSERT_EQ(w->messages.size(), 1) << "the user is told";
    EXPECT_TRUE(w->messages[0].contains(a)) << w->messages[0].toStdString();
}

TEST_F(ListOps, ShiftDeleteOnAFullDiskLeavesTheFileWhereItWasOrRestorable)
{
    testsupport::SmallFileSystem fs;
    if (!fs.available())
        GTEST_SKIP() << "mounting a small file system needs root";
    // the music and the home trash share the small file system
    const QString song = fs.file("song.wav");
    // The track is made on the small file system, so the full disk blocks both the move and any
    // copy into the trash.
    ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", song, "synth", "1", "sine", "440"}), 0);
    qputenv("XDG_DATA_HOME", fs.file("data").toUtf8());
    QDir().mkpath(fs.file("data/Trash/files"));
    QDir().mkpath(fs.file("data/Trash/info"));
    TMainForm& m = start("[main]\r\nsort=0\r\nauto_play=0\r\ndel_to_recycle=1\r\n");
    current("S", {song});
    // The file system is filled after the window starts and the list is loaded. Either outcome
    // passes, as long as it leaves a consistent state.
    ASSERT_TRUE(fs.fill());
    QTest::keyClick(&m, Qt::Key_Delete, Qt::ShiftModifier);
    if (QFile::exists(song)) {
        EXPECT_EQ(locations(), QStringList{song}) << "a file that stays keeps its row";
        EXPECT_EQ(w->messages.size(), 1) << "and the user is told";
    } else {
        // The info file must hold both the original path and a deletion date, so the file can be
        // put back.
        const QByteArray info = testsupport::ReadAll(fs.file("data/Trash/info/song.wav.trashinfo"));
        EXPECT_TRUE(info.contains("Path=" + song.toUtf8() + "\n") && info.contains("DeletionDate="))
            << "a trashed file can be put back: [" << info.constData() << "]";
    }
}

TEST_F(ListOps, ATrashedFileIsListedByTheDesktopsTrashUnderItsOwnName)
{
    if (!testsupport::HaveProgram("trash-list"))
        GTEST_SKIP() << "trash-list is not installed";
    // The name holds '%', '#', a space and a non-ASCII letter. The trash's info must still give
    // the desktop tool this exact path.
    const QString odd = tone("P/a%41 b#1 ü.wav");
    TMainForm& m = start("[main]\r\nsort=0\r\nauto_play=0\r\ndel_to_recycle=1\r\n");
    current("P", {odd, tone("P/other.wav")});
    QTest::keyClick(&m, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_FALSE(QFile::exists(odd));
    QByteArray listed;
    // The third argument captures the tool's output.
    ASSERT_EQ(testsupport::Run("trash-list", {}, &listed), 0);
    EXPECT_TRUE(QString::fromUtf8(listed).contains(odd)) << listed.constData();
}

TEST_F(ListOps, PlaylistsLeavesTheNowPlayingViewForTheLists)
{
    TMainForm& m = start("[main]\r\nsort=0\r\nauto_play=0\r\n");
    m.show();
    current("N", {tone("N/a.wav")});
    // Tag 1 marks the now-playing view, in which no list panel shows.
    m.pmPlaying.click();
    ASSERT_EQ(m.pmPlaying.Tag, 1);
    ASSERT_FALSE(m.MListPanel.visible()) << "the now-playing view shows no list";
    // Choosing the lists leaves that view and sets its Tag back to 0.
    m.pmList.click();
    EXPECT_TRUE(m.MListPanel.visible());
    EXPECT_EQ(m.pmPlaying.Tag, 0) << "the view is left, not drawn over";
}

TEST_F(ListOps, AFileHandedOverIntoAListOfItsOwnShowsTheCoverBesideIt)
{
    // Each picture is a 40x40 square of one colour, so the centre pixel shows which cover was
    // used.
    auto picture = [](const QString& path, QColor colour) {
        QImage i(40, 40, QImage::Format_RGB32);
        i.fill(colour);
        ASSERT_TRUE(i.save(path));
    };
    const QString shown = tone("Shown/a.wav");
    picture(music + "Shown/cover.jpg", Qt::blue);
    const QString handed = tone("Handed/b.wav");
    picture(music + "Handed/cover.jpg", Qt::red);
    testsupport::WriteAll(app + "playlists/Shown.m3u8", "#EXTM3U\r\n" + shown.toUtf8() + "\r\n");
    // one list per folder, and a handed-over file is not kept in the current list
    TMainForm& m = start("[main]\r\nm3u=Shown.m3u8\r\nsort=0\r\nauto_play=0\r\nshow_cover=1\r\ndir_list=1\r\n"
                         "add_to_list=0\r\n");
    m.show();
    // The handed-over file is in its own folder. With dir_list on and add_to_list off, it gets its
    // own list, and the cover comes from its folder.
    m.OpenExternalFile(handed);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen) << w->messages.join('\n').toStdString();
    ASSERT_EQ(m.CurrentPath, handed);
    w->waitForCover();
    ASSERT_FALSE(m.WallpaperBitmap.isNull()) << "a cover is shown";
    // A red centre means the Handed folder's cover. The Shown folder's cover is blue.
    const QColor centre = m.WallpaperBitmap.pixelColor(m.WallpaperBitmap.width() / 2, m.WallpaperBitmap.height() / 2);
    EXPECT_TRUE(centre.red() > 200 && centre.blue() < 60)
        << "the picture beside the handed-over file, not the one of the list shown before: "
        << m.BackgroundFile.toStdString();
}
TEST_F(ListOps, TheListCommandsComeBackWithAListAndTheEmptyStateHidesWhatNeedsOne)
{
    TMainForm& m = start();
    m.show();
    w->main.Options.autoPlay = true;
    w->main.Options.bottomButtons = true;
    ASSERT_FALSE(m.MList.visible()) << "no lists: the empty state";
    // In the empty state, the list submenu offers exactly Add, Sort and Random.
    const QStringList emptyList = captions({&m.pmAdd, &m.pmSort, &m.pmRandom});
    EXPECT_EQ(popped("mnList"), emptyList) << "a player without lists offers what makes one";
    // every command a list needs, in the order of the menu
    const QStringList withList = captions({&m.pmList, &m.pmAdd, &m.pmNewlist, &m.pmRefresh, &m.pmLocate, &m.pmSort,
                                           &m.pmRandom, &m.pmTrackPlay, &m.pmRepeat, &m.pmSwitch, &m.pmGroup,
                                           &m.pmListGroup, &m.pmSortRating, &m.pmMLib});
    // The second round checks that the commands come back after "Clear all". The album folder is
    // removed each round, so the next tones are made fresh.
    for (int round = 0; round < 2; ++round) {
        drop({tone("Album/01.wav", "5"), tone("Album/02.wav", "5")});
        ASSERT_TRUE(m.StreamOpen) << w->messages.join('\n').toStdString();
        EXPECT_EQ(popped("mnList"), withList) << "round " << round;
        EXPECT_TRUE(popped("mnView").contains(m.pmAllInOne.Caption)) << "round " << round;
        EXPECT_TRUE(m.l_play.visible() && m.l_next.visible()) << "the bottom buttons, round " << round;

        // a cover beside the playing track, then "Clear all" (Ctrl+Home)
        m.pmShowCover.setChecked(true);
        // A red picture is dropped while the track plays, so it becomes the cover.
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(tmp.file("red.png")));
        drop({tmp.file("red.png")});
        // The wait ends once red is more than twice green at the cover's centre.
        const QColor shown = painted([](QColor c) { return c.red() > 2 * c.green(); });
        ASSERT_GT(shown.red(), 2 * shown.green()) << "the dropped cover shows, round " << round;
        // The cover point is taken now, because after "Clear all" the cover area may be empty and
        // `painted` needs an explicit point.
        const QPoint coverAt = m.CoverRect.center();
        QTest::keyClick(&m, Qt::Key_Home, Qt::ControlModifier);
        ASSERT_FALSE(m.MList.visible()) << "\"Clear all\" leaves the empty state, round " << round;
        EXPECT_EQ(popped("mnList"), emptyList) << "Locate and Find need a list too, round " << round;
        EXPECT_FALSE(popped("mnView").contains(m.pmAllInOne.Caption));
        EXPECT_FALSE(m.l_play.visible() || m.l_next.visible()) << "the bottom buttons, round " << round;
        // Waits until red no longer dominates at that point.
        const QColor left = painted([](QColor c) { return c.red() < 2 * c.green() + 20; }, coverAt);
        EXPECT_LT(left.red(), 2 * left.green() + 20) << "the last cover stays behind the program's name";
        QDir(music + "Album").removeRecursively();
    }
}

TEST_F(ListOps, APictureDroppedWhileATrackPlaysShowsAtOnceAndReplacesTheShownOne)
{
    const QString song = tone("Album/01.wav", "5");
    TMainForm& m = start();
    m.show();
    w->rows({song});
    m.pmShowCover.setChecked(true);
    QTest::keyClick(&m, Qt::Key_F5);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen) << w->messages.join('\n').toStdString();
    struct Case { const char* file; QColor colour; };
    // Red first, then blue. Both drops land on the same 01.png, so the second must replace the
    // shown cover.
    for (const Case& c : {Case{"red.png", Qt::red}, Case{"blue.png", Qt::blue}}) {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(c.colour);
        ASSERT_TRUE(picture.save(tmp.file(c.file)));
        drop({tmp.file(c.file)});
        EXPECT_TRUE(QFile::exists(music + "Album/01.png")) << "an untagged track's cover takes its name";
        // The expected channel must be above 100 and more than twice green.
        const auto strong = [&c](QColor seen) {
            const int want = c.colour == QColor(Qt::red) ? seen.red() : seen.blue();
            return want > 100 && want > 2 * seen.green();
        };
        const QColor seen = painted(strong);
        EXPECT_TRUE(strong(seen)) << c.file << " dropped, the cover area shows " << seen.name().toStdString();
    }
}

TEST_F(ListOps, AFlacRipsSheetSplitsItIntoTracksWhenItsRowFirstShows)
{
    // the same disc as a CUESHEET comment (titles kept) and as a CUESHEET block (metaflac's import)
    const QByteArray sheet = "PERFORMER \"Band\"\r\nTITLE \"Live\"\r\nFILE \"rip.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                             "    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n"
                             "    INDEX 00 00:11:00\r\n    INDEX 01 00:12:00\r\n";
    // One sheet is used for both cases. Track two has an INDEX 00 at 00:11:00 before its INDEX 01
    // at 00:12:00.
    testsupport::WriteAll(tmp.file("rip.cue"), sheet);
    struct Case { const char* how; QStringList metaflac; QStringList captions; };
    const Case cases[] = {
        {"comment", {"--set-tag-from-file=CUESHEET=" + tmp.file("rip.cue")}, {"0101 Band - One", "0102 Band - Two"}},
        {"block", {"--import-cuesheet-from=" + tmp.file("rip.cue"), "--set-tag=ARTIST=Band", "--set-tag=ALBUM=Live"},
         {"0101 Band - Disc 1", "0102 Band - Disc 2"}},
    };
    for (const Case& c : cases) {
        QDir(music + "Rip").removeRecursively();
        QDir().mkpath(music + "Rip");
        const QString wav = tmp.file("rip.wav"), flac = music + "Rip/Disc.flac";
        // Twenty seconds of 44.1 kHz stereo 16-bit audio, converted to FLAC below.
        ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "20", "sine", "440"}), 0);
        ASSERT_EQ(testsupport::Run("flac", {"-s", "-f", "-o", flac, wav}), 0);
        ASSERT_EQ(testsupport::Run("metaflac", c.metaflac + QStringList{flac}), 0) << c.how;
        TMainForm& m = start();
        m.show();
        drop({flac});
        m.RedrawAll();  // the rows' first paint looks into the file
        // One file becomes two references, "file|start|end*album". Track two's row starts at its
        // INDEX 00 time, 00:11:00, and track one's row ends there.
        EXPECT_EQ(locations(), (QStringList{flac + "|00:00:00|00:11:00*Live", flac + "|00:11:00|200*Live"})) << c.how;
        QStringList shown;
        for (int r = 0; r < m.MList.Count(); ++r)
            shown << m.MList.Item(r)->Caption;
        EXPECT_EQ(shown, c.captions) << c.how;
        // Closing writes the list, which is then checked for track two's reference.
        ASSERT_TRUE(m.FormCloseQuery());
        const QByteArray list = testsupport::ReadAll(app + "playlists/Rip.m3u8");
        EXPECT_TRUE(list.contains(flac.toUtf8() + "|00:11:00|200*Live\r\n")) << c.how << ": " << list.toStdString();
        // Each case ends with no window, list file or ini, so the next case starts from the empty
        // state.
        w.reset();
        QFile::remove(app + "playlists/Rip.m3u8");
        QFile::remove(app + "tavix.ini");
    }
}

TEST_F(ListOps, DeletedRowsAreFreedOnceTheirEventEndsAndThePlayingOneStaysReadable)
{
    const QStringList files{tone("P/1.wav", "5"), tone("P/2.wav", "5"), tone("P/3.wav", "5")};
    TMainForm& m = start();
    current("P", files);
    w->main.Options.deleteToTrash = false;
    m.MList.SetItemIndex(0);
    m.NextIndex = 0;
    m.PlayingListIndex = m.ListIndex;
    m.pmPlayClick(&m.pmPlay);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen);
    // The playing row's pointer is kept, to be compared after the deletion.
    const controls::ListItem* playing = m.PlayingItem;
    // Ctrl+A selects every row, and the plain Delete that follows removes them all.
    QTest::keyClick(&m, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(m.KeyMenuKeyDown(Qt::Key_Delete, Qt::NoModifier));
    ASSERT_EQ(m.MList.Count(), 0);
    // The deleted rows are freed only after their event ends, and processing events lets that
    // happen.
    QCoreApplication::processEvents();
    // every list switch and delete used to keep its rows until the player ended
    EXPECT_LE(controls::ListView::ParkedCount(), 1u);
    // If the player still holds the same row object, that row must report that it is out of the
    // list.
    if (m.PlayingItem == playing) {
        EXPECT_EQ(playing->Index(), -1) << "the playing row, deleted, reads as out of the list";
    }
}
