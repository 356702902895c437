// Adding files and folders over real trees: rows, folder lists, names, duplicates, loops.
#include "library/add_files.h"
#include "library/playlist_file.h"
#include "library/playlists.h"
#include "library/track_rows.h"
#include "list_test_host.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using testsupport::ReadAll;
using testsupport::WriteAll;

namespace {

// A player's lists over a temporary program folder, with the window's NewPlaylist wired in.
struct Adder : listtest::Lists {
    // Holds both the program folder (app/) and the music tree (music/) for one fixture.
    testsupport::TempDir tmp;
    listtest::Host h;
    QString music;
    QByteArray tone;  // one short MP3-named sox tone, copied for every file

    // Points AppDir at tmp/app/ and creates its playlists folder, so list files land in the
    // temporary tree; the tone is then made with sox, which must be installed for these tests to
    // run.
    Adder()
    {
        s.AppDir = tmp.path() + QStringLiteral("/app/");
        QDir().mkpath(s.PlaylistsDir());
        music = tmp.path() + QStringLiteral("/music/");
        h.trackListVisible = false;  // the empty state
        // The host's newPlaylist hook forwards to library::NewPlaylist with this fixture's
        // settings and host, under the name newlist.
        h.newPlaylist = [this] { library::NewPlaylist(s, h, QStringLiteral("newlist")); };
        const QString wav = tmp.file(QStringLiteral("tone.wav"));
        testsupport::Run(QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", wav, "trim", "0", "0.1"});
        tone = ReadAll(wav);
    }
    // Creates the parent folders of music/rel and writes the tone there, so every added file has
    // the same audio bytes whatever its name or extension; returns the full path.
    QString file(const QString& rel)
    {
        const QString path = music + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteAll(path, tone);
        return path;
    }
    // the current list is another folder's list with one row
    void otherListCurrent()
    {
        // Adds one list row whose sub-items are the list file and the folder it covers, selects it
        // in both the view and s.ListIndex, and puts one track row in mlist so the track list
        // shows.
        const QString other = file(QStringLiteral("other/x.mp3"));
        controls::ListItem* row = lists.Add();
        row->Caption = QStringLiteral("other");
        row->SubItems = QStringList{s.PlaylistsDir() + QStringLiteral("other.m3u8"), music + QStringLiteral("other/")};
        lists.SetItemIndex(0);
        s.ListIndex = 0;
        library::NewTrackRow(mlist, other, QStringLiteral("x"));
        h.trackListVisible = true;
    }
    // Reads a list file from the playlists folder back as UTF-8 text for exact comparison.
    QString listFile(const QString& name) { return QString::fromUtf8(ReadAll(s.PlaylistsDir() + name)); }
};

}  // namespace

// Adds Album with 01.mp3, 02.mp3 and Disc2/03.mp3 under each combination of grouping by directory,
// including subfolders and having another folder's list current. For example, with subfolders but
// no grouping beside another list, the current list ends with 4 rows: the other list's row plus
// all three files.
TEST(AddFolder, ByDirectoriesAndSubfoldersOnAnEmptyPlayerOrBesideAnotherList)
{
    const struct {
        bool byDir, subdirs, otherCurrent;
        int rows;  // rows of the current list afterwards
        QStringList files;  // list files written
    } cases[] = {
        {false, false, false, 2, {}},
        {false, true, false, 3, {}},
        {true, true, false, 2, {"Album.m3u8", "Disc2.m3u8"}},  // the current list is named, Disc2 gets its own
        {true, true, true, 1, {"Album.m3u8", "Disc2.m3u8"}},   // the current list stays as it was
        {true, false, true, 1, {"Album.m3u8"}},
        {false, true, true, 4, {}},
    };
    // Each case gets a fresh Adder, so list files written by one case cannot satisfy another
    // case's checks.
    for (const auto& c : cases) {
        Adder a;
        a.h.byDirectories = c.byDir;
        a.h.includeSubdirs = c.subdirs;
        if (c.otherCurrent)
            a.otherListCurrent();
        // Taken before the album exists so that, when grouping by directory beside another list,
        // the current list can be checked unchanged.
        const QStringList before = a.locations();
        a.file(QStringLiteral("Album/01.mp3"));
        a.file(QStringLiteral("Album/02.mp3"));
        a.file(QStringLiteral("Album/Disc2/03.mp3"));
        library::AddFolder(a.s, a.h, a.music + QStringLiteral("Album"), false);
        const std::string what = QStringLiteral("byDir %1 subdirs %2 other %3").arg(c.byDir).arg(c.subdirs).arg(c.otherCurrent).toStdString();
        EXPECT_EQ(a.mlist.Count(), c.rows) << what;
        if (c.otherCurrent && c.byDir) {
            EXPECT_EQ(a.locations(), before) << what;
        }
        for (const QString& f : c.files) {
            // On an empty player the Album list becomes the current one: only PlaylistFile is set
            // here, and the file is written when the list is saved, so it is not read.
            if (f == QLatin1String("Album.m3u8") && !c.otherCurrent) {
                EXPECT_EQ(a.s.PlaylistFile, a.s.PlaylistsDir() + f) << what << ": the empty player's list is named after the folder";
                continue;  // written when the list is saved
            }
            const QByteArray bytes = ReadAll(a.s.PlaylistsDir() + f);
            // Written list files start with a UTF-8 byte order mark and #EXTM3U with CRLF line
            // ends, and end with a track path line.
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF#EXTM3U\r\n")) << what << " " << f.toStdString();
            EXPECT_TRUE(bytes.endsWith(".mp3\r\n")) << what;
        }
    }
}

// Album.m3u8 already holds an #EXTINF line and 01.mp3. Adding the folder again must keep those
// bytes as they are, append only 02.mp3, and reuse the existing Album row rather than add one.
TEST(AddFolder, AnExistingFolderListKeepsItsLinesAndGainsOnlyWhatItLacks)
{
    Adder a;
    a.h.byDirectories = true;
    a.otherListCurrent();
    const QString one = a.file(QStringLiteral("Album/01.mp3"));
    const QString two = a.file(QStringLiteral("Album/02.mp3"));
    // The stored entry carries a duration, a title and a *2 suffix; comparing the whole file
    // afterwards shows these survive the add byte for byte.
    const QString stored = QStringLiteral("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:245,Band - One *2\r\n") + one + QStringLiteral("\r\n");
    WriteAll(a.s.PlaylistsDir() + QStringLiteral("Album.m3u8"), stored.toUtf8());
    controls::ListItem* row = a.lists.Add();
    row->Caption = QStringLiteral("Album");
    row->SubItems = QStringList{a.s.PlaylistsDir() + QStringLiteral("Album.m3u8"), a.music + QStringLiteral("Album/")};
    library::AddFolder(a.s, a.h, a.music + QStringLiteral("Album"), false);
    EXPECT_EQ(a.listFile(QStringLiteral("Album.m3u8")), stored + two + QStringLiteral("\r\n"));
    EXPECT_EQ(a.lists.Count(), 2) << "no second row for the folder";
}

TEST(AddFolder, ANewFolderListNeverReplacesAStrayFileOfItsName)
{
    // the list's name is free among the rows, but a file of that name lies in the folder
    Adder a;
    a.h.byDirectories = true;
    a.otherListCurrent();
    a.file(QStringLiteral("Album/01.mp3"));
    const QByteArray stray = "#EXTM3U\r\n/elsewhere/x.mp3\r\n";
    WriteAll(a.s.PlaylistsDir() + QStringLiteral("Album.m3u8"), stray);
    // No row refers to the stray Album.m3u8, so the name is free among rows; the add must still
    // leave the file alone and add no row.
    library::AddFolder(a.s, a.h, a.music + QStringLiteral("Album"), false);
    EXPECT_EQ(ReadAll(a.s.PlaylistsDir() + QStringLiteral("Album.m3u8")), stray);
    EXPECT_EQ(a.lists.Count(), 1) << "no row for a list that was not written";
}

TEST(AddFolder, ALinkToAParentEndsDotFilesAreSkippedAndANameWithBarsIsAFile)
{
    Adder a;
    a.h.includeSubdirs = true;
    a.file(QStringLiteral("A/01.mp3"));
    a.file(QStringLiteral("A/.hidden.mp3"));
    a.file(QStringLiteral("A/x|1|2.mp3"));
    a.file(QStringLiteral("A/01.mp3|1|2"));  // would read back as a track of 01.mp3
    a.file(QStringLiteral("A/notes.txt"));
    a.file(QStringLiteral("A/.dot/02.mp3"));
    a.file(QStringLiteral("A/B/03.MP3"));
    // A symbolic link from A/B/up back to A would make the walk endless if followed; the expected
    // list shows the walk stops there.
    ASSERT_TRUE(QFile::link(a.music + QStringLiteral("A"), a.music + QStringLiteral("A/B/up")));
    library::AddFolder(a.s, a.h, a.music + QStringLiteral("A"), false);
    // Only three files remain: dot files and dot folders are skipped, notes.txt is not audio,
    // 01.mp3|1|2 is left out, and the upper-case .MP3 extension still counts.
    EXPECT_EQ(a.locations(), (QStringList{a.music + "A/01.mp3", a.music + "A/x|1|2.mp3", a.music + "A/B/03.MP3"}));
}

TEST(AddFiles, DuplicatesAreWholeLocationsOrAFilesCueRows)
{
    Adder a;
    a.h.trackListVisible = true;
    const QString listed = a.file(QStringLiteral("a.mp3"));
    const QString flac = a.file(QStringLiteral("disc.flac"));
    const QString inner = a.file(QStringLiteral("music/a.mp3"));  // "/…/music/music/a.mp3" is not "/…/music/a.mp3"
    const QString longer = a.file(QStringLiteral("a.mp3.bak.mp3"));
    library::NewTrackRow(a.mlist, listed, QStringLiteral("a"));
    library::NewCueTrackRow(a.mlist, flac + QStringLiteral("|0|100*Disc"), QStringLiteral("1"));
    // This row's location ends with the same path as listed but under /mnt; ending in the same
    // text must not make another path count as a duplicate.
    library::NewTrackRow(a.mlist, a.tmp.path() + QStringLiteral("/mnt") + listed, QStringLiteral("m"));
    const int before = a.mlist.Count();
    // Of the four candidates only inner and longer are added: listed matches a whole row's
    // location, and flac matches the file part of the CUE row before its | separator.
    library::AddFiles(a.s, a.h, {listed, flac, inner, longer}, false);
    EXPECT_EQ(a.locations().mid(before), (QStringList{inner, longer}));

    // a path that only a longer listed path contains is added
    Adder b;
    b.h.trackListVisible = true;
    const QString plain = b.file(QStringLiteral("x.mp3"));
    library::NewTrackRow(b.mlist, QStringLiteral("/mnt") + plain, QStringLiteral("m"));
    library::NewTrackRow(b.mlist, plain + QStringLiteral(".bak"), QStringLiteral("b"));
    // Neither /mnt + plain nor plain + .bak is the same location as plain, so plain is appended as
    // the last row.
    library::AddFiles(b.s, b.h, {plain}, false);
    EXPECT_EQ(b.locations().last(), plain);
}

TEST(AddFiles, ListNames)
{
    const struct {
        const char* folder;
        const char* name;
    } cases[] = {
        {"/", "root"}, {"/ab/", "ab"}, {"/music/_/", "-"}, {"/music/name_/", "name"}, {"/music/Best Of/", "Best Of"},
    };
    // The root folder gives "root", otherwise the last folder name is used without its slash; "_"
    // alone gives "-" and "name_" gives "name".
    for (const auto& c : cases)
        EXPECT_EQ(library::ListNameForFolder(QString::fromUtf8(c.folder)), QString::fromUtf8(c.name)) << c.folder;
}

TEST(AddFiles, SideFilesStayInTheTracksFolder)
{
    using library::SideFileKind;
    const struct {
        const char* track;
        SideFileKind kind;
        const char* artist;
        const char* album;
        const char* target;
    } cases[] = {
        {"/m/A/01.flac", SideFileKind::Image, "Band", "Live", "/m/A/Band - Live.jpg"},
        {"/m/A/01.flac", SideFileKind::Image, "../x", "..", "/m/A/..x - ...jpg"},
        {"/m/A/01.flac", SideFileKind::Image, "", "Live", "/m/A/01.jpg"},
        {"/m/A/disc.flac|0|100*One", SideFileKind::Lyrics, "", "", "/m/A/disc.lrc"},
        {"http://radio/x.mp3", SideFileKind::Lyrics, "", "", ""},
    };
    // An image goes in the track's folder as "Artist - Album" plus the given extension, or as the
    // track's base name when the artist is empty. Slashes are removed from tag text, so "../x"
    // gives "..x" and stays in the folder. A lyrics target uses .lrc and, for a CUE reference, the
    // audio file before its |, while a URL gets an empty target.
    for (const auto& c : cases)
        EXPECT_EQ(library::SideFileTarget(QString::fromUtf8(c.track), c.kind, QStringLiteral(".jpg"),
                                          QString::fromUtf8(c.artist), QString::fromUtf8(c.album)),
                  QString::fromUtf8(c.target))
            << c.track << " " << c.artist;
}
