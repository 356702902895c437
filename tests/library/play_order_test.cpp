/*
 * Drives the play-order functions on a listtest::Lists fixture, as the window would.
 * ResetPlayOrder and ChooseNextIndex decide a row. The local play helper makes that row current,
 * and next chains the two so a loop of calls walks the whole play sequence. Tests often set
 * PlayOrder, OrderPos, QueueLength or the queue marks in sub-item 3 by hand before a call, to
 * reach a case directly. They cover the plain sequence, seeded random rounds, the end of an order,
 * the queue and its renumbered marks, following the cursor, stale orders, playlist shuffling and
 * marker placement.
 */
#include "library/play_order.h"
#include "list_test_host.h"
#include "platform/runtime.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

using namespace library;
using listtest::Host;
using listtest::Lists;

namespace {

// What PlayIndex does with the chosen row.
void play(Lists& l, int row)
{
    // Both indices get the row, so the next ChooseNextIndex call starts from it. StreamOpen and
    // PlayingItem make the row count as really playing, not merely selected.
    l.s.CurrentIndex = l.s.NextIndex = row;
    l.s.StreamOpen = true;
    l.s.PlayingItem = l.mlist.Item(row);
}

// ChooseNextIndex only writes its decision to NextIndex; playing it at once and returning
// CurrentIndex gives one step of the sequence per call.
int next(Lists& l, Host& h)
{
    ChooseNextIndex(l.s, h);
    play(l, l.s.NextIndex);
    return l.s.CurrentIndex;
}

// A row without a fourth sub-item yields an empty string, so the result always has one entry per
// row, e.g. {"2_", "", "1_"}.
QStringList marks(const Lists& l)
{
    QStringList out;
    for (int i = 0; i < l.mlist.Count(); ++i)
        out << l.mlist.Item(i)->SubItems.value(3);
    return out;
}

}  // namespace

TEST(PlayOrder, SequenceWithoutAnOrder)
{
    Lists l;
    Host h;
    l.rows(1);
    // A single row gets no order (OrderPos stays -1), so the plain sequence wraps from row 0 back
    // to row 0.
    ResetPlayOrder(l.s, h);
    EXPECT_EQ(l.s.OrderPos, -1) << "one row never gets an order";
    EXPECT_EQ(l.s.NextIndex, 0);
    play(l, 0);
    EXPECT_EQ(next(l, h), 0);

    Lists five;
    five.rows(5);
    play(five, 4);
    EXPECT_EQ(next(five, h), 0) << "after the last row the sequence starts over";
    play(five, 3);
    // GoingBack makes the choice one row back, 3 to 2, and the flag must be spent by that one
    // choice.
    five.s.GoingBack = true;
    EXPECT_EQ(next(five, h), 2);
    EXPECT_FALSE(five.s.GoingBack) << "one step back, then forwards again";
}

TEST(PlayOrder, RandomRoundsPlayEveryRowOnceAndNeverRepeatAcrossTheSeam)
{
    // Each seed gives another shuffle; every assertion must hold for all four.
    for (quint32 seed : {1u, 7u, 42u, 1234u}) {
        platform::SeedRng(seed);
        Lists l;
        Host h;
        h.random = true;
        l.rows(7);
        // NextIndex stands for the selected row; building the order puts it in slot 0.
        l.s.NextIndex = 3;
        ResetPlayOrder(l.s, h);
        ASSERT_EQ(l.s.PlayOrder[0], 3) << "a first build starts at the selected row";
        play(l, 3);
        int last = -1;
        // A round is the current row plus six next calls; sorted, the seven rows must be 0 to 6.
        // The extra next after the round starts the following one, whose first row is checked
        // against last, the final row of the round before.
        for (int round = 0; round < 4; ++round) {
            std::vector<int> played{l.s.CurrentIndex};
            EXPECT_NE(l.s.CurrentIndex, last) << "seed " << seed << ": a new round repeated the last track";
            for (int i = 1; i < 7; ++i)
                played.push_back(next(l, h));
            std::sort(played.begin(), played.end());
            EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 3, 4, 5, 6})) << "seed " << seed << " round " << round;
            last = l.s.CurrentIndex;
            next(l, h);
        }
    }
}

TEST(PlayOrder, EndOfOrder)
{
    Lists l;
    Host h;
    l.rows(3);
    h.random = true;
    for (quint32 seed = 0; seed < 20; ++seed) {
        platform::SeedRng(seed);
        // OrderPos 2 is the last slot of a three-slot order, so the next call runs past its end.
        // With Random a fresh order starts at slot 0, and its first row, which plays, must not be
        // 2, the row that just played.
        l.s.PlayOrder = {1, 0, 2};
        l.s.OrderPos = 2;
        play(l, 2);
        EXPECT_NE(next(l, h), 2) << "seed " << seed;
        EXPECT_EQ(l.s.OrderPos, 0);
        EXPECT_EQ(l.s.PlayOrder[0], l.s.CurrentIndex);
    }
    // without Random the sequence resumes at the first row
    h.random = false;
    l.s.PlayOrder = {1, 0, 2};
    l.s.OrderPos = 2;
    play(l, 2);
    EXPECT_EQ(next(l, h), 0);
    EXPECT_EQ(l.s.OrderPos, -1);
}

TEST(PlayOrder, QueuedRowsPlayFirstWithMarksRenumbered)
{
    Lists l;
    Host h;
    l.rows(6);
    play(l, 2);
    // Marks number the queued rows in queue order with a "_" suffix: row 5, queued first, gets
    // "1_" and row 0 gets "2_".
    ASSERT_TRUE(ToggleQueue(l.s, h, 5));
    ASSERT_TRUE(ToggleQueue(l.s, h, 0));
    EXPECT_EQ(marks(l), (QStringList{"2_", "", "", "", "", "1_"}));
    EXPECT_FALSE(ToggleQueue(l.s, h, 2)) << "the playing row cannot be queued";

    // When row 5 starts its mark goes and the others move up one: row 0 goes from "2_" to "1_".
    EXPECT_EQ(next(l, h), 5);
    EXPECT_EQ(marks(l), (QStringList{"1_", "", "", "", "", ""}));
    EXPECT_FALSE(l.s.QueueFinished);
    // The last queued row starting sets QueueFinished and brings QueueLength to 0.
    EXPECT_EQ(next(l, h), 0);
    EXPECT_TRUE(l.s.QueueFinished);
    EXPECT_EQ(l.s.QueueLength, 0);
    EXPECT_EQ(marks(l), QStringList(6, QString()));
    // After 2, 5 and 0 the order holds the remaining rows 3, 4, then 1.
    std::vector<int> rest;
    for (int i = 0; i < 3; ++i)
        rest.push_back(next(l, h));
    EXPECT_EQ(rest, (std::vector<int>{3, 4, 1})) << "every row once: 2, 5, 0, then the others";
    EXPECT_EQ(next(l, h), 0) << "after the end of the order the sequence restarts at row 0";
}

TEST(PlayOrder, QueueBeforeAnythingPlayed)
{
    Lists l;
    Host h;
    l.rows(4);
    // Nothing has played, so the selected row 1 queued first becomes slot 0 of the order.
    l.s.NextIndex = 1;  // the selected row
    ASSERT_TRUE(ToggleQueue(l.s, h, 1));
    ASSERT_TRUE(ToggleQueue(l.s, h, 3));
    EXPECT_EQ(l.s.PlayOrder[0], 1) << "the first queued row is the order's start";
    EXPECT_EQ(marks(l), (QStringList{"", "1_", "", "2_"}));
    play(l, 1);
    EXPECT_EQ(next(l, h), 3);
    EXPECT_EQ(marks(l), QStringList(4, QString())) << "both marks gone once both rows have started";
    EXPECT_TRUE(l.s.QueueFinished);
}

TEST(PlayOrder, UnqueueAndLimits)
{
    Lists l;
    Host h;
    l.rows(6);
    play(l, 0);
    // Queueing 3, 5 and 1 gives marks 1_, 2_ and 3_. Toggling 5 again takes it out, and row 1
    // moves from "3_" to "2_".
    for (int r : {3, 5, 1})
        ASSERT_TRUE(ToggleQueue(l.s, h, r));
    ASSERT_TRUE(ToggleQueue(l.s, h, 5));  // take the second one out
    EXPECT_EQ(marks(l), (QStringList{"", "2_", "", "1_", "", ""}));
    EXPECT_EQ(l.s.QueueLength, 2);
    EXPECT_EQ(next(l, h), 3);
    EXPECT_EQ(next(l, h), 1);

    // the queue cannot reach past the end of the order
    Lists four;
    four.rows(4);
    // Row 2 plays from slot 2 and row 3 already holds a queue mark, so only slot 3 is left. A
    // second queued row would need a slot past the end; ToggleQueue refuses it and QueueLength
    // stays 1.
    four.s.PlayOrder = {0, 1, 2, 3};
    four.s.OrderPos = 2;
    play(four, 2);
    four.s.QueueLength = 1;
    four.mlist.Item(3)->SubItems[3] = QStringLiteral("1_");
    EXPECT_FALSE(ToggleQueue(four.s, h, 1));
    EXPECT_EQ(four.s.QueueLength, 1);
    Lists one;
    // ToggleQueue refuses row 0 of a one-row list even with nothing playing.
    one.rows(1);
    EXPECT_FALSE(ToggleQueue(one.s, h, 0));
}

TEST(PlayOrder, FollowTheCursorOnceTheQueueHasPlayed)
{
    Lists l;
    Host h;
    h.random = true;
    h.followCursor = true;
    l.rows(5);
    // With Random and followCursor, the cursor row 4 and the playing row 1 trade slots, giving {0,
    // 4, 2, 3, 1}, and row 4 is chosen.
    l.s.PlayOrder = {0, 1, 2, 3, 4};
    l.s.OrderPos = 1;
    play(l, 1);
    l.s.NextIndex = 4;  // the user moved the cursor
    ChooseNextIndex(l.s, h);
    EXPECT_EQ(l.s.NextIndex, 4);
    EXPECT_EQ(l.s.PlayOrder, (std::vector<int>{0, 4, 2, 3, 1}));

    // a queue the user built plays before the row the cursor is on
    l.s.PlayOrder = {0, 1, 3, 2, 4};
    l.s.OrderPos = 1;
    l.s.QueueLength = 1;
    l.mlist.Item(3)->SubItems[3] = QStringLiteral("1_");
    l.s.NextIndex = 4;
    ChooseNextIndex(l.s, h);
    EXPECT_EQ(l.s.NextIndex, 3);
    EXPECT_EQ(l.s.QueueLength, 0);
    EXPECT_EQ(marks(l), QStringList(5, QString()));

    // a row the user picks (a double click) plays at once: the queue goes
    h.random = false;
    l.s.PlayOrder = {0, 1, 2, 3, 4};
    l.s.OrderPos = 1;
    l.s.QueueLength = 1;
    l.mlist.Item(3)->SubItems[3] = QStringLiteral("1_");
    l.s.NextIndex = 4;
    // UserPicked makes the cursor row win even over a queued row, and clears every mark.
    l.s.UserPicked = true;
    ChooseNextIndex(l.s, h);
    EXPECT_EQ(l.s.NextIndex, 4);
    EXPECT_EQ(l.s.OrderPos, -1) << "without Random the order was the queue's own: the sequence follows the pick";
    EXPECT_EQ(marks(l), QStringList(5, QString()));
}

TEST(PlayOrder, BadOrdersAreDroppedNotRead)
{
    Lists l;
    Host h;
    l.rows(4);
    play(l, 1);
    // Two slots cannot describe four rows: the order is dropped, and the plain sequence goes from
    // row 1 to row 2.
    l.s.PlayOrder = {0, 1};  // stale: the list grew
    l.s.OrderPos = 1;
    EXPECT_EQ(next(l, h), 2);
    EXPECT_EQ(l.s.OrderPos, -1);
    // Orders travel as comma-separated row numbers; one non-number makes ParseOrder return an
    // empty order.
    EXPECT_EQ(ParseOrder(QStringLiteral("3,0,2,1")), (std::vector<int>{3, 0, 2, 1}));
    EXPECT_TRUE(ParseOrder(QStringLiteral("3,x")).empty());
    EXPECT_EQ(FormatOrder({3, 0, 2}), QStringLiteral("3,0,2"));
}

TEST(PlaylistShuffle, RoundsStartWithAnotherList)
{
    Lists l;
    for (int i = 0; i < 4; ++i)
        l.lists.Add()->SubItems = QStringList{QStringLiteral("/p/%1.m3u8").arg(i), QString()};
    l.s.ListIndex = 2;
    for (quint32 seed = 0; seed < 10; ++seed) {
        platform::SeedRng(seed);
        // The first build puts the current list, ListIndex 2, in slot 0 and every one of the four
        // lists once.
        InitPlaylistShuffle(l.s);
        ASSERT_EQ(l.s.ListOrderPos, 0);
        EXPECT_EQ(l.s.ListOrder[0], 2);
        std::set<int> all(l.s.ListOrder.begin(), l.s.ListOrder.end());
        EXPECT_EQ(all.size(), 4u);
        // With no position, a rebuild starts a new round, which must not open with list 2, the
        // list that opened the round before.
        l.s.ListOrderPos = -1;
        BuildPlaylistShuffleOrder(l.s);
        EXPECT_NE(l.s.ListOrder[0], 2) << "seed " << seed;
    }
    Lists three;
    for (const char* f : {"/p/a.m3u8", "/p/b.m3u8", ""})
        three.lists.Add()->SubItems = QStringList{QString::fromUtf8(f), QString()};
    // Three lists, one with an empty file, and a stale position of 5: InitPlaylistShuffle leaves
    // the position at -1.
    three.s.ListOrderPos = 5;
    InitPlaylistShuffle(three.s);
    EXPECT_EQ(three.s.ListOrderPos, -1);
}

TEST(ProgressMarkers, StandWhereTheirPositionIsOnTheStrip)
{
    // The expected values fit left + width × position / length: 10 + 200 × 150 / 600 = 60, and 0 +
    // 3 × 1 / 2 = 1.5, which becomes 2.
    EXPECT_EQ(MarkerLeft(10, 200, 150, 600), 60);
    EXPECT_EQ(MarkerLeft(0, 3, 1, 2), 2) << "halves round to even";
}
