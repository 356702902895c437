// The hourly time signal's schedule and its tone.
#include "engine/time_signal.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Each tick holds the second of the hour and four state flags. The rows pin down the windows. The
// pause comes from 59:56 on, but only while playing and not after a manual resume. The tone sounds
// from the full hour until the tone flag is set, so :04 still sounds it. From :05 on the list
// moves on, but only out of a signal pause that has sounded its tone.
TEST(TimeSignal, ScheduleWindows)
{
    struct Case {
        const char* what;
        RadioTick tick;
        RadioStep want;
    };
    const Case cases[] = {
        {"59:56 while playing pauses", {3596, true, false, false, false}, RadioStep::Pause},
        {"a skipped 59:56 pauses at 59:57", {3597, true, false, false, false}, RadioStep::Pause},
        {"59:55 does nothing yet", {3595, true, false, false, false}, RadioStep::None},
        {"already paused by the user: no signal pause", {3596, false, false, false, false}, RadioStep::None},
        {"a manual resume in the window does not pause again", {3598, true, false, true, false}, RadioStep::None},
        {"the full hour in the signal pause sounds the tone", {0, false, true, true, false}, RadioStep::Tone},
        {"one tone per hour", {1, false, true, true, true}, RadioStep::None},
        {"a late first tick still sounds it", {4, false, true, true, false}, RadioStep::Tone},
        {"the pause waits through the hour's last seconds", {3599, false, true, true, false}, RadioStep::None},
        {":05 moves on", {5, false, true, true, true}, RadioStep::MoveOn},
        {"a skipped :05 moves on at :06", {6, false, true, true, true}, RadioStep::MoveOn},
        {"no signal pause, nothing to move", {5, false, false, true, true}, RadioStep::None},
    };
    // NextRadioStep is a pure function of the tick, so each row stands alone without any state
    // carried over.
    for (const Case& c : cases)
        EXPECT_EQ(NextRadioStep(c.tick), c.want) << c.what;
    // Only second 3599 inside a signal pause arms the timer. 3598, or 3599 without a signal pause,
    // does not.
    EXPECT_TRUE(ArmsFullHourTimer({3599, false, true, true, false})) << "the hour's last second arms the tone's timer";
    EXPECT_FALSE(ArmsFullHourTimer({3598, false, true, true, false}));
    EXPECT_FALSE(ArmsFullHourTimer({3599, true, false, false, false}));
}

TEST(TimeSignal, ClockArithmetic)
{
    // The second of the hour is minutes × 60 + seconds: 59 × 60 + 56 = 3596.
    EXPECT_EQ(SecondOfHour(QTime(11, 59, 56)), 3596);
    EXPECT_EQ(SecondOfHour(QTime(12, 0, 0)), 0);
    EXPECT_EQ(MsToFullHour(QTime(11, 59, 59, 250)), 750);
    // Exactly on the hour, the next full hour is a whole hour away (3600000 ms), not 0 ms.
    EXPECT_EQ(MsToFullHour(QTime(12, 0, 0)), 3600000);
    // The hour key keeps counting across a change of day: 23:59:58 and 00:00:01 the next day lie
    // in consecutive hours.
    const QDate d(2026, 12, 15);
    EXPECT_EQ(HourKey(QDateTime(d, QTime(23, 59, 58))) + 1, HourKey(QDateTime(d.addDays(1), QTime(0, 0, 1))))
        << "hours count on across midnight";
}

TEST(TimeSignal, ToneSamples)
{
    // 500 ms at 44100 Hz gives 500 × 44100 / 1000 = 22050 samples. The peaks reach ±32765, and the
    // first sample is 0.
    const std::vector<std::int16_t> s = ToneSamples(600, 500, 1.0);
    ASSERT_EQ(s.size(), 22050u);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 32765);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), -32765);
    int changes = 0, last = 0;
    for (std::int16_t v : s) {
        // Samples that are exactly 0 are skipped, so a sine passing through 0 counts as one change
        // of sign, not two.
        if (v == 0)
            continue;
        if (last != 0 && (v < 0) != (last < 0))
            ++changes;
        last = v;
    }
    // 600 Hz over 0.5 s is 300 cycles, which is 600 half-waves and so 599 changes of sign between
    // them.
    EXPECT_EQ(changes, 599);
    // The count uses integer division, so 1 ms gives 44 samples (44.1 rounded down), and 0 ms
    // gives none.
    EXPECT_EQ(ToneSamples(600, 1, 1.0).size(), 44u) << "n = ms x 44100 div 1000";
    EXPECT_TRUE(ToneSamples(600, 0, 1.0).empty());
}

}  // namespace
