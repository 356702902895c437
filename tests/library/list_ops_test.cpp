// The list of playlists, deleting entries and the folder watch over real files and real inotify.
#include "library/delete_entries.h"
#include "library/folder_watch.h"
#include "library/play_order.h"
#include "library/playlists.h"
#include "library/track_rows.h"
#include "list_test_host.h"
#include "platform/runtime.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <utime.h>

using testsupport::ReadAll;
using testsupport::WriteAll;

namespace {

// A settings object with its application folder in a temporary directory, where the playlists
// folder is created, plus a host for the calls that need one.
struct Playlists : listtest::Lists {
    testsupport::TempDir tmp;
    listtest::Host h;
    Playlists()
    {
        s.AppDir = tmp.path() + QStringLiteral("/app/");
        QDir().mkpath(s.PlaylistsDir());
    }
    // A row whose file is "<caption>.m3u8" in the playlists folder when withFile is set; otherwise
    // the file column is empty, as for a new list.
    controls::ListItem* list(const QString& caption, bool withFile = true)
    {
        controls::ListItem* row = lists.Add();
        row->Caption = caption;
        const QString file = withFile ? s.PlaylistsDir() + caption + QStringLiteral(".m3u8") : QString();
        if (withFile)
            WriteAll(file, "x\r\n");
        row->SubItems = QStringList{file, QString()};
        return row;
    }
};

// Counts this process's open descriptors through /proc, which holds on Linux only.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

// Runs the event loop until the watch reports or a short while passed.
bool changedAfter(library::FolderWatch& w, const std::function<void()>& act)
{
    act();
    QElapsedTimer t;
    t.start();
    while (!w.changed() && t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.changed();
}

}  // namespace

TEST(Playlists, NewListTwiceAndImportsThatNeverReplaceAFile)
{
    Playlists p;
    const int first = library::NewPlaylist(p.s, p.h, QStringLiteral("newlist"));
    // A new list without a file gets a trailing "_" on its name.
    EXPECT_EQ(p.lists.Item(first)->Caption, "newlist_");
    EXPECT_EQ(p.lists.ItemIndex(), first) << "the only list is selected";
    EXPECT_EQ(library::FirstFilelessPlaylist(p.s), first) << "\"New list\" again selects the same empty list";

    // an outside list: a byte-identical copy under a free name; the original is only read
    const QByteArray bytes("#EXTM3U\n/m/a.mp3\n\xff\n", 20);
    const QString outside = p.tmp.file(QStringLiteral("Mix.m3u"));
    WriteAll(outside, bytes);
    // A list already named Mix.m3u8 makes the import pick Mix2.m3u8, leaving both files untouched.
    WriteAll(p.s.PlaylistsDir() + QStringLiteral("Mix.m3u8"), "mine");
    const int row = library::ImportPlaylistFile(p.s, p.h, outside);
    ASSERT_GE(row, 0);
    const QString copy = library::SubItem(p.lists.Item(row), library::psFile);
    EXPECT_EQ(copy, p.s.PlaylistsDir() + QStringLiteral("Mix2.m3u8"));
    EXPECT_EQ(ReadAll(copy), bytes);
    EXPECT_EQ(ReadAll(p.s.PlaylistsDir() + QStringLiteral("Mix.m3u8")), "mine");
    EXPECT_EQ(ReadAll(outside), bytes);
    EXPECT_EQ(library::ImportPlaylistFile(p.s, p.h, copy), -1) << "a list already in the playlists folder is ignored";
}

TEST(Playlists, ShuffledSwitchingIsAPermutationPerRoundNotStartingWithTheLastList)
{
    Playlists p;
    for (const char* name : {"a", "b", "c", "d"})
        p.list(QString::fromLatin1(name));
    // A fixed seed makes the shuffle orders repeat from run to run.
    platform::SeedRng(7);
    p.s.ListIndex = 0;
    library::InitPlaylistShuffle(p.s);
    ASSERT_EQ(p.s.ListOrderPos, 0);
    int last = p.s.ListIndex, rounds = 0;
    // Over 80 steps through 4 lists, about 20 rounds begin. Each one must be a full permutation of
    // 0..3 and must not open with the list just played.
    for (int i = 0; i < 80; ++i) {
        const int next = library::NextPlaylistRow(p.s);
        if (p.s.ListOrderPos == 0) {  // a new round began with this list
            ++rounds;
            EXPECT_NE(next, last) << "round " << rounds << " begins with the list just played";
            std::vector<int> order = p.s.ListOrder;
            std::sort(order.begin(), order.end());
            EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3})) << "round " << rounds;
        }
        p.s.ListIndex = last = next;
    }
    EXPECT_GE(rounds, 19);
    // plain order steps over a file-less list and wraps
    Playlists q;
    q.list("a");
    q.list("new_", false);
    q.list("c");
    q.s.ListIndex = 0;
    // The file-less "new_" list at row 1 is skipped, and the step after the last list wraps to row
    // 0.
    EXPECT_EQ(library::NextPlaylistRow(q.s), 2);
    q.s.ListIndex = 2;
    EXPECT_EQ(library::NextPlaylistRow(q.s), 0);
}

TEST(DeleteEntries, FilesGoToTheTrashOrAwayButACueRowsAudioAndAddressesStay)
{
    testsupport::TempDir home;
    // Pointing XDG_DATA_HOME at the temporary folder puts the trash under data/Trash, where the
    // freedesktop trash layout keeps the file in files/ and its origin in info/.
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    listtest::Lists l;
    const QString a = home.file("a.mp3"), b = home.file("b.mp3"), disc = home.file("disc.flac");
    for (const QString& f : {a, b, disc})
        WriteAll(f, "audio");
    using library::FileDeletion;
    EXPECT_EQ(library::DeleteRowFile(l.s, a, true), FileDeletion::Deleted);
    EXPECT_FALSE(QFile::exists(a));
    const QString info = QString::fromUtf8(ReadAll(home.path() + "/data/Trash/info/a.mp3.trashinfo"));
    EXPECT_TRUE(info.contains("Path=" + a)) << info.toStdString();
    EXPECT_TRUE(QFile::exists(home.path() + "/data/Trash/files/a.mp3"));
    // With trash off, the file is removed outright.
    EXPECT_EQ(library::DeleteRowFile(l.s, b, false), FileDeletion::Deleted);
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_FALSE(QFile::exists(home.path() + "/data/Trash/files/b.mp3")) << "off: removed, not trashed";
    // A CUE reference and an address have no file of their own to delete.
    EXPECT_EQ(library::DeleteRowFile(l.s, disc + "|0|100*One", true), FileDeletion::NoFile);
    EXPECT_EQ(library::DeleteRowFile(l.s, "http://radio/x.mp3", false), FileDeletion::NoFile);
    EXPECT_TRUE(QFile::exists(disc)) << "the album stays under its other tracks";

    // a failed move to the trash deletes nothing: the trash cannot be made under a regular file
    WriteAll(home.file("blocker"), "");
    // The trash folder cannot be made under a regular file, so the delete fails and the file
    // stays.
    qputenv("XDG_DATA_HOME", home.file("blocker").toUtf8());
    const QString c = home.file("c.mp3");
    WriteAll(c, "audio");
    QString why;
    EXPECT_EQ(library::DeleteRowFile(l.s, c, true, &why), FileDeletion::Failed);
    EXPECT_FALSE(why.isEmpty()) << "the failure says why";
    EXPECT_TRUE(QFile::exists(c));
    // Unset so later tests use the normal data folder.
    qunsetenv("XDG_DATA_HOME");
}

TEST(DeleteEntries, RowsAfterADeleteAndTheEmptiedList)
{
    listtest::Lists l;
    l.rows(5);
    controls::ListItem* playing = l.mlist.Item(3);
    for (int r : {1, 2})
        l.mlist.SelectItem(l.mlist.Item(r), true);
    library::RemoveRows(l.mlist, library::SelectedRows(l.mlist));
    EXPECT_EQ(l.captions(), (QStringList{"r0", "r3", "r4"}));
    EXPECT_EQ(library::RowAfterDelete(1, playing, 3), 1) << "the playing row, where it went";
    // Index 4 in a list that now has 3 rows falls back to the last row, 2.
    EXPECT_EQ(library::RowAfterDelete(4, nullptr, 3), 2) << "past the end: the last row";

    // every row gone: the file goes, the list becomes "name_"; the extra empty list goes
    Playlists p;
    p.list("Album");
    p.list("newlist_", false);
    controls::ListItem* other = p.list("Other");
    p.s.ListIndex = 0;
    p.s.PlaylistFile = library::SubItem(p.lists.Item(0), library::psFile);
    // Album is selected and its rows are gone. Its file is deleted and it becomes "Album_", the
    // spare file-less "newlist_" is removed, and Other, passed as the playing list, moves from row
    // 2 to row 1.
    EXPECT_TRUE(library::ForgetEmptiedList(p.s, p.h, other));
    EXPECT_FALSE(QFile::exists(p.s.PlaylistsDir() + "Album.m3u8"));
    EXPECT_EQ(p.lists.Count(), 2);
    EXPECT_EQ(p.lists.Item(0)->Caption, "Album_");
    EXPECT_TRUE(library::SubItem(p.lists.Item(0), library::psFile).isEmpty());
    EXPECT_EQ(p.s.PlayingListIndex, 1) << "the list that plays, at its new row";

    Playlists single;
    single.list("Only");
    single.s.ListIndex = 0;
    // The last remaining list is not forgotten; false leaves the empty state.
    EXPECT_FALSE(library::ForgetEmptiedList(single.s, single.h, nullptr)) << "the last list: the empty state";
}

TEST(FolderWatch, EntriesAddedRemovedOrRenamedChangeTheFolderContentChangesDoNot)
{
    testsupport::TempDir d;
    const QString f = d.file("song.mp3");
    const struct {
        const char* what;
        std::function<void()> act;
        bool changed;
    } cases[] = {
        {"create", [&] { WriteAll(d.file("new.mp3"), "x"); }, true},
        {"delete", [&] { QFile::remove(f); }, true},
        {"rename", [&] { QFile::rename(f, d.file("other.mp3")); }, true},
        {"move in", [&] { WriteAll(d.path() + "/../listops-watch-in.mp3", "x"); QFile::rename(d.path() + "/../listops-watch-in.mp3", d.file("in.mp3")); }, true},
        {"write", [&] { QFile w(f); w.open(QIODevice::Append); w.write("more"); }, false},
        {"touch", [&] { ::utime(QFile::encodeName(f).constData(), nullptr); }, false},
        {"chmod", [&] { ::chmod(QFile::encodeName(f).constData(), 0600); }, false},
    };
    // Each case restores song.mp3 and starts a fresh watch. Adding, removing, renaming or moving
    // in an entry reports a change and stops the watch, while writing, touching or changing the
    // mode of a file does not.
    for (const auto& c : cases) {
        WriteAll(f, "song");
        library::FolderWatch w;
        ASSERT_TRUE(w.start(d.path()));
        EXPECT_EQ(changedAfter(w, c.act), c.changed) << c.what;
        EXPECT_EQ(w.running(), !c.changed) << c.what << ": a change ends the watch";
        // Files are cleared so the next case starts from an empty folder.
        for (const QString& name : QDir(d.path()).entryList(QDir::Files))
            QFile::remove(d.file(name));
    }
}

TEST(FolderWatch, RestartsKeepOneDescriptorAndAMissingFolderIsNotWatched)
{
    testsupport::TempDir d;
    library::FolderWatch w;
    ASSERT_TRUE(w.start(d.path()));
    const int open = openDescriptors();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(w.start(d.path()));
    QCoreApplication::processEvents();
    // Restarting on the same folder keeps one descriptor open rather than adding one each time.
    EXPECT_EQ(openDescriptors(), open) << "each start closes the descriptor before";
    w.stop();
    // Stopping closes that descriptor.
    EXPECT_EQ(openDescriptors(), open - 1);
    EXPECT_FALSE(w.start(d.file("gone")));
    EXPECT_FALSE(w.running());
}

TEST(FolderWatch, WhoRefreshes)
{
    using library::RefreshSender;
    const struct {
        RefreshSender sender;
        bool changed;
        library::TListMode mode;
        bool mediaLibrary;
        bool wanted;
    } cases[] = {
        {RefreshSender::Activation, false, library::lmNormal, true, false},
        {RefreshSender::Activation, true, library::lmNormal, true, true},
        {RefreshSender::Activation, true, library::lmNormal, false, false},
        {RefreshSender::Activation, false, library::lmFilesAdded, false, true},
        {RefreshSender::RefreshItem, false, library::lmNormal, false, true},
        {RefreshSender::ListLoaded, false, library::lmNormal, false, false},
    };
    // In these cases, Activation refreshes only for a changed folder of the media library or after
    // files were added, RefreshItem always does, and ListLoaded does not.
    for (const auto& c : cases)
        EXPECT_EQ(library::RefreshWanted(c.sender, c.changed, c.mode, c.mediaLibrary), c.wanted)
            << int(c.sender) << " changed " << c.changed << " mode " << c.mode << " lib " << c.mediaLibrary;
}

TEST(FolderWatch, PruningDropsFilesGoneFromFoldersThatAreThere)
{
    testsupport::TempDir d;
    listtest::Lists l;
    const QString kept = d.file("kept.mp3"), disc = d.file("disc.flac");
    WriteAll(kept, "x");
    WriteAll(disc, "x");
    // a folder that is not there now (a drive not mounted) says nothing about its files
    for (const QString& loc : {kept, d.file("gone.mp3"), disc + "|0|10*One", d.file("gone.flac") + "|0|10*Two",
                               QStringLiteral("http://radio/a.mp3"), d.file("unmounted/x.mp3")})
        library::NewTrackRow(l.mlist, loc, QStringLiteral("c"));
    // Two rows go: gone.mp3 and the reference to gone.flac, both in a folder that exists. The
    // address, the reference to the existing disc.flac, and the file in the missing "unmounted"
    // folder are kept.
    EXPECT_EQ(library::PruneMissingRows(l.s), 2);
    EXPECT_EQ(l.locations(),
              (QStringList{kept, disc + "|0|10*One", QStringLiteral("http://radio/a.mp3"), d.file("unmounted/x.mp3")}));
    // Pruning marks the playlist as changed so it gets saved.
    EXPECT_TRUE(l.s.PlaylistChanged);
}
