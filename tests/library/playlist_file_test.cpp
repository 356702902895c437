/*
 * Loads and saves .m3u8 playlists through LoadPlaylist, SavePlaylist and SavePlaylistInBackground
 * against real files in a temporary folder. Each test then checks the rows in listtest::Lists and
 * the exact bytes left on disk. PlaylistFixture makes a music folder holding four small files and
 * a playlists folder under the app folder. Its load helper waits for background writes, so any
 * write-back of a cleaned list is on disk before the file is read. crlf builds the expected form
 * of a saved file, and further tests cover the start-up scan, unique names and the text parsers on
 * their own.
 */
#include "library/playlist_file.h"
#include "library/playlists.h"
#include "library/track_rows.h"
#include "platform/background_write.h"
#include "platform/file_name.h"
#include "list_test_host.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace library;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// A fresh TempDir per test keeps files, lists and host state from leaking between tests.
struct PlaylistFixture : ::testing::Test {
    TempDir tmp;
    listtest::Lists l;
    listtest::Host h;
    QString music, playlists;

    void SetUp() override
    {
        // Both folders end in "/" so file names append directly; AppDir is the parent of the
        // playlists folder.
        music = tmp.path() + QStringLiteral("/music/");
        playlists = tmp.path() + QStringLiteral("/app/playlists/");
        QDir().mkpath(music);
        QDir().mkpath(playlists);
        l.s.AppDir = tmp.path() + QStringLiteral("/app/");
        // Each file holds one byte: only its existence matters, since loading flags entries whose
        // file is absent as Missing.
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.flac"})
            WriteAll(music + QString::fromUtf8(name), "x");
    }
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = playlists + name;
        WriteAll(path, text);
        return path;
    }
    // Returns a music file's full path as UTF-8 bytes, ready to splice into playlist text.
    QByteArray m(const char* name) const { return (music + QString::fromUtf8(name)).toUtf8(); }
    bool load(const QString& file)
    {
        l.s.PlaylistFile = file;
        QObject context;
        // The QObject only lives for this call; the wait below happens before it is destroyed, so
        // a background write started by the load can finish.
        const bool loaded = LoadPlaylist(l.s, h, &context);
        platform::WaitForBackgroundWrites();
        return loaded;
    }
};

QByteArray crlf(const QList<QByteArray>& lines)
{
    // Every save begins with these three bytes and ends each line in CRLF, so expected files are
    // built the same way.
    QByteArray out("\xEF\xBB\xBF");
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

}  // namespace

TEST_F(PlaylistFixture, MissingEntriesStayWithTheirInfoLinesAndStrayLinesGo)
{
    // Among the lines read, "first of two" is followed by another #EXTINF and is dropped. The
    // stray comment and the blank line are dropped too. c.mp3 loses its surrounding spaces, and
    // the second a.mp3 is a repeat, so it is dropped as well.
    const QString file = write(QStringLiteral("mix.m3u8"),
                               "#EXTM3U\n#EXTINF:215,Artist - Song\n" + m("a.mp3") + "\n#EXTINF:10,4*Gone\n"
                                   + m("gone.mp3") + "\n#EXTINF:1,first of two\n#EXTINF:20,Second\n" + m("b.mp3")
                                   + "\n#a stray comment\n  " + m("c.mp3") + "  \n\n" + m("a.mp3") + "\n");
    ASSERT_TRUE(load(file));
    // c.mp3 has no info line, so its caption is the file name without extension. The stored title
    // "4*Gone" shows as "Gone*2".
    EXPECT_EQ(l.captions(), (QStringList{"Artist - Song", "Gone*2", "Second", "c"}));
    EXPECT_EQ(l.locations(), (QStringList{m("a.mp3"), m("gone.mp3"), m("b.mp3"), m("c.mp3")}));
    QList<bool> missing;
    for (int r = 0; r < l.mlist.Count(); ++r)
        missing << l.mlist.Item(r)->Missing;
    EXPECT_EQ(missing, (QList<bool>{false, true, false, false}));
    QStringList subItems;
    // Sub-items from tsLocation to tsInfo: the path, the length 215 and its text 3:35 (3 × 60 +
    // 35). The rest are empty.
    for (int i = tsLocation; i <= tsInfo; ++i)
        subItems << SubItem(l.mlist.Item(0), i);
    EXPECT_EQ(subItems, (QStringList{m("a.mp3"), "215", "3:35", "", "", "", ""}));
    EXPECT_EQ(l.mlist.Item(3)->SubItems.value(1), QString()) << "no #EXTINF line, no length";
    // Lines were dropped, so the load writes the list back straight away and nothing remains to
    // save.
    EXPECT_FALSE(l.s.PlaylistChanged) << "the cleaned list is written back at once";
    EXPECT_EQ(ReadAll(file), crlf({"#EXTINF:215,Artist - Song", m("a.mp3"), "#EXTINF:10,4*Gone", m("gone.mp3"),
                                   "#EXTINF:20,Second", m("b.mp3"), m("c.mp3")}))
        << "a missing file keeps its line, its title and its rating";
    // After a load the first row is selected and is the next to play, and ListBusy is cleared.
    EXPECT_EQ(l.s.NextIndex, 0);
    EXPECT_TRUE(l.mlist.Item(0)->Selected());
    EXPECT_FALSE(l.s.ListBusy);
}

TEST_F(PlaylistFixture, ALongListKeepsItsOrderWhenItsFilesAreCheckedInShares)
{
    // long enough to be checked on several threads; missing entries and names with "|" fall in every share
    constexpr int kEntries = 9000;
    QByteArray text("#EXTM3U\n");
    QStringList all, missing;
    // Every third file is left absent, and i % 1000 == 7 adds a "|x" name in each thousand. With
    // 9000 entries both kinds land in every share the check is split into.
    for (int i = 0; i < kEntries; ++i) {
        const QString name = music + QStringLiteral("t%1.mp3").arg(i) + (i % 1000 == 7 ? "|x" : "");
        text += name.toUtf8() + '\n';
        all << name;
        if (i % 3 == 0)
            missing << name;
        else
            ASSERT_TRUE(WriteAll(name, "x"));
    }
    ASSERT_TRUE(load(write(QStringLiteral("long.m3u8"), text)));
    EXPECT_EQ(l.locations(), all);
    QStringList flagged;
    for (int r = 0; r < l.mlist.Count(); ++r)
        if (l.mlist.Item(r)->Missing)
            flagged << l.locations()[r];
    // Flags read in row order must match the absent names in written order: checking in shares
    // must not move or mix up rows.
    EXPECT_EQ(flagged, missing);
}

TEST_F(PlaylistFixture, HeaderWordsSetTheGroupingState)
{
    struct Case { const char* header; int tag; };
    // The header word is matched case-insensitively after exactly one space: "group" gives 1,
    // "Sort" gives 2. Two spaces, no space, or no word all give 0.
    const Case cases[] = {
        {"#EXTM3U", 0}, {"#extm3u group", 1}, {"#EXTM3U Sort", 2}, {"#EXTM3U  GROUP", 0}, {"#EXTM3Ugroup", 0},
    };
    for (const Case& c : cases) {
        l.mlist.Clear();
        // Tag 7 is set before each load, so even a header giving 0 is seen to reset it.
        h.SetGroupTag(7);
        ASSERT_TRUE(load(write(QStringLiteral("h.m3u8"), QByteArray(c.header) + "\r\n" + m("a.mp3") + "\r\n")));
        EXPECT_EQ(h.GroupTag(), c.tag) << c.header;
        EXPECT_EQ(l.mlist.Count(), 1) << c.header << ": the header is never an entry";
    }
    // without a header the first line is an entry
    l.mlist.Clear();
    ASSERT_TRUE(load(write(QStringLiteral("h.m3u8"), m("a.mp3") + "\n" + m("b.mp3"))));
    EXPECT_EQ(l.mlist.Count(), 2);
}

TEST_F(PlaylistFixture, ExtinfLengthsAndRatingsReadAndWriteBack)
{
    // With sortByRating off, a rating in a title shows as a suffix ("Best*1"). With it on, after
    // the reload below, it shows as a prefix ("*1Best").
    h.sortByRating = false;
    const QString file = write(QStringLiteral("r.m3u8"),
                               "#EXTM3U\n#EXTINF:-1,x\n" + m("a.mp3") + "\n#EXTINF:,No length\n" + m("b.mp3")
                                   + "\n#EXTINF:300,5*Best\n" + m("c.mp3") + "\n#EXTINF:abc,Junk\n" + m("d.flac")
                                   + "\n");
    ASSERT_TRUE(load(file));
    EXPECT_EQ(l.captions(), (QStringList{"x", "No length", "Best*1", "Junk"}));
    QStringList lengths;
    for (int i = 0; i < 4; ++i)
        lengths << SubItem(l.mlist.Item(i), tsLength) + "/" + SubItem(l.mlist.Item(i), tsLengthText);
    // -1 and "abc" read as length 0 with no text, an empty length stays empty, and 300 becomes
    // "5:00".
    EXPECT_EQ(lengths, (QStringList{"0/", "/", "300/5:00", "0/"}));
    ASSERT_TRUE(SavePlaylist(l.s, h));
    // The save writes #EXTINF:0 for the 0 lengths and no info line for b.mp3, whose length is
    // empty.
    EXPECT_EQ(ReadAll(file), crlf({"#EXTINF:0,x", m("a.mp3"), m("b.mp3"), "#EXTINF:300,5*Best", m("c.mp3"),
                                   "#EXTINF:0,Junk", m("d.flac")}));

    h.sortByRating = true;
    l.mlist.Clear();
    ASSERT_TRUE(load(file));
    EXPECT_EQ(l.mlist.Item(2)->Caption, QStringLiteral("*1Best"));
}

TEST_F(PlaylistFixture, DuplicatesAddressesAndOddLines)
{
    // The second a.mp3 is a repeat and goes. The web address, A.mp3 (no such file), the music
    // folder and the "|x" reference stay, and the file is rewritten without the repeat.
    const QString file = write(QStringLiteral("d.m3u8"),
                               m("a.mp3") + "\n" + m("a.mp3") + "\nhttp://radio.example/live\n" + m("A.mp3")
                                   + "\n" + music.toUtf8() + "\n" + m("b.mp3") + "|x\n");
    ASSERT_TRUE(load(file));
    // paths compare exactly: A.mp3 is another file; it, a folder and a broken reference name nothing
    // that plays now, and stay in the list as they were written
    EXPECT_EQ(l.locations(), (QStringList{m("a.mp3"), "http://radio.example/live", m("A.mp3"), music, m("b.mp3") + "|x"}));
    EXPECT_EQ(ReadAll(file), crlf({m("a.mp3"), "http://radio.example/live", m("A.mp3"), music.toUtf8(), m("b.mp3") + "|x"}));
}

TEST_F(PlaylistFixture, PortableListReadsBackFromAnotherMountPoint)
{
    // In portable mode locations are saved relative to DriveRoot, "music/a.mp3", and the
    // "|0|25*Al" part after the file is kept as written.
    l.s.DriveRoot = tmp.path() + QStringLiteral("/");
    h.portable = true;
    const QString file = write(QStringLiteral("p.m3u8"), m("a.mp3") + "\n" + m("d.flac") + "|0|25*Al\n");
    ASSERT_TRUE(load(file));
    ASSERT_TRUE(SavePlaylist(l.s, h));
    EXPECT_EQ(ReadAll(file), crlf({"music/a.mp3", "music/d.flac|0|25*Al"}));

    // the same stick seen under another root
    TempDir other;
    QDir().mkpath(other.path() + QStringLiteral("/music"));
    WriteAll(other.path() + QStringLiteral("/music/a.mp3"), "x");
    WriteAll(other.path() + QStringLiteral("/music/d.flac"), "x");
    l.s.DriveRoot = other.path() + QStringLiteral("/");
    l.mlist.Clear();
    ASSERT_TRUE(load(file));
    EXPECT_EQ(l.locations(), (QStringList{"music/a.mp3", "music/d.flac|0|25*Al"}));
    EXPECT_EQ(EntryFile(l.s, l.locations()[1]), other.path() + QStringLiteral("/music/d.flac"));
}

TEST_F(PlaylistFixture, AListWhoseFilesAreAllMissingIsKeptAndOneWithNoEntriesIsReportedAndTrashed)
{
    // the music is on a drive that is not mounted: nothing is reported, nothing is written
    const QByteArray away = "#EXTM3U\n#EXTINF:5,x\n/nowhere/x.mp3\n";
    const QString kept = write(QStringLiteral("away.m3u8"), away);
    EXPECT_TRUE(load(kept));
    EXPECT_EQ(l.locations(), QStringList{"/nowhere/x.mp3"});
    EXPECT_TRUE(h.messages.isEmpty());
    EXPECT_EQ(ReadAll(kept), away);

    // no trash can be made: the file stays, and nothing lands in the working folder
    WriteAll(tmp.path() + QStringLiteral("/blocker"), "x");
    qputenv("XDG_DATA_HOME", (tmp.path() + QStringLiteral("/blocker/data")).toUtf8());
    l.mlist.Clear();
    const QString empty = write(QStringLiteral("empty.m3u8"), "#EXTM3U\n");
    h.windowUp = false;
    EXPECT_FALSE(load(empty));
    EXPECT_TRUE(QFile::exists(empty));
    EXPECT_FALSE(QDir(QStringLiteral("files")).exists()) << "a trash in the working folder";
    // Clears what the failed load reported, so the counts below belong to the next load only.
    h.messages.clear();
    h.emptyStateCalls = 0;

    qputenv("XDG_DATA_HOME", (tmp.path() + QStringLiteral("/data")).toUtf8());
    // An info line with no location leaves the list with no entries. The user gets one message,
    // the file moves to the trash under XDG_DATA_HOME, PlaylistFile is cleared and the empty state
    // is set once.
    const QString file = write(QStringLiteral("dead.m3u8"), "#EXTM3U\n#EXTINF:5,x\n");
    l.lists.Add()->SubItems = QStringList{file, QString()};
    EXPECT_FALSE(load(file));
    EXPECT_EQ(h.messages, QStringList{QStringLiteral("The file is invalid,will be deleted.")});
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QDir(tmp.path() + QStringLiteral("/data/Trash/files")).exists(QStringLiteral("dead.m3u8")))
        << "the list goes to the trash, not unlinked";
    EXPECT_TRUE(l.s.PlaylistFile.isEmpty());
    EXPECT_EQ(h.emptyStateCalls, 1);
    EXPECT_FALSE(l.s.ListBusy);
    // Unset so later tests see the default data folder.
    qunsetenv("XDG_DATA_HOME");

    // with the window up and the list selected, the delete command takes it
    const QString file2 = write(QStringLiteral("dead2.m3u8"), "");
    // With the window up and list 0 selected, an empty list is taken out through the host's delete
    // command, counted once.
    l.lists.SetItemIndex(0);
    h.windowUp = true;
    EXPECT_FALSE(load(file2));
    EXPECT_EQ(h.deleteCalls, 1);
}

TEST_F(PlaylistFixture, SaveIsByteExactAndAFailedSaveKeepsTheChangedFlag)
{
    // Grouping makes the save write "#EXTM3U Group" as its first line.
    h.grouping = true;
    controls::ListItem* r = l.mlist.Add();
    r->Caption = QStringLiteral("Ünïcode*2");
    // A caption suffix "*2" is saved as a "4*" prefix of the title, matching the load of "4*Gone"
    // as "Gone*2". The newline in "bad\ntitle" is saved as a space.
    r->SubItems = QStringList{m("a.mp3"), "61", "1:01", "1_", "key", " 44100", "Album"};
    r = l.mlist.Add();
    r->Caption = QStringLiteral("bad\ntitle");
    r->SubItems = QStringList{"http://radio.example/x", "0", "", "", "", "", ""};
    l.s.PlaylistFile = playlists + QStringLiteral("out.m3u8");
    l.s.PlaylistChanged = true;
    ASSERT_TRUE(SavePlaylist(l.s, h));
    EXPECT_FALSE(l.s.PlaylistChanged);
    EXPECT_EQ(ReadAll(l.s.PlaylistFile),
              crlf({"#EXTM3U Group", "#EXTINF:61,4*\xC3\x9Cn\xC3\xAF" "code", m("a.mp3"), "#EXTINF:0,bad title",
                    "http://radio.example/x"}));

    // a parent folder that is a file: nothing is written, the flag stays, the user is told
    WriteAll(tmp.path() + QStringLiteral("/blocker"), "x");
    l.s.PlaylistFile = tmp.path() + QStringLiteral("/blocker/list.m3u8");
    l.s.PlaylistChanged = true;
    EXPECT_FALSE(SavePlaylist(l.s, h));
    EXPECT_TRUE(l.s.PlaylistChanged);
    ASSERT_EQ(h.messages.size(), 1);
    EXPECT_TRUE(h.messages[0].contains(QStringLiteral("Unable to write")));
}

// A long list's save takes its rows' texts a slice at a time with the event loop run between: the
// file gets the bytes a save taken at once writes, for every kind of row.
TEST_F(PlaylistFixture, ALongListSavedBetweenEventsWritesTheBytesOfASaveAtOnce)
{
    struct Row {
        QString location, length, caption;
    };
    // Both names come from bytes that are not valid UTF-8, so the save has to reproduce bytes that
    // no plain string conversion gives back.
    const QString raw = platform::FileNameFromBytes(QByteArray("/m/bad\xff\xfename.wav"));
    const QString gbk = platform::FileNameFromBytes(QByteArray("/m/\xb8\xe8.mp3"));
    const struct Case {
        const char* name;
        std::vector<Row> rows;
        bool portable, sortByRating;
        QStringList unlisted;
    } cases[] = {
        {"plain, lengths and ratings",
         {{m("a.mp3"), "215", "Artist - Song*2"}, {m("b.mp3"), "", "b"}, {"http://radio.example/x", "0", "Radio"}},
         false,
         true,
         {}},
        {"names that are not UTF-8", {{raw, "", "bad"}, {gbk, "3", "Song"}}, false, false, {}},
        {"CUE tracks and an unreadable sheet kept",
         {{m("d.flac") + "|00:00:00|20*Album", "0", "Band - One"}, {m("d.flac") + "|03:10:00|20*Album", "0", "Two"}},
         false,
         false,
         {m("gone.cue")}},
        {"portable paths", {{tmp.path() + "/music/a.mp3", "61", "a"}}, true, false, {}},
    };
    // every case crosses a few slices
    const int n = 2 * kRowTextsPerTurn + 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l.mlist.Clear();
        for (int i = 0; i < n; ++i) {
            // Rows cycle through the case's rows, and the index appended to each caption keeps
            // every line distinct.
            const Row& r = c.rows[size_t(i) % c.rows.size()];
            NewTrackRow(l.mlist, r.location, r.caption + QString::number(i), r.length,
                        r.length.isEmpty() ? "" : "0:01");
        }
        h.sort = true;
        h.portable = c.portable;
        h.sortByRating = c.sortByRating;
        l.s.DriveRoot = tmp.path();
        l.s.PlaylistFile = playlists + QStringLiteral("at-once.m3u8");
        // Unlisted pairs the list file with lines that have no row of their own, here gone.cue,
        // which the case name says are kept.
        l.s.Unlisted = {l.s.PlaylistFile, c.unlisted};
        l.s.PlaylistChanged = true;
        ASSERT_TRUE(SavePlaylist(l.s, h));
        l.s.PlaylistFile = playlists + QStringLiteral("between.m3u8");
        // The second save goes to its own file, and Unlisted.file follows it, so both saves carry
        // the same extra lines.
        l.s.Unlisted.file = l.s.PlaylistFile;
        l.s.PlaylistChanged = true;
        int turns = 0;
        h.onProcessMessages = [&turns] { ++turns; };
        QObject context;
        ASSERT_TRUE(SavePlaylistInBackground(l.s, h, &context));
        platform::WaitForBackgroundWrites();
        h.onProcessMessages = nullptr;
        EXPECT_EQ(turns, 2) << "the event loop ran between the slices";
        EXPECT_FALSE(l.s.PlaylistChanged);
        EXPECT_FALSE(l.s.ListBusy);
        const QByteArray atOnce = ReadAll(playlists + QStringLiteral("at-once.m3u8"));
        // More lines than rows shows the first save wrote real content, so the equality below
        // compares two full files.
        EXPECT_GT(atOnce.count('\n'), n);
        EXPECT_TRUE(ReadAll(l.s.PlaylistFile) == atOnce);
    }
}

// What runs between the slices may close the program, switch lists, save the list itself or change
// its rows: the save then writes nothing of its own, and a change not yet written stays to be saved.
// A long list that lost repeated lines is written back as every long save is, the event loop run
// between its slices; its bytes are those of a save at once: the lines as they came, less the repeats.
TEST_F(PlaylistFixture, ALongListThatLostRepeatsIsSavedBetweenEvents)
{
    const struct Kind {
        const char* name;
        QByteArray location;  // %1 is the entry's number
    } kinds[] = {
        {"names that are not UTF-8", music.toUtf8() + "bad\xff\xfe%1.wav"},
        {"Chinese", music.toUtf8() + "\xe6\x98\x9f%1.mp3"},
        {"CUE tracks", music.toUtf8() + "d%1.flac|00:00:00|20*Album"},
        {"plain", music.toUtf8() + "a%1.mp3"},
    };
    const int n = 2 * kRowTextsPerTurn + 7;
    // read carries every entry plus a second copy at i % 1000 == 3. kept has each entry once and
    // is what the write-back must produce.
    QByteArray read("\xEF\xBB\xBF"), kept("\xEF\xBB\xBF");
    for (int i = 0; i < n; ++i) {
        const Kind& k = kinds[size_t(i) % std::size(kinds)];
        const QByteArray entry = "#EXTINF:5,Song " + QByteArray::number(i) + "\r\n"
            + QByteArray(k.location).replace("%1", QByteArray::number(i)) + "\r\n";
        read += entry;
        kept += entry;
        if (i % 1000 == 3)
            read += entry;  // the same entry again, as another program may write it
    }
    const QString file = write(QStringLiteral("repeats.m3u8"), read);
    int saveTurns = 0;
    // Only turns taken once h.glue contains "ArrangeLayout" are counted.
    h.onProcessMessages = [this, &saveTurns] {
        if (h.glue.contains(QStringLiteral("ArrangeLayout")))
            ++saveTurns;
    };
    ASSERT_TRUE(load(file));
    h.onProcessMessages = nullptr;
    EXPECT_EQ(l.mlist.Count(), n);
    // The rewrite after the load is the long save: three slices, two turns between them.
    EXPECT_EQ(saveTurns, 2) << "the event loop ran between the save's slices";
    EXPECT_FALSE(l.s.PlaylistChanged);
    EXPECT_FALSE(l.s.ListBusy);
    const QByteArray saved = ReadAll(file);
    EXPECT_TRUE(saved == kept) << "the lines as they came, less the repeats";
    // A save at once to another file must give the same bytes as the write-back done in slices.
    l.s.PlaylistFile = playlists + QStringLiteral("at-once.m3u8");
    ASSERT_TRUE(SavePlaylist(l.s, h));
    EXPECT_TRUE(ReadAll(l.s.PlaylistFile) == saved);
}

TEST_F(PlaylistFixture, ASaveBetweenEventsGivesWayToWhatChangedTheList)
{
    const QString file = playlists + QStringLiteral("long.m3u8");
    const QByteArray before = "#EXTM3U\r\n";
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        bool changedAfter;  // whether the list is still to be saved
        bool savedBySomeone;
    };
    // Closing, deleting a row or switching files while the save waits all make it write nothing
    // and leave the list to be saved. A full save made meanwhile writes the rows and clears the
    // flag.
    const Case cases[] = {
        {"closing", [&] { h.running = false; }, true, false},
        {"a row deleted", [&] { l.mlist.Delete(5); }, true, false},
        {"another list", [&] { l.s.PlaylistFile = playlists + QStringLiteral("other.m3u8"); }, true, false},
        {"saved by a list switch", [&] { SavePlaylist(l.s, h); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.running = true;
        l.mlist.Clear();
        // kRowTextsPerTurn + 1 rows make two slices, so the event loop runs once between them,
        // where meanwhile acts.
        for (int i = 0; i < kRowTextsPerTurn + 1; ++i)
            NewTrackRow(l.mlist, QStringLiteral("/m/%1.mp3").arg(i), QStringLiteral("r%1").arg(i));
        WriteAll(file, before);
        l.s.PlaylistFile = file;
        l.s.PlaylistChanged = true;
        bool once = false;
        // once limits the interference to the first turn, so a save run inside meanwhile is not
        // disturbed again.
        h.onProcessMessages = [&] {
            if (!once)
                c.meanwhile();
            once = true;
        };
        QObject context;
        SavePlaylistInBackground(l.s, h, &context);
        platform::WaitForBackgroundWrites();
        h.onProcessMessages = nullptr;
        EXPECT_EQ(l.s.PlaylistChanged, c.changedAfter);
        EXPECT_FALSE(l.s.ListBusy);
        // These rows have no length, so they get no info line; one "\n" per row means the other
        // save wrote them all.
        if (c.savedBySomeone)
            EXPECT_EQ(ReadAll(file).count(QByteArrayLiteral("\n")), kRowTextsPerTurn + 1)
                << "the other save's rows, whole";
        else
            EXPECT_EQ(ReadAll(file), before);
    }
}

TEST_F(PlaylistFixture, RestoredOrderIsUsedOnlyWhenItIsAPermutation)
{
    const QString file = write(QStringLiteral("o.m3u8"), m("a.mp3") + "\n" + m("b.mp3") + "\n" + m("c.mp3") + "\n");
    struct Case { std::vector<int> order; int pos; int want; };
    // Only a permutation of every row with a position inside it is restored; a repeat, another
    // length, an unknown row or a position past the end leaves OrderPos at -1.
    const Case cases[] = {
        {{2, 0, 1}, 1, 1},
        {{2, 0, 0}, 1, -1},    // a repeated row
        {{2, 0, 1, 3}, 1, -1}, // another length
        {{2, 0, 7}, 1, -1},    // a row that does not exist
        {{2, 0, 1}, 5, -1},    // a position past the end
    };
    for (const Case& c : cases) {
        l.mlist.Clear();
        l.s.PlayOrder = c.order;
        l.s.OrderPos = c.pos;
        l.s.NextIndex = 1;
        ASSERT_TRUE(load(file));
        EXPECT_EQ(l.s.OrderPos, c.want);
    }
}

TEST_F(PlaylistFixture, UniqueNamesAndTheStartUpScan)
{
    // A free name gets ".m3u8". Taken names are numbered from 2 up, so Rock becomes Rock2 and then
    // Rock3.
    EXPECT_EQ(UniquePlaylistName(l.s, h, QStringLiteral("Rock"), false), QStringLiteral("Rock.m3u8"));
    write(QStringLiteral("Rock.m3u8"), m("a.mp3"));
    EXPECT_EQ(UniquePlaylistName(l.s, h, QStringLiteral("Rock"), false), QStringLiteral("Rock2.m3u8"));
    write(QStringLiteral("Rock2.m3u8"), m("b.mp3"));
    EXPECT_EQ(UniquePlaylistName(l.s, h, QStringLiteral("Rock"), false), QStringLiteral("Rock3.m3u8"));
    // With true, a free name given with ".m3u8" is used as it stands. " Rock .m3u" is trimmed and
    // given ".m3u8", and becomes Rock3 since Rock and Rock2 exist.
    EXPECT_EQ(UniquePlaylistName(l.s, h, QStringLiteral("x.m3u8"), true), QStringLiteral("x.m3u8"));
    EXPECT_EQ(UniquePlaylistName(l.s, h, QStringLiteral(" Rock .m3u"), true), QStringLiteral("Rock3.m3u8"));

    // with one list per folder, a list whose name begins with the candidate takes it
    struct ByDirHost : listtest::Host {
        bool ByDirectories() override { return true; }
    } byDir;
    l.lists.Add()->Caption = QStringLiteral("Rockabilly");
    EXPECT_EQ(UniquePlaylistName(l.s, byDir, QStringLiteral("Rock"), false), QStringLiteral("Rock2.m3u8"));
    l.lists.Clear();

    // start-up: ".m3u" files are renamed for the next start, ".m3u8" files listed and one selected
    write(QStringLiteral("Old.m3u"), m("c.mp3"));
    l.s.PlaylistFile = playlists + QStringLiteral("Rock2.m3u8");
    int switched = -1;
    l.lists.OnSelectItem = [&](controls::ListView*, controls::ListItem* item, bool on) {
        if (on)
            switched = item->Index();
    };
    LoadPlaylists(l.s, h);
    ASSERT_EQ(l.lists.Count(), 2);
    EXPECT_EQ(l.lists.Item(0)->Caption, QStringLiteral("Rock"));
    EXPECT_EQ(l.lists.Item(1)->SubItems, (QStringList{playlists + "Rock2.m3u8", music}));
    EXPECT_EQ(l.s.ListIndex, 1);
    EXPECT_EQ(switched, 1);
    EXPECT_TRUE(QFile::exists(playlists + QStringLiteral("Old.m3u8")));
}

TEST_F(PlaylistFixture, RelativeEntriesAreFoundBesideTheListAndTheFileIsLeftAlone)
{
    // Relative entries resolve against the list's own folder, whether written with "\", "..", or
    // "./". The working folder is moved to music during the load to show it plays no part.
    QDir().mkpath(playlists + QStringLiteral("sub"));
    WriteAll(playlists + QStringLiteral("sub/e.mp3"), "x");
    // as other players write them: Windows separators, "..", a "./" prefix
    const QByteArray text = "#EXTM3U\r\n#EXTINF:61,Song E\r\nsub\\e.mp3\r\n..\\..\\music\\a.mp3\r\n"
                            "../../music/b.mp3\r\n./sub/e.mp3|0|20*Al\r\n";
    const QString file = write(QStringLiteral("rel.m3u8"), text);
    const QString elsewhere = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(music)) << "the working folder must not matter";
    const bool loaded = load(file);
    QDir::setCurrent(elsewhere);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(l.locations(), (QStringList{playlists + "sub/e.mp3", m("a.mp3"), m("b.mp3"),
                                          playlists + "sub/e.mp3|0|20*Al"}));
    EXPECT_EQ(l.captions()[0], QStringLiteral("Song E"));
    EXPECT_FALSE(l.s.PlaylistChanged);
    EXPECT_EQ(ReadAll(file), text) << "nothing was missing: the file is not rewritten";

    // A list's source folder is the folder of its first entry, here the resolved "sub/".
    LoadPlaylists(l.s, h);
    ASSERT_EQ(l.lists.Count(), 1);
    EXPECT_EQ(SubItem(l.lists.Item(0), psSourceFolder), playlists + "sub/") << "the folder of its first entry";
}

TEST_F(PlaylistFixture, AListsFolderIsTheFirstFoundPastALongHeadOfMissingFolders)
{
    // the start reads a list's head for its folder; one whose head names only folders that are
    // not there is read on until one is
    QByteArray text = "#EXTM3U\r\n";
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += "/nowhere/folder" + QByteArray::number(i) + "/x.mp3\r\n";
    write(QStringLiteral("long.m3u8"), text + m("a.mp3") + "\r\n");
    LoadPlaylists(l.s, h);
    ASSERT_EQ(l.lists.Count(), 1);
    EXPECT_EQ(SubItem(l.lists.Item(0), psSourceFolder), music);
}

TEST_F(PlaylistFixture, AStrayLegacyByteCostsNoEntry)
{
    // names with accents in UTF-8, and one line a legacy program appended in its own code page
    for (const char* name : {"Beyoncé.mp3", "Sigur Rós.mp3", "Café del Mar.mp3"})
        WriteAll(music + QString::fromUtf8(name), "x");
    const QByteArray text = m("Beyoncé.mp3") + "\r\n" + m("Sigur Rós.mp3") + "\r\n" + music.toUtf8()
                            + "Caf\xE9 del Mar.mp3\r\n" + m("a.mp3") + "\r\n";
    const QString file = write(QStringLiteral("mixed.m3u8"), text);
    ASSERT_TRUE(load(file));
    EXPECT_EQ(l.locations(), (QStringList{m("Beyoncé.mp3"), m("Sigur Rós.mp3"), m("Café del Mar.mp3"), m("a.mp3")}));
    EXPECT_EQ(ReadAll(file), text);
}

TEST_F(PlaylistFixture, EntriesFromOtherPlayers)
{
    // Comment lines between an #EXTINF and its entry go. An empty title falls back to the file
    // name. Quoted attributes may hold commas. A file URL of an existing file becomes its path, an
    // absent one stays as written, a line holding a NUL is dropped, and "odd|name.mp3" is a file.
    WriteAll(music + QStringLiteral("a b.mp3"), "x");
    WriteAll(music + QStringLiteral("odd|name.mp3"), "x");
    const QString file = write(
        QStringLiteral("other.m3u8"),
        "#EXTM3U\n"
        "#EXTINF:10,Gone Title\n#EXTVLCOPT:start-time=5\n# a note\n" + m("gone.mp3") + "\n"  // stays with its info
        + m("c.mp3") + "\n"
        "#EXTINF:123,\n" + m("b.mp3") + "\n"                                                 // no title: the name
        "#EXTINF:-1 tvg-name=\"A, B\" tvg-logo=\"x.png\",Radio Title\nhttp://radio.example/live\n"
        "file://" + QUrl::toPercentEncoding(music + "a b.mp3", "/") + "\n"                    // a local file
        "file:///nowhere/x.mp3\n"
        + m("a.mp3") + QByteArray("\0junk", 5) + "\n"                                         // not a path
        + m("odd|name.mp3") + "\n");                                                          // a file of its own
    ASSERT_TRUE(load(file));
    EXPECT_EQ(l.locations(), (QStringList{m("gone.mp3"), m("c.mp3"), m("b.mp3"), "http://radio.example/live",
                                          m("a b.mp3"), "file:///nowhere/x.mp3", m("odd|name.mp3")}));
    EXPECT_EQ(l.captions(), (QStringList{"Gone Title", "c", "b", "Radio Title", "a b", "file:///nowhere/x.mp3", "odd|name"}));
    EXPECT_EQ(l.mlist.Item(2)->SubItems.mid(1, 2), (QStringList{"123", "2:03"}));
    EXPECT_EQ(l.mlist.Item(3)->SubItems.value(1), QStringLiteral("0"));
    EXPECT_EQ(ReadAll(file), crlf({"#EXTINF:10,Gone Title", m("gone.mp3"), m("c.mp3"), "#EXTINF:123,b", m("b.mp3"),
                                   "#EXTINF:0,Radio Title", "http://radio.example/live", m("a b.mp3"),
                                   "file:///nowhere/x.mp3", m("odd|name.mp3")}))
        << "other players' comments go; every entry stays with its title";
}

TEST(PlaylistText, InfoLinesCommentsAndOddLines)
{
    // "#EXTINF:1,dropped" is replaced by the next info line, and the #EXTVLCOPT line is skipped. "
    // /a.mp3 " is trimmed, and the blank line and the line holding a NUL are dropped. The trailing
    // info line has no entry, and since lines were lost dropped is true.
    const PlaylistText t = ParsePlaylistText(
        {"#EXTM3U Sort", "#EXTINF:1,dropped", "#EXTINF:2,kept", "#EXTVLCOPT:x", " /a.mp3 ", "", "#EXTINF:3,sheet",
         "/b.cue", QStringLiteral("/c.mp3") + QChar(0) + "x", "/d.mp3", "#EXTINF:4,orphan"});
    EXPECT_EQ(t.groupTag, ListHost::laSorted);
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[0].location, QStringLiteral("/a.mp3"));
    EXPECT_EQ(t.entries[0].info, QStringLiteral("#EXTINF:2,kept"));
    EXPECT_EQ(t.entries[1].info, QString()) << "a sheet takes its titles from the sheet";
    EXPECT_EQ(t.entries[2].location, QStringLiteral("/d.mp3"));
    EXPECT_TRUE(t.dropped);
    EXPECT_FALSE(ParsePlaylistText({"#EXTINF:5,x", "/a.mp3", "/b.mp3"}).dropped) << "the player's own form";
}

TEST(PlaylistText, ExtinfFields)
{
    struct Case { const char* line; const char* length; const char* lengthText; const char* title; };
    // Anything between the length and the first comma outside quotes is ignored. -1 and "no comma"
    // give length 0 with no text, and with no comma the whole rest is the title.
    const Case cases[] = {
        {"#EXTINF:215,Artist - Song", "215", "3:35", "Artist - Song"},
        {"#EXTINF:-1,x", "0", "", "x"},
        {"#EXTINF:,No length", "", "", "No length"},
        {"#EXTINF:no comma", "0", "", "no comma"},
        {"#EXTINF:123,", "123", "2:03", ""},
        {"#EXTINF:-1 tvg-name=\"A, B\" group-title=\"News\",Channel", "0", "", "Channel"},
        {"#EXTINF:300 tvg-id=\"x\",T, with comma", "300", "5:00", "T, with comma"},
    };
    for (const Case& c : cases) {
        const ExtinfFields f = ParseExtinf(QString::fromUtf8(c.line));
        EXPECT_EQ(f.length, QString::fromUtf8(c.length)) << c.line;
        EXPECT_EQ(f.lengthText, QString::fromUtf8(c.lengthText)) << c.line;
        EXPECT_EQ(f.title, QString::fromUtf8(c.title)) << c.line;
    }
}
