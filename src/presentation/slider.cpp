/*
 * Works out the bitmap slider's numbers. SliderModel holds the range, step and lengths and maps
 * values to thumb offsets and back, snapping to the Increment grid unless smooth. It also picks
 * tick spacing and jump targets, and refuses property writes that would break its range. Free
 * functions map points and keys to jump codes and tile the ruler image to a length.
 */
#include "presentation/slider.h"

#include <Qt>

#include <algorithm>
#include <cmath>

namespace presentation {

namespace {
// Tick points lie at least this many pixels apart.
constexpr int kMinTickSpacing = 3;
}

int SliderModel::ValueAtOffset(int p) const
{
    if (ThumbRange() <= 0)
        return MinValue;
    // A vertical slider's values grow upward, so the offset is measured from the bottom. With
    // length 100, thumb 10 and range 0..100, a thumb at the top reads 100.
    if (vertical)
        p = clientLength - p - thumbLength;
    const double x = double(p) * (MaxValue - MinValue) / ThumbRange();
    const int r = int(std::nearbyint(x));
    // Off the grid, the value is truncated toward zero to a multiple of Increment counted from
    // MinValue: with Increment 10, a value of 47 gives 40.
    return (smooth ? r : Increment * (r / Increment)) + MinValue;
}

int SliderModel::OffsetOfValue(int v) const
{
    const int span = MaxValue - MinValue;
    const int x = span == 0 ? 0 : int(std::nearbyint(double(ThumbRange()) * (v - MinValue) / span));
    return vertical ? clientLength - x - thumbLength : x;
}

int SliderModel::SnapOffset(int p) const
{
    p = std::clamp(p, 0, std::max(ThumbRange(), 0));
    // The offset goes to a value and back, so the thumb lands on a grid point.
    return smooth ? p : OffsetOfValue(ValueAtOffset(p));
}

int SliderModel::Clamp(int v) const { return std::clamp(v, MinValue, std::max(MaxValue, MinValue)); }

int SliderModel::JumpTarget(int code) const
{
    switch (code) {
    case scMin:
        return MinValue;
    case scMax:
        return MaxValue;
    case scStepUp:
        // Steps go to absolute multiples of Increment: a Value of 47 steps up to 50. The caller
        // clamps the result.
        return Increment * (Value / Increment + 1);
    case scStepDown:
        return Increment * (Value / Increment - 1);
    default:
        return Value;
    }
}

bool SliderModel::SetMinValue(int v)
{
    // The range must stay at least one Increment wide.
    if (v > MaxValue - Increment)
        return false;
    MinValue = v;
    return true;
}

bool SliderModel::SetMaxValue(int v)
{
    if (v < MinValue + Increment)
        return false;
    MaxValue = v;
    return true;
}

bool SliderModel::SetIncrement(int v)
{
    // A positive Increment keeps the divisions by it defined.
    if (v <= 0)
        return false;
    Increment = v;
    return true;
}

int SliderModel::TickStep(int step) const
{
    if (step <= 0)
        return 1;
    // The step grows by multiples until the ticks are 3 pixels apart, or until one step covers the
    // range. With range 0..100, ThumbRange 150 and step 1, steps 1 and 2 are too dense and 3 gives
    // (150 - 34) / 33 = 3.
    for (int s = step;; s += step) {
        const int m = (MaxValue - MinValue) / s;
        if (m == 0 || (ThumbRange() - m - 1) / m >= kMinTickSpacing)
            return s;
    }
}

std::vector<int> SliderModel::TickValues(int step) const
{
    std::vector<int> out;
    const int s = TickStep(step);
    // MaxValue gets a tick only when it lies on the step.
    for (int g = MinValue; g <= MaxValue; g += s)
        out.push_back(g);
    return out;
}

int HitTest(bool vertical, const QRect& thumb, const QPoint& p)
{
    if (thumb.contains(p))
        return scOnThumb;
    // Vertically, higher values lie above the thumb, so a point above it steps up. Horizontally, a
    // point left of it steps down.
    if (vertical)
        return p.y() < thumb.top() ? scStepUp : scStepDown;
    return p.x() < thumb.left() ? scStepDown : scStepUp;
}

int KeyJumpCode(int qtKey, bool vertical, bool modifiers)
{
    if (modifiers)
        return 0;
    switch (qtKey) {
    case Qt::Key_Home:
        return scMin;
    case Qt::Key_End:
        return scMax;
    case Qt::Key_Left:
        return vertical ? 0 : scStepDown;
    case Qt::Key_Right:
        return vertical ? 0 : scStepUp;
    case Qt::Key_Up:
        return vertical ? scStepUp : 0;
    case Qt::Key_Down:
        return vertical ? scStepDown : 0;
    default:
        return 0;
    }
}

std::vector<RulerPiece> BuildRuler(int imageLength, int edgeSize, int targetLength)
{
    const int I = imageLength, E = edgeSize, L = std::max(targetLength, 0);
    const int T = I - 2 * E;
    std::vector<RulerPiece> pieces;
    // piece 0: the image up to its far edge, clipped to the target
    const int head = std::min(I - E, L);
    if (head > 0)
        pieces.push_back({0, head, 0, head});
    if (T <= 0)
        return pieces;
    const int B = L - 2 * E;
    // The middle section is repeated n whole times in the space between the edges, and r pixels
    // are left over.
    const int n = B > 0 ? B / T : 0, r = B > 0 ? B % T : 0;
    if (n == 0)
        return pieces;
    for (int i = 1; i < n; ++i)
        pieces.push_back({E, E + T, E + i * T, E + (i + 1) * T});
    // The last piece copies the middle's final r pixels and the far edge. With an image of 30,
    // edges of 5 and a target of 75, the pieces are 0-25, two copies of 5-25, then 20-30 at 65-75.
    pieces.push_back({E + T - r, I, E + n * T, L});
    return pieces;
}

}  // namespace presentation
