/*
 * Tests the pure helpers behind playlist rows: file-kind classification, captions taken from
 * paths, display names built from tags, portable path storage, rating-marker conversion and time
 * formatting. Most tests run a table of inputs through one helper and compare each result, putting
 * the input in the failure message. The display-name test uses the listtest Lists and Host fakes:
 * Host supplies the tags and the modNames switch, and Lists holds the state whose PlaylistChanged
 * flag is checked.
 */
#include "library/track_rows.h"
#include "list_test_host.h"

#include <gtest/gtest.h>

using namespace library;

// Each location is classified twice, first without and then with the MIDI and DirectShow add-ons.
// Where the two columns differ, the kind depends on an add-on: ".mid" stays unknown until MIDI
// loads, and mms, https and web ".wmv"/".wma" links become fkDShow only when DShowReady is set.
// Plain http streams stay audio in both cases.
TEST(FileKind, ClassifiesEveryKindAndForm)
{
    FileKindContext plain;
    // Extension lists are semicolon-separated masks that end with a semicolon.
    plain.PluginExts = QStringLiteral("*.flac;*.ape;");
    plain.VideoExts = QStringLiteral("*.mp4;*.wmv;");
    plain.VideoCaption = QStringLiteral("Video(mp4;mkv;)");
    FileKindContext loaded = plain;
    loaded.MidiLoaded = true;
    loaded.DShowReady = true;
    struct Case { const char* loc; TFileKind plain, loaded; };
    const Case cases[] = {
        {"/m/a.MP3", fkAudio, fkAudio},
        {"/m/a.mp3pro", fkAudio, fkAudio},
        {"/m/a.flac", fkAudio, fkAudio},          // from a format plug-in's masks
        {"/m/noext", fkUnknown, fkUnknown},
        {"/m/dir.v1/noext", fkUnknown, fkUnknown},    // a dot in a folder name is no extension
        {"/m/list.m3u8", fkPlaylist, fkPlaylist},
        {"/m/LIST.M3U", fkPlaylist, fkPlaylist},
        {"/m/a.cue", fkCueSheet, fkCueSheet},
        {"/m/a.flac|0|2500*Album", fkCueTrack, fkCueTrack},
        {"/m/a.mp3|12|40", fkCueTrack, fkCueTrack},
        {"/m/odd|name.mp3", fkAudio, fkAudio},        // "|" without the reference form: a file name
        {"/m/a.mid", fkUnknown, fkMidi},
        {"/m/film.mkv", fkVideo, fkVideo},
        {"http://radio.example/stream", fkAudio, fkAudio},
        {"mms://radio.example/stream", fkAudio, fkDShow},
        {"https://radio.example/live", fkAudio, fkDShow},
        {"http://radio.example/a.mp3", fkAudio, fkAudio},
        {"http://video.example/a.wmv", fkAudio, fkDShow},
        {"http://video.example/a.wma", fkAudio, fkDShow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileKind(QString::fromUtf8(c.loc), plain), c.plain) << c.loc << " without add-ons";
        EXPECT_EQ(GetFileKind(QString::fromUtf8(c.loc), loaded), c.loaded) << c.loc << " with MIDI and video add-ons";
    }
}

// The expected captions drop the folder and only the last extension, and trim blanks (" My Song
// .mp3" gives "My Song"). URLs are kept whole. In "a.flac|0|2500*Al.bum" the dot after the "|" is
// not taken as the extension, so the caption is "a".
TEST(TrackCaption, FileNameWithoutFolderExtensionOrBlanks)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/music/ My Song .mp3", "My Song"},
        {"/music/a.b.c.flac", "a.b.c"},
        {"/music/noext", "noext"},
        {"http://radio.example/x.mp3", "http://radio.example/x.mp3"},
        {"/music/a.flac|0|2500*Al.bum", "a"},
        {"relative/Track.ogg", "Track"},
    };
    for (auto [loc, want] : cases)
        EXPECT_EQ(CaptionFromPath(QString::fromUtf8(loc)), QString::fromUtf8(want)) << loc;
}

TEST(TrackCaption, ModFilenamesUsesTagsUnlessTheNameHasADash)
{
    listtest::Lists l;
    listtest::Host h;
    h.modNames = true;
    h.tags[QStringLiteral("/m/Artist - Title.mp3")] = {QStringLiteral("X"), QStringLiteral("Y")};
    h.tags[QStringLiteral("/m/track01.mp3")] = {QStringLiteral("AC-DC"), QStringLiteral("Jack")};
    h.tags[QStringLiteral("/m/track02.mp3")] = {QString(), QStringLiteral("Only Title")};
    // A file name that already contains " - " is used as it is, so PlaylistChanged stays false.
    EXPECT_EQ(DisplayNameFor(l.s, h, QStringLiteral("/m/Artist - Title.mp3")), QStringLiteral("Artist - Title"));
    EXPECT_FALSE(l.s.PlaylistChanged);
    // A tag-based name is "artist - title". The dash inside "AC-DC" comes back as "_", and using
    // the tags sets PlaylistChanged.
    EXPECT_EQ(DisplayNameFor(l.s, h, QStringLiteral("/m/track01.mp3")), QStringLiteral("AC_DC - Jack"));
    EXPECT_TRUE(l.s.PlaylistChanged);
    // An empty artist leaves the title alone, and a file without tags falls back to its file
    // caption.
    EXPECT_EQ(DisplayNameFor(l.s, h, QStringLiteral("/m/track02.mp3")), QStringLiteral("Only Title"));
    EXPECT_EQ(DisplayNameFor(l.s, h, QStringLiteral("/m/untagged.mp3")), QStringLiteral("untagged"));
    // With modNames off, the tags are ignored even though they exist.
    h.modNames = false;
    EXPECT_EQ(DisplayNameFor(l.s, h, QStringLiteral("/m/track01.mp3")), QStringLiteral("track01"));
}

// Only locations under the root lose that prefix. "/media/sticky/" shows the match needs the
// root's trailing slash. Absolute paths and URLs are stored unchanged, and so is everything when
// portable is false.
TEST(PortablePath, RoundTripsUnderTheDriveRootOnly)
{
    const QString root = QStringLiteral("/media/stick/");
    struct Case { const char* location; const char* stored; };
    const Case cases[] = {
        {"/media/stick/Music/a.mp3", "Music/a.mp3"},
        {"/media/stick/Music/a.flac|0|2500*Album", "Music/a.flac|0|2500*Album"},
        {"/home/u/a.mp3", "/home/u/a.mp3"},              // another file system
        {"/media/sticky/a.mp3", "/media/sticky/a.mp3"},  // a sibling whose name only begins alike
        {"http://radio.example/a.mp3", "http://radio.example/a.mp3"},
    };
    for (const Case& c : cases) {
        const QString loc = QString::fromUtf8(c.location);
        EXPECT_EQ(MakePortablePath(loc, true, root), QString::fromUtf8(c.stored)) << c.location;
        EXPECT_EQ(MakePortablePath(loc, false, root), loc) << "not portable: " << c.location;
        // read back on another mount point of the same stick
        const QString moved = QStringLiteral("/run/media/u/STICK/");
        // For example, "/media/stick/Music/a.mp3" is stored as "Music/a.mp3" and read back as
        // "/run/media/u/STICK/Music/a.mp3".
        const QString back = ExpandPortablePath(MakePortablePath(loc, true, root), moved);
        if (loc.startsWith(root))
            EXPECT_EQ(back, moved + loc.mid(root.size())) << c.location;
        else
            EXPECT_EQ(back, loc) << c.location;
    }
}

// Each caption goes to file form and back. The list form "Best*1" becomes "5*Best" and "Title*3"
// becomes "3*Title". Captions with a leading marker ("*1Best") use byRating. A caption without a
// marker passes through unchanged.
TEST(RatingMarker, ListFormAndFileFormRoundTrip)
{
    // caption in the list -> title in the file -> caption again
    struct Case { const char* caption; bool byRating; const char* file; };
    const Case cases[] = {
        {"Best*1", false, "5*Best"},
        {"Title*3", false, "3*Title"},
        {"*1Best", true, "5*Best"},
        {"Plain", false, "Plain"},
    };
    for (const Case& c : cases) {
        const QString cap = QString::fromUtf8(c.caption);
        const QString file = ConvertRatingMarker(MoveRatingMarker(cap, true, c.byRating));
        EXPECT_EQ(file, QString::fromUtf8(c.file)) << c.caption;
        EXPECT_EQ(MoveRatingMarker(ConvertRatingMarker(file), false, c.byRating), cap) << c.caption;
    }
    // A marker at either end is removed.
    EXPECT_EQ(StripRatingMarker(QStringLiteral("Best*1")), QStringLiteral("Best"));
    EXPECT_EQ(StripRatingMarker(QStringLiteral("*1Best")), QStringLiteral("Best"));
}

// The input is in tenths of a second and is truncated: 95 gives 9 s, so "0:09". 2150 gives 215 s,
// "3:35". 37000 gives 3700 s, "61:40", because minutes are not folded into hours.
TEST(TrackRow, FormatTimeHasNoHoursPart)
{
    EXPECT_EQ(FormatTime(0), QStringLiteral("0:00"));
    EXPECT_EQ(FormatTime(95), QStringLiteral("0:09"));
    EXPECT_EQ(FormatTime(600), QStringLiteral("1:00"));
    EXPECT_EQ(FormatTime(2150), QStringLiteral("3:35"));
    EXPECT_EQ(FormatTime(37000), QStringLiteral("61:40"));
}
