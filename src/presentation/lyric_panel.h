#pragma once
// The lyric panel's line positions and its line-change animation. The animation keeps the visible
// timing of five paints 100, 66, 33, 66 and 100 ms apart, driven by a timer instead of sleeping.
#include <cstdint>
#include <vector>

namespace presentation {

// Top of lyric line k: the current line sits near the middle of the window; pitch is two rows.
double LyricLineY(int k, int lyricLine, int clientHeight, int rowHeight, double baseY, double offset);

// The middle band whose line is drawn bold: y strictly between these bounds.
struct Band {
    double above, below;
};
Band LyricMiddleBand(int clientHeight, int rowHeight, double v);

struct LyricStep {
    int n;          // 4 .. 0
    double offset;  // n x (pitch - 1) / 5: the lines start nearly one pitch low and settle
    int64_t at;     // milliseconds after the change when this step becomes visible
};
// The five steps of one line change for a pitch of 2 x RowHeight.
std::vector<LyricStep> LyricAnimationSchedule(int rowHeight);
// The pause after step n: (|2n - 4| x 67) div 4 + 33 ms.
int LyricStepPause(int n);

// State of one running animation, asked with the current time (a steady millisecond clock).
class LyricAnimation {
public:
    // A change of the current line starts (or restarts) the animation.
    void Start(int64_t now, int rowHeight);
    bool Running(int64_t now) const;
    // The offset to paint with now: the latest step that is due, 0 when none runs.
    double Offset(int64_t now) const;
    int Step(int64_t now) const;  // n of the step due now; -1 when not running
    // Milliseconds until the next step is due (for the timer), -1 when nothing remains.
    int64_t NextDue(int64_t now) const;

private:
    std::vector<LyricStep> steps_;
    int64_t start_ = 0;
};

}  // namespace presentation
