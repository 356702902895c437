// Seek targets, volume steps, the double-click wait and the lyric line at a position.
#include "engine/transport_math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

TEST(TransportMath, ForwardAndRewindBounds)
{
    EXPECT_EQ(ForwardTarget(100, 5, 1800, false, 0), 150);
    EXPECT_EQ(ForwardTarget(1780, 5, 1800, false, 0), 1800) << "forward near the end stops at the length";
    EXPECT_EQ(ForwardTarget(300, 5, 1800, true, 320), 320) << "with A-B shown forward stops at B";
    EXPECT_EQ(ForwardTarget(300, 5, 1800, true, 400), 350);
    EXPECT_EQ(RewindTarget(30, 5, false, 0), 0);
    EXPECT_EQ(RewindTarget(330, 5, true, 300), 300) << "with A-B shown rewind stops at A";
    EXPECT_EQ(RewindTarget(400, 5, true, 300), 350);
}

TEST(TransportMath, ProgressClickGuardsAZeroWidth)
{
    EXPECT_EQ(ProgressClickTarget(50, 200, 1800), 450);
    EXPECT_EQ(ProgressClickTarget(50, 0, 1800), 0);
    EXPECT_EQ(ProgressClickTarget(-5, 200, 1800), 0);
    EXPECT_EQ(ProgressClickTarget(500, 200, 1800), 1800);
}

TEST(TransportMath, VolumePathAndSteps)
{
    EXPECT_FALSE(UsesLocalVolume(true, false, vkUp, 1.0f)) << "system volume at full channel volume";
    EXPECT_TRUE(UsesLocalVolume(true, false, vkUp, 0.9f)) << "a step up first raises a lowered channel";
    EXPECT_FALSE(UsesLocalVolume(true, false, vkDown, 0.9f));
    EXPECT_TRUE(UsesLocalVolume(true, true, vkMute, 1.0f));
    EXPECT_FALSE(UsesLocalVolume(false, true, vkDown, 0.5f)) << "an output whose server owns the volume";
    EXPECT_FLOAT_EQ(StepVolume(1.0f, vkDown, 10), 0.9f);
    EXPECT_FLOAT_EQ(StepVolume(0.95f, vkUp, 10), 1.0f);
    EXPECT_FLOAT_EQ(StepVolume(0.05f, vkDown, 10), 0.0f);
    EXPECT_FLOAT_EQ(StepVolume(std::nanf(""), vkUp, 10), 0.0f) << "not >= 0 becomes 0";
}

TEST(TransportMath, ClickWaitCountsTenthsOfTheDoubleClickTime)
{
    // 500 ms: the wait is over on the tick after the sixth
    EXPECT_FALSE(ClickWaitOver(5, 500));
    EXPECT_TRUE(ClickWaitOver(6, 500));
    EXPECT_TRUE(ClickWaitOver(1, 50));
}

TEST(TransportMath, LyricLineAtPosition)
{
    const std::vector<int> times{120, 200, 300};
    struct Case {
        int offset, p, want;
    } cases[] = {
        {0, 0, -1}, {0, 119, -1}, {0, 120, -1},  // at exactly 12.0 s the line has not started yet
        {0, 121, 0}, {0, 200, 0}, {0, 201, 1}, {0, 301, 2}, {0, 99999, 2},
        {20, 101, 0},                              // a positive offset shows lines earlier
        {0, -5, -1},                               // a negative position never picks the last line
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrentLyricLine(times, c.offset, c.p), c.want) << c.p << " offset " << c.offset;
    EXPECT_EQ(CurrentLyricLine({}, 0, 50), -1);
}
