/*
 * Tests the in-place rename of playlist rows. OpeningTexts builds the editor's first title and
 * album texts from a row's caption and file tags. CommitEdit compares the typed texts against
 * those first texts and returns the new caption, whether tags are written, the new file path,
 * whether the move is deferred, and a grouping key. TrackEdit prepares an EditInput the way the
 * editors open on a track row, so each test changes only the typed title or a flag.
 * ReplaceListLine, which rewrites one line of a list file's bytes, and ScrollEditorText, the
 * editor's horizontal scroll offset, are checked on their own.
 */
#include "library/in_place_rename.h"

#include <gtest/gtest.h>

using namespace library;

namespace {

// The track number stays a string, so a value such as "3/13" reaches the tags exactly as given.
metadata::TStreamInfo Tags(const char* artist, const char* title, const char* album, const char* track)
{
    metadata::TStreamInfo t;
    t.Artist = QString::fromUtf8(artist);
    t.Title = QString::fromUtf8(title);
    t.Album = QString::fromUtf8(album);
    t.Track = QString::fromUtf8(track);
    return t;
}

// A track row's edit as the editors opened it, the title typed over.
EditInput TrackEdit(const QString& typed, const QString& location = QStringLiteral("/m/Music/old.mp3"))
{
    EditInput in;
    // The part after the asterisk is carried over by CommitEdit into every new caption, as the
    // "*3" endings below show.
    in.caption = QStringLiteral("old*3");
    in.location = location;
    in.fileTags = Tags("Old Artist", "old", "Old Album", "7");
    // The location is a local path, so the texts come from the tags: the title opens as "Old
    // Artist - old" and the album as "Old Album - 7".
    const EditorTexts open = OpeningTexts(in.caption, IsLocalFile(location), in.fileTags);
    in.albumShown = open.albumShown;
    // titleFirst and albumFirst keep what the editors opened with, so CommitEdit can tell an
    // edited field from an untouched one; only titleText holds the typed text.
    in.titleFirst = in.titleOpening = open.title;
    in.albumText = in.albumFirst = open.album;
    in.titleText = typed;
    return in;
}

}  // namespace

TEST(InPlaceRename, OpeningTextsComeFromTheTagsOfALocalFile)
{
    // With tags, the title joins artist and title with " - ", and the album joins album and track
    // the same way.
    const EditorTexts f = OpeningTexts("x*3", true, Tags("Queen", "Jazz Song", "Jazz", "3/13"));
    EXPECT_EQ(f.title, "Queen - Jazz Song");
    EXPECT_EQ(f.album, "Jazz - 3/13");
    EXPECT_TRUE(f.albumShown);
    // no title tag: the caption without its marker; a CUE row or an address has no album editor
    EXPECT_EQ(OpeningTexts("*2Song", true, Tags("", "", "A", "")).title, "Song");
    // A location of the form file|start|end*name is a CUE reference; IsLocalFile rejects it, so no
    // album editor is shown.
    EXPECT_FALSE(OpeningTexts("Song", IsLocalFile("/m/a.flac|2500|5420*Album"), {}).albumShown);
    EXPECT_FALSE(IsLocalFile("http://radio.example/live"));
}

TEST(InPlaceRename, ArtistAndTitleRenameTheFileInItsFolderAndKeepWhatWasNotEdited)
{
    // Blanks around the typed text are trimmed, and " - " splits it into artist and title. The
    // untouched album and track are kept from the file, and the file is renamed inside its own
    // folder with its extension kept.
    const EditResult r = CommitEdit(TrackEdit("  Queen - Bohemian Rhapsody "));
    EXPECT_TRUE(r.changed);
    ASSERT_TRUE(r.writeTags);
    EXPECT_EQ(r.tags, Tags("Queen", "Bohemian Rhapsody", "Old Album", "7"));
    EXPECT_EQ(r.caption, "Queen - Bohemian Rhapsody*3");  // the rating marker stays
    EXPECT_EQ(r.newPath, "/m/Music/Queen - Bohemian Rhapsody.mp3");
    EXPECT_FALSE(r.deferred);
}

TEST(InPlaceRename, CommitCases)
{
    struct Case {
        const char* what;
        EditInput in;
        bool changed, writeTags;
        const char* caption;
        const char* newPath;
        metadata::TStreamInfo tags;
    };
    // The typed title has no " - " and the album is unchanged, so only the caption changes and
    // nothing is written to the file.
    EditInput bare = TrackEdit("New Name");
    EditInput bareAlbum = TrackEdit("New Name");
    // Editing the album writes the tags: album "Other", track "2", title "New Name", and the
    // file's own artist.
    bareAlbum.albumText = "Other - 2";
    // The slash stays in the tag and the caption but is dropped from the file name ("ACDC"); a
    // playlist name at the end of this file gets "_" instead.
    EditInput slash = TrackEdit("AC/DC - Hells Bells");
    // A CUE row gets a new caption but neither tags nor a new path, because its location is a
    // reference and not a file of its own.
    EditInput cue = TrackEdit("Band - Song", "/m/disc.flac|2500|5420*Album");
    // Typing back the opening title changes nothing and leaves the caption empty.
    EditInput unchanged = TrackEdit("Old Artist - old");
    EditInput playing = TrackEdit("A - B");
    // For the playing row, the new path is still computed, but the move is flagged as deferred.
    playing.playing = true;
    const Case cases[] = {
        {"a bare title renames the row only", bare, true, false, "New Name*3", "", {}},
        {"an edited album writes the tags, keeping the file's artist", bareAlbum, true, true, "New Name*3", "",
         Tags("Old Artist", "New Name", "Other", "2")},
        {"a slash in the title stays out of the file name", slash, true, true, "AC/DC - Hells Bells*3",
         "/m/Music/ACDC - Hells Bells.mp3", Tags("AC/DC", "Hells Bells", "Old Album", "7")},
        {"a CUE row keeps its reference", cue, true, false, "Band - Song*3", "", {}},
        {"the first texts change nothing", unchanged, false, false, "", "", {}},
    };
    for (const Case& c : cases) {
        const EditResult r = CommitEdit(c.in);
        EXPECT_EQ(r.changed, c.changed) << c.what;
        EXPECT_EQ(r.writeTags, c.writeTags) << c.what;
        EXPECT_EQ(r.caption, QString::fromUtf8(c.caption)) << c.what;
        EXPECT_EQ(r.newPath, QString::fromUtf8(c.newPath)) << c.what;
        // Tags are compared only when they are to be written, since the other results carry none
        // that matter.
        if (c.writeTags) {
            EXPECT_EQ(r.tags, c.tags) << c.what;
        }
    }
    const EditResult p = CommitEdit(playing);
    EXPECT_EQ(p.newPath, "/m/Music/A - B.mp3");
    EXPECT_TRUE(p.deferred);  // the playing file moves once its stream closes
}

TEST(InPlaceRename, AnAlbumEditedBesideTheTitleAsItOpenedKeepsArtistTitleAndFileName)
{
    EditInput in;
    in.caption = QStringLiteral("jack");
    in.location = QStringLiteral("/m/jack.mp3");
    in.fileTags = Tags("AC-DC", "Jack - Live", "Orig Album", "5");
    const EditorTexts open = OpeningTexts(in.caption, true, in.fileTags);
    in.albumShown = true;
    // The title stays as it opened. Its " - " inside "Jack - Live" is therefore not split again,
    // and the tags keep artist "AC-DC" and title "Jack - Live". The file keeps its name too; only
    // the album changes.
    in.titleText = in.titleFirst = in.titleOpening = open.title;
    in.albumFirst = open.album;
    in.albumText = QStringLiteral("New Album - 5");
    const EditResult r = CommitEdit(in);
    ASSERT_TRUE(r.writeTags);
    EXPECT_EQ(r.tags, Tags("AC-DC", "Jack - Live", "New Album", "5"));
    EXPECT_TRUE(r.newPath.isEmpty()) << r.newPath.toStdString();
}

TEST(InPlaceRename, GroupKeyFromTheEditOrTheCaption)
{
    EditInput in = TrackEdit("Queen - Mustapha");
    in.grouping = true;
    in.albumText = "Jazz - 3/13";
    // The key joins artist, album, track and title with "-". The track "3/13" becomes "03", and
    // the caption's "*3" marker is appended.
    EXPECT_EQ(CommitEdit(in).groupKey, "Queen-Jazz-03-Mustapha*3");
    // without an album the key would start with "-": the caption keys the row
    EditInput bare = TrackEdit("Untitled");
    bare.grouping = true;
    // With no album, the caption itself is the key.
    EXPECT_EQ(CommitEdit(bare).groupKey, "Untitled*3");
}

TEST(InPlaceRename, PlaylistRowRenamesItsListFile)
{
    EditInput in;
    // trackList false makes this a row of the list of playlists. Its typed name becomes the
    // caption unchanged, and in the file name "/" becomes "_", with the folder and ".m3u8" kept.
    in.trackList = false;
    in.caption = in.titleFirst = "Mine";
    in.titleText = "Road/Trip";
    in.location = "/p/playlists/Mine.m3u8";
    in.playlistsDir = "/p/playlists/";
    const EditResult r = CommitEdit(in);
    EXPECT_EQ(r.caption, "Road/Trip");
    EXPECT_EQ(r.newPath, "/p/playlists/Road_Trip.m3u8");
    // A list that has no file yet gets only a new caption and no path.
    in.location.clear();  // a new list without a file
    EXPECT_TRUE(CommitEdit(in).newPath.isEmpty());
}

TEST(InPlaceRename, ListLineFollowsADeferredMove)
{
    bool replaced = false;
    // The list has a byte-order mark, CRLF line ends, and a line that merely starts with the old
    // path.
    const QByteArray list = "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:20,a\r\n/m/a.mp3\r\n/m/a.mp3.bak\r\n/m/b.mp3";
    // Only a line equal to the old path is replaced; ".bak" stays, and the mark and line ends are
    // kept byte for byte.
    EXPECT_EQ(ReplaceListLine(list, "/m/a.mp3", "/m/Queen - A.mp3", &replaced),
              "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:20,a\r\n/m/Queen - A.mp3\r\n/m/a.mp3.bak\r\n/m/b.mp3");
    EXPECT_TRUE(replaced);
    // A list with plain LF line ends keeps its final newline.
    EXPECT_EQ(ReplaceListLine("/m/b.mp3\n", "/m/b.mp3", "/m/c.mp3", &replaced), "/m/c.mp3\n");
    // When no line matches, the list comes back unchanged and replaced is set to false.
    EXPECT_EQ(ReplaceListLine(list, "/m/none.mp3", "/m/x.mp3", &replaced), list);
    EXPECT_FALSE(replaced);
}

TEST(InPlaceRename, EditorTextScrollsToKeepTheCaretInView)
{
    // a 100 px editor over a 250 px text: the furthest it scrolls is -150
    EditorMetrics m;
    m.width = 100;
    m.textWidth = 250;
    // Both steps are 21 px; the test names below call this three characters.
    m.backStep = m.forwardStep = 21;
    struct Case {
        const char* what;
        int mode, offset;
        double caretX, selected;
        int expected;
    } cases[] = {
        {"the end shows", esShowEnd, 0, 250, 0, -150},
        {"a caret at the right edge steps three characters on", esCaretRight, 0, 99, 0, -21},
        {"inside the view nothing moves", esCaretRight, 0, 50, 0, 0},
        {"a selection's end counts in mode 3", esSelectRight, 0, 50, 60, -21},
        {"a caret at the left edge steps back", esCaretLeft, -150, 150, 0, -129},
        {"never past the start", esCaretLeft, -10, 5, 0, 0},
        {"never past the end", esCaretRight, -140, 240, 0, -150},
    };
    // The offset is kept within -150..0. A caret at 99 on the right edge gives -21. In mode 3 the
    // caret plus the selection reach 110 and also give -21. A caret at 150 with offset -150 sits
    // at the left edge and steps back to -129. From -10, stepping back would reach 11, which is
    // clamped to 0. From -140, stepping on would reach -161, which is clamped to -150.
    for (const Case& c : cases) {
        m.caretX = c.caretX;
        m.selectedWidth = c.selected;
        EXPECT_EQ(ScrollEditorText(c.mode, c.offset, m), c.expected) << c.what;
    }
    m.textWidth = 80;  // a text that fits never scrolls
    EXPECT_EQ(ScrollEditorText(esShowEnd, 0, m), 0);
}
