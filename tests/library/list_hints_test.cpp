/*
 * Tests the texts of hints and the list summary. PlaylistSummary and SummaryTime format a row
 * count and a total time. TrackHintLines builds the lines shown for a track row from its caption,
 * tags and columns. FitLines breaks lines to a pixel room without losing characters. EntryDuration
 * gets a row's length from its location.
 */
#include "library/list_hints.h"
#include "library/list_state.h"

#include <gtest/gtest.h>

using namespace library;

TEST(ListHints, SummaryCountsRowsAndTruncatesToWholeSeconds)
{
    // The total is in tenths of a second and is truncated to whole seconds: 6000 gives 600 s,
    // shown as "0:10:00", and 37239 gives 3723 s, shown as "1:02:03".
    EXPECT_EQ(PlaylistSummary(3, 1000 + 2000 + 3000), QStringLiteral("3 0:10:00"));
    EXPECT_EQ(PlaylistSummary(1, 37239), QStringLiteral("1 1:02:03"));
    EXPECT_EQ(PlaylistSummary(2, 0), QStringLiteral("2 0:00:00"));
    EXPECT_EQ(SummaryTime(3723), QStringLiteral("1:02:03"));
    // Hours are not wrapped at 24.
    EXPECT_EQ(SummaryTime(100 * 3600 + 59), QStringLiteral("100:00:59"));
}

TEST(ListHints, TrackLinesTakeMissingArtistAndTitleFromTheCaption)
{
    TrackHint h;
    h.caption = QStringLiteral("Queen - Mustapha - Live*2");
    h.location = QStringLiteral("/m/q.flac");
    h.formatColumn = QStringLiteral(" 44100 900K");
    h.formatLabel = QStringLiteral("FLAC");
    h.row = 4;
    // Without tags, the first line takes artist and title from the caption, dropping the third " -
    // " part and the marker. The row is shown 1-based ("5") ahead of the format column and label,
    // and the location comes last.
    EXPECT_EQ(TrackHintLines(h), QStringList({"Queen - Mustapha", "5 44100 900K FLAC", "/m/q.flac"}));

    h.tags.Title = QStringLiteral("Mustapha (Live)");
    h.infoLine = QStringLiteral("Jazz (1978) 3 Rock");
    h.titleLine = QStringLiteral("Queen - Mustapha (Live at Wembley)");
    // With a title tag and extra lines, the caption's artist is joined to the tagged title, placed
    // after titleLine and before infoLine.
    EXPECT_EQ(TrackHintLines(h), QStringList({"Queen - Mustapha (Live at Wembley)", "Queen - Mustapha (Live)",
                                              "Jazz (1978) 3 Rock", "5 44100 900K FLAC", "/m/q.flac"}));

    TrackHint cue;
    cue.caption = QStringLiteral("03 Band - Song");
    cue.cueTrack = true;
    cue.location = QStringLiteral("/m/disc.flac|2500|5420*Album");
    // For a CUE track, the leading track number of the caption is dropped.
    EXPECT_EQ(TrackHintLines(cue).value(0), QStringLiteral("Band - Song"));

    TrackHint plain;
    plain.caption = QStringLiteral("*1Untitled");
    // A leading marker such as "*1" is dropped as well.
    EXPECT_EQ(TrackHintLines(plain).value(0), QStringLiteral("Untitled"));
}

// one unit of width a character: a line wider than the room breaks after a separator, or inside a
// name with none; nothing is dropped
TEST(ListHints, LinesWiderThanTheRoomBreakAndKeepEveryCharacter)
{
    const auto chars = [](const QString& s) { return int(s.size()); };
    const struct {
        QStringList in;
        int room;
        QStringList out;
    } cases[] = {
        {{"short", "/m/a.flac"}, 10, {"short", "/m/a.flac"}},
        {{"/music/artist/album/track.flac"}, 14, {"/music/artist/", "album/", "track.flac"}},
        {{"Artist - A long title"}, 12, {"Artist - A ", "long title"}},
        {{"C:\\Music\\x.mp3"}, 9, {"C:\\Music\\", "x.mp3"}},
        {{"/m/averyveryverylongname.flac"}, 10, {"/m/", "averyveryv", "erylongnam", "e.flac"}},
        {{"abc"}, 0, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitLines(c.in, c.room, chars), c.out) << c.in.join(u'|').toStdString();
        // Joining the lines back gives the input text, so breaking never drops or adds a
        // character.
        EXPECT_EQ(FitLines(c.in, c.room, chars).join(QString()), c.in.join(QString()));
    }
}

TEST(ListHints, EntryDurationOfAddressesReferencesAndFiles)
{
    // file stands in for reading a file's duration and knows only /m/a.mp3.
    auto file = [](const QString& f) { return f == "/m/a.mp3" ? 6000.0 : 0.0; };
    EXPECT_EQ(EntryDuration("http://radio.example/live", file), 0);
    // A reference lasts its end minus its start: 5420 - 2500 = 2920.
    EXPECT_EQ(EntryDuration("/m/a.flac|2500|5420*Album", file), 2920);
    EXPECT_EQ(EntryDuration("/m/a.flac|5420|2500*Album", file), 0);  // ends before it starts
    EXPECT_EQ(EntryDuration("/m/a.mp3", file), 6000);
}
