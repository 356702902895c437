/*
 * Places lyric lines and runs the line-change animation as a timetable read against a millisecond
 * clock. LyricAnimationSchedule builds five steps, n from 4 down to 0, each with an offset and a
 * due time. Start stores that table and the start time. Running, Step, Offset and NextDue each
 * compare the elapsed time with the table, so a timer can repaint at each due time without
 * sleeping.
 */
#include "presentation/lyric_panel.h"

#include <cstdlib>

namespace presentation {

// Example: clientHeight 270 and rowHeight 19 give (270 / 19 - 1) × 0.25 ≈ 3.30. The current line k
// = lyricLine then sits at 3.30 × 38 ≈ 125.5 plus baseY and offset, which is near the middle of
// 270.
double LyricLineY(int k, int lyricLine, int clientHeight, int rowHeight, double baseY, double offset)
{
    const double pitch = 2.0 * rowHeight;
    const double centre = lyricLine - (double(clientHeight) / rowHeight - 1.0) * 0.25;
    return (k - centre) * pitch + baseY + offset;
}

Band LyricMiddleBand(int clientHeight, int rowHeight, double v)
{
    return {(clientHeight - rowHeight) / 2.0 - 2 + v, (clientHeight + 2.0 * rowHeight) / 2.0 - 2 + v};
}

// Example: n = 4 gives 4 × 67 = 268, div 4 = 67, + 33 = 100. In the same way n = 3, 2, 1 and 0
// give 66, 33, 66 and 100 ms.
int LyricStepPause(int n) { return (std::abs(2 * n - 4) * 67) / 4 + 33; }

// For rowHeight 19 the pitch is 38. The due times come out as 0, 100, 166 and 199 for n = 4..1,
// and 265 + 100 = 365 for n = 0. Offsets run from 4 × 37 / 5 = 29.6 down to 0.
std::vector<LyricStep> LyricAnimationSchedule(int rowHeight)
{
    const int pitch = 2 * rowHeight;
    std::vector<LyricStep> steps;
    int64_t t = 0;
    for (int n = 4; n >= 0; --n) {
        // Steps 4..1 are shown at once; the last one only after its own pause (the frame's final push).
        const int64_t visible = n == 0 ? t + LyricStepPause(0) : t;
        steps.push_back({n, n * (pitch - 1) / 5.0, visible});
        t += LyricStepPause(n);
    }
    return steps;
}

void LyricAnimation::Start(int64_t now, int rowHeight)
{
    steps_ = LyricAnimationSchedule(rowHeight);
    start_ = now;
}

bool LyricAnimation::Running(int64_t now) const
{
    return !steps_.empty() && now - start_ < steps_.back().at;
}

int LyricAnimation::Step(int64_t now) const
{
    if (steps_.empty())
        return -1;
    int n = -1;
    for (const LyricStep& s : steps_)
        if (now - start_ >= s.at)
            n = s.n;
    // Once the final step (n = 0) is due, the animation reads as finished. Offset then finds no
    // step with n == -1 and returns 0.
    return n == 0 ? -1 : n;
}

double LyricAnimation::Offset(int64_t now) const
{
    const int n = Step(now);
    for (const LyricStep& s : steps_)
        if (s.n == n)
            return s.offset;
    return 0.0;
}

int64_t LyricAnimation::NextDue(int64_t now) const
{
    for (const LyricStep& s : steps_)
        if (now - start_ < s.at)
            return s.at - (now - start_);
    return -1;
}

}  // namespace presentation
