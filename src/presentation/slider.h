#pragma once
// The bitmap slider's arithmetic: values and thumb offsets, the stretched ruler, tick points, paging
// and keyboard steps, and the property writes it refuses. The widget (presentation/form/t_slider.h)
// draws and handles input from these.
#include <QPoint>
#include <QRect>

#include <vector>

namespace presentation {

// Side codes of HitTest and the steps of JumpTo.
enum SliderCode : int { scOnThumb = 0, scMin = 1, scMax = 2, scStepUp = 3, scStepDown = 4 };

// The transparent colour of the slider's images (olive).
constexpr unsigned kSliderTransparent = 0x808000u;
// Paging repeats this often while the button is held beside the thumb.
constexpr int kSliderPageRepeatMs = 400;

struct SliderModel {
    bool vertical = false;
    bool smooth = true;  // soSmooth: any integer, else multiples of Increment
    int MinValue = 0, MaxValue = 100, Increment = 10, Value = 0;
    int rulerLength = 0;   // the ruler built for the control's length
    int thumbLength = 0;   // the thumb's height (vertical) or width
    int clientLength = 0;  // the control's height (vertical) or width

    int ThumbRange() const { return rulerLength - thumbLength; }
    // The value at a thumb offset (vertical offsets are the thumb's Top, counted from the bottom here).
    int ValueAtOffset(int p) const;
    // The thumb's Top (vertical) or Left for a value.
    int OffsetOfValue(int v) const;
    // Where the thumb goes when moved to p: within the travel, and on the grid without soSmooth.
    int SnapOffset(int p) const;
    int Clamp(int v) const;
    // The value a jump code leads to (before clamping).
    int JumpTarget(int code) const;
    // The property writes: false when refused (the value stays).
    bool SetMinValue(int v);
    bool SetMaxValue(int v);
    bool SetIncrement(int v);
    // The step of the tick points: the smallest multiple of step whose ticks lie 3 pixels apart.
    int TickStep(int step) const;
    // The values that get a tick, from MinValue by the tick step.
    std::vector<int> TickValues(int step) const;
};

// The side of the thumb a point lies on (scStepUp / scStepDown), or scOnThumb.
int HitTest(bool vertical, const QRect& thumb, const QPoint& p);
// The jump code of a key (Qt key code) on a slider, 0 when the slider does not take it: Home, End and
// the arrows of its orientation, only without Shift, Ctrl or Alt.
int KeyJumpCode(int qtKey, bool vertical, bool modifiers);

// One copy of the ruler image: the source span along its length and where it goes.
struct RulerPiece {
    int srcFrom, srcTo, dstFrom, dstTo;
};
// The ruler stretched to a length: both edges kept, the middle repeated.
std::vector<RulerPiece> BuildRuler(int imageLength, int edgeSize, int targetLength);

}  // namespace presentation
