// The player without a window: what follows a track, Next and Previous under the play modes, the
// queue before the rest of the order, and the changes it tells.
#include "library/play_order.h"
#include "library/player.h"
#include "list_test_host.h"

#include <gtest/gtest.h>

using namespace library;
using listtest::Host;
using listtest::Lists;

namespace {

// What the window does with a decision to play: the chosen row becomes current.
void play(Player& p, int row)
{
    // NextIndex is set first so it agrees with the row Start makes current. The path is made up,
    // since nothing here opens a file. StreamOpen then marks the stream as open, as the cases
    // expect of a playing row.
    p.NextIndex = row;
    p.Start(row, QStringLiteral("/m/r%1.mp3").arg(row), platform::fkAudio);
    p.StreamOpen = true;
}

// Comparing names through EXPECT_STREQ prints readable modes on failure. "?" covers a value the
// switch does not list.
const char* name(AfterTrack a)
{
    switch (a) {
    case AfterTrack::Play: return "Play";
    case AfterTrack::Restart: return "Restart";
    case AfterTrack::Stop: return "Stop";
    case AfterTrack::AutoStop: return "AutoStop";
    case AfterTrack::Close: return "Close";
    case AfterTrack::NextList: return "NextList";
    }
    return "?";
}

}  // namespace

TEST(Player, WhatFollowsATrackUnderEachMode)
{
    enum Command { kEnd, kNext, kPrevious };
    struct Case {
        const char* what;
        // With four rows, 3 is always the last row and 0 the first.
        int playing;  // of four rows
        PlayModes modes;
        Command command;
        AfterTrack after;
        int next;      // NextIndex afterwards
        int selected;  // Selected notifications
    };
    // Each PlayModes object starts from defaults and sets only the flags named; {} in a case means
    // no mode at all.
    PlayModes repeat, track, trackRepeat, lists, autoStop, autoTrack, temporary;
    repeat.repeat = true;
    track.trackPlay = true;
    trackRepeat.trackPlay = trackRepeat.repeat = true;
    lists.switchLists = lists.repeat = true;  // going on to another list needs repeat
    autoStop.autoStop = true;
    autoTrack.autoStop = autoTrack.trackPlay = true;
    temporary.temporaryList = true;
    // Ending the last row without repeat stops, and selects row 0 with one Selected notice. Track
    // play keeps NextIndex on the row that ended. Next and Previous ignore track play. Switching
    // lists leaves NextIndex where it was.
    const Case cases[] = {
        {"the list goes on", 1, {}, kEnd, AfterTrack::Play, 2, 0},
        {"the list's end stops on its first row", 3, {}, kEnd, AfterTrack::Stop, 0, 1},
        {"the list's end with repeat starts over", 3, repeat, kEnd, AfterTrack::Play, 0, 0},
        {"track play stops after the track", 1, track, kEnd, AfterTrack::Stop, 1, 0},
        {"track play with repeat plays it again", 1, trackRepeat, kEnd, AfterTrack::Play, 1, 0},
        {"the list's end goes on to the next list", 3, lists, kEnd, AfterTrack::NextList, 3, 0},
        {"the list's end shuts down", 3, autoStop, kEnd, AfterTrack::AutoStop, 0, 1},
        {"a track played alone shuts down", 1, autoTrack, kEnd, AfterTrack::AutoStop, 1, 0},
        {"a list for one file closes at its end", 3, temporary, kEnd, AfterTrack::Close, 3, 0},
        {"Next passes over track play", 1, track, kNext, AfterTrack::Play, 2, 0},
        {"Next passes over track play with repeat", 1, trackRepeat, kNext, AfterTrack::Play, 2, 0},
        {"Next at the list's end starts it over", 3, {}, kNext, AfterTrack::Play, 0, 0},
        {"Next at the list's end moves on to the next list", 3, lists, kNext, AfterTrack::NextList, 3, 0},
        {"Previous steps back", 2, track, kPrevious, AfterTrack::Play, 1, 0},
        {"Previous from the last row steps back", 3, {}, kPrevious, AfterTrack::Play, 2, 0},
    };
    for (const Case& c : cases) {
        Lists l;
        Host h;
        l.rows(4);
        play(l.s, c.playing);
        int selected = 0;
        // The comparison adds 1 or 0, so only Selected notifications are counted.
        l.s.AddListener([&](PlayChange what) { selected += what == PlayChange::Selected; });
        // kEnd stands for a track running out, through Advance; the commands go through Next and
        // Previous.
        const AfterTrack after = c.command == kEnd ? l.s.Advance(c.modes, h)
            : c.command == kNext                   ? l.s.Next(c.modes, h)
                                                   : l.s.Previous(c.modes, h);
        EXPECT_STREQ(name(after), name(c.after)) << c.what;
        EXPECT_EQ(l.s.NextIndex, c.next) << c.what;
        EXPECT_EQ(selected, c.selected) << c.what;
        EXPECT_FALSE(l.s.GoingBack) << c.what;
        // A stop that selects a row must also make that row current, so CurrentIndex and NextIndex
        // agree.
        if (c.selected) {
            EXPECT_EQ(l.s.CurrentIndex, l.s.NextIndex) << c.what << ": the stopped list stands on the row shown";
        }
    }
}

TEST(Player, QueuedRowsComeBeforeTheRestAndTheEndStopsWithoutRepeat)
{
    Lists l;
    Host h;
    l.rows(5);
    play(l.s, 1);
    // Row 1 plays while rows 4 and then 0 are queued.
    ASSERT_TRUE(ToggleQueue(l.s, h, 4));
    ASSERT_TRUE(ToggleQueue(l.s, h, 0));
    std::vector<int> played;
    AfterTrack after = AfterTrack::Play;
    // The bound of 5 keeps a player that never stops from looping forever; the loop ends at the
    // first decision other than Play.
    for (int i = 0; i < 5 && after == AfterTrack::Play; ++i) {
        after = l.s.Advance({}, h);
        if (after == AfterTrack::Play) {
            play(l.s, l.s.NextIndex);
            played.push_back(l.s.CurrentIndex);
        }
    }
    // Row 1 played before the queue, so after 3 the order has run out, and without repeat the
    // player stops.
    EXPECT_EQ(played, (std::vector<int>{4, 0, 2, 3})) << "the queue, then the order from the row that played";
    EXPECT_STREQ(name(after), "Stop");
    EXPECT_EQ(l.s.NextIndex, 0) << "stopped on the list's first row";

    // with repeat the list's end starts over instead
    play(l.s, 4);
    // OrderPos -1 drops the order, so Advance from row 4, the last row, follows the plain sequence
    // and wraps to row 0 under repeat.
    l.s.OrderPos = -1;
    PlayModes repeat;
    repeat.repeat = true;
    EXPECT_STREQ(name(l.s.Advance(repeat, h)), "Play");
    EXPECT_EQ(l.s.NextIndex, 0);
}

TEST(Player, PreviousOnlyFromPastTheFirstRowAndARemovedRowRestarts)
{
    Lists l;
    Host h;
    l.rows(3);
    // Stepping back needs a current row past row 0; before anything plays, and on row 0, it is
    // refused.
    EXPECT_FALSE(l.s.CanStepBack()) << "nothing played yet";
    play(l.s, 0);
    EXPECT_FALSE(l.s.CanStepBack());
    play(l.s, 2);
    EXPECT_TRUE(l.s.CanStepBack());

    // the playing row left the shown list: the list shown now starts where its selection is
    l.s.PlayingItem = nullptr;
    l.s.NextIndex = 1;
    EXPECT_STREQ(name(l.s.Advance({}, h)), "Restart");
    EXPECT_EQ(l.s.NextIndex, 1);
    EXPECT_TRUE(l.s.CurrentPath.isEmpty());

    // With no rows at all, Advance can only stop.
    Lists empty;
    EXPECT_STREQ(name(empty.s.Advance({}, h)), "Stop");
}

TEST(Player, AFailedEntryIsPassedInTheDirectionItWasReached)
{
    Lists l;
    Host h;
    l.rows(4);
    play(l.s, 2);
    PlayModes track;
    track.trackPlay = true;
    // The bool gives the direction the failed row was reached in: false passes on forwards, 2 to
    // 3, and true backwards, 2 to 1. Either way GoingBack ends false.
    EXPECT_STREQ(name(l.s.PastFailed(track, false, h)), "Play") << "track play does not stop on a failure";
    EXPECT_EQ(l.s.NextIndex, 3);
    play(l.s, 2);
    EXPECT_STREQ(name(l.s.PastFailed({}, true, h)), "Play");
    EXPECT_EQ(l.s.NextIndex, 1);
    EXPECT_FALSE(l.s.GoingBack);
}

TEST(Player, StartMakesTheRowCurrentAndTellsIt)
{
    Lists l;
    l.rows(3);
    std::vector<PlayChange> told;
    // AddListener returns an id for RemoveListener. After removal the second Start adds nothing to
    // told.
    const int id = l.s.AddListener([&](PlayChange what) { told.push_back(what); });
    l.s.Start(2, QStringLiteral("/m/r2.mp3"), platform::fkAudio);
    EXPECT_EQ(l.s.CurrentIndex, 2);
    EXPECT_EQ(l.s.PlayingItem, l.mlist.Item(2));
    EXPECT_EQ(l.s.PlayingRow, 2);
    EXPECT_EQ(l.s.CurrentPath, "/m/r2.mp3");
    EXPECT_EQ(told, std::vector<PlayChange>{PlayChange::Started});
    l.s.RemoveListener(id);
    l.s.Start(1, QStringLiteral("/m/r1.mp3"), platform::fkAudio);
    EXPECT_EQ(told.size(), 1u);
}
