// The lyric panel: line positions around the middle and the stepped line-change animation.
#include "presentation/lyric_panel.h"

#include <gtest/gtest.h>

using namespace presentation;

TEST(LyricPanel, CurrentLineSitsNearTheMiddle)
{
    // 270 high, rows of 19: C = line - (270/19 - 1) / 4; pitch 38
    const double c = 3 - (270.0 / 19 - 1) * 0.25;
    for (int k : {0, 3, 6})
        EXPECT_DOUBLE_EQ(LyricLineY(k, 3, 270, 19, 3, 0), (k - c) * 38 + 3);
    EXPECT_NEAR(LyricLineY(3, 3, 270, 19, 3, 0), 128.0, 0.5) << "the current line lies in the middle band";
    const Band band = LyricMiddleBand(270, 19, 0);
    const double y = LyricLineY(3, 3, 270, 19, 3, 0);
    EXPECT_TRUE(y > band.above && y < band.below);
    const double next = LyricLineY(4, 3, 270, 19, 3, 0);
    EXPECT_FALSE(next > band.above && next < band.below) << "only one line is bold";
    EXPECT_DOUBLE_EQ(LyricLineY(2, 3, 270, 19, 3, 30) - LyricLineY(2, 3, 270, 19, 3, 0), 30);
}

TEST(LyricPanel, AnimationScheduleKeepsTheDesignTiming)
{
    // Steps 4 down to 0 pause 100, 66, 33, 66 and 100. The schedule places them at 0, 100, 166 =
    // 100 + 66, 199 = 166 + 33 and 365 = 199 + 66 + 100. The offset shrinks by 37/5 per step,
    // reaching 0 at step 0.
    EXPECT_EQ(LyricStepPause(4), 100);
    EXPECT_EQ(LyricStepPause(3), 66);
    EXPECT_EQ(LyricStepPause(2), 33);
    EXPECT_EQ(LyricStepPause(1), 66);
    EXPECT_EQ(LyricStepPause(0), 100);
    const std::vector<LyricStep> steps = LyricAnimationSchedule(19);
    ASSERT_EQ(steps.size(), 5u);
    const int64_t at[] = {0, 100, 166, 199, 365};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(steps[size_t(i)].n, 4 - i);
        EXPECT_EQ(steps[size_t(i)].at, at[i]) << "step " << 4 - i;
        EXPECT_DOUBLE_EQ(steps[size_t(i)].offset, (4 - i) * 37 / 5.0);
    }
}

// Started at 1000, Step reports the step in force and NextDue the wait until the next one, e.g. 29
// = 1199 - 1170. From 1365 on, Step and NextDue give -1 and Running is false, so step 0 itself is
// never reported.
TEST(LyricPanel, AnimationDrivenByAFakeClock)
{
    LyricAnimation a;
    EXPECT_FALSE(a.Running(0));
    EXPECT_EQ(a.Offset(0), 0);
    a.Start(1000, 19);
    struct Probe {
        int64_t now;
        int step;
        int64_t nextDue;
    } probes[] = {{1000, 4, 100}, {1099, 4, 1}, {1100, 3, 66}, {1170, 2, 29}, {1199, 1, 166}, {1364, 1, 1},
                  {1365, -1, -1}, {5000, -1, -1}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.now);
        EXPECT_EQ(a.Step(p.now), p.step);
        EXPECT_EQ(a.NextDue(p.now), p.nextDue);
        EXPECT_EQ(a.Running(p.now), p.step != -1);
    }
    EXPECT_DOUBLE_EQ(a.Offset(1000), 4 * 37 / 5.0) << "the lines start nearly one pitch low";
    EXPECT_DOUBLE_EQ(a.Offset(1400), 0) << "and settle";
    a.Start(1200, 19);
    EXPECT_EQ(a.Step(1200), 4) << "a new change restarts the animation";
}
