// The playing state's own rules: the tags shown when the file has none, and the A-B loop.
#include "engine/playback_state.h"

#include <gtest/gtest.h>

using engine::PlaybackState;

TEST(PlaybackState, TagsTheFileLacksComeFromTheTitle)
{
    // Each row gives the entry's title, whether it is a CUE track, the file's artist and title
    // tags, then the artist and title expected on show. A tag the file has wins over the part cut
    // from the title. A title with no dash shows "_" as artist. "Band - Song - Live" keeps only
    // "Song". Only a CUE track drops its leading number.
    struct Case {
        const char* title;
        bool cueTrack;
        const char* artistTag;
        const char* titleTag;
        const char* artist;
        const char* shownTitle;
    } cases[] = {
        {"Band - Song", false, "", "", "Band", "Song"},
        {"Band - Song - Live", false, "", "", "Band", "Song"},
        {"Song", false, "", "", "_", "Song"},
        {"Band - Song", false, "Tagged", "Tune", "Tagged", "Tune"},
        {"Band - Song", false, "Tagged", "", "Tagged", "Song"},
        {"03 Band - Song", true, "", "", "Band", "Song"},  // a CUE track's title starts with its number
        {"03 Band-Song", false, "", "", "03 Band", "Song"},
    };
    for (const Case& c : cases) {
        // Each row uses a new state, so no tags from an earlier row can satisfy its checks.
        PlaybackState s;
        s.CurrentTitle = QString::fromUtf8(c.title);
        s.SetNowTags(QStringLiteral("Album"), QString::fromUtf8(c.artistTag), QString::fromUtf8(c.titleTag),
                     c.cueTrack);
        EXPECT_EQ(s.NowArtist, QString::fromUtf8(c.artist)) << c.title;
        EXPECT_EQ(s.NowTitle, QString::fromUtf8(c.shownTitle)) << c.title;
        EXPECT_EQ(s.NowAlbum, "Album");
        // Clearing has to empty all three fields, even right after a row has filled them.
        s.ClearNowTags();
        EXPECT_TRUE(s.NowArtist.isEmpty() && s.NowTitle.isEmpty() && s.NowAlbum.isEmpty());
    }
}

TEST(PlaybackState, ABLoopNeedsAThenALaterB)
{
    PlaybackState s;
    // A B set before any A is refused and leaves PointB at 0.
    EXPECT_FALSE(s.SetPointB(200)) << "B before A changes nothing";
    EXPECT_EQ(s.PointB, 0);
    s.SetPointA(100);
    // A B equal to A, or earlier than A, is refused, so no loop is set yet.
    EXPECT_FALSE(s.SetPointB(100));
    EXPECT_FALSE(s.SetPointB(50));
    EXPECT_FALSE(s.ABLoopSet());
    ASSERT_TRUE(s.SetPointB(200));
    EXPECT_TRUE(s.ABLoopSet());
    // A seek target of -1 means no seek. Inside the 100..200 loop nothing moves, and at 201, one
    // past B, playback goes back to A at 100.
    EXPECT_EQ(s.ABLoopSeekTarget(150), -1);
    EXPECT_EQ(s.ABLoopSeekTarget(201), 100);
    s.ClearABPoints();  // another track opened
    EXPECT_EQ(s.ABLoopSeekTarget(201), -1);
    // A negative A stands at 0, so a B of 10 lies after it and passing B seeks to 0.
    s.SetPointA(-5);
    EXPECT_TRUE(s.SetPointB(10)) << "an A before the start stands at 0, and a B after it loops";
    EXPECT_EQ(s.ABLoopSeekTarget(11), 0);
}
