/*
 * Arithmetic for the transport buttons, volume keys, progress strip and lyric display.
 */
#include "engine/transport_math.h"

#include <cmath>

namespace engine {

int ForwardTarget(int position, int stepSeconds, int length, bool abShown, int pointB)
{
    const long long target = (long long)position + (long long)stepSeconds * 10;
    // B is tested before the length clamp: position 100, step 5 s and B 130 give 130; without the
    // marker, length 120 gives 120.
    if (abShown && pointB < target)
        return pointB;
    return int(target > length ? length : target);
}

int RewindTarget(int position, int stepSeconds, bool abShown, int pointA)
{
    const long long target = (long long)position - (long long)stepSeconds * 10;
    if (abShown && target < pointA)
        return pointA;
    return int(target < 0 ? 0 : target);
}

int ProgressClickTarget(int x, int width, int length)
{
    if (width <= 0 || length <= 0)
        return 0;
    // x 50 on a 200-wide strip of a 3000-tenth track gives 750; clicks beyond either end clamp.
    const double t = std::nearbyint(double(x) * length / width);
    return int(t < 0 ? 0 : (t > length ? length : t));
}

bool UsesLocalVolume(bool outputHasLocalVolume, bool localOption, int kind, float localVolume)
{
    if (!outputHasLocalVolume)
        return false;
    return localOption || (kind == vkUp && localVolume < 1.0f);
}

float StepVolume(float volume, int kind, int stepPercent)
{
    float v = volume;
    if (kind == vkDown)
        v -= float(stepPercent) / 100.0f;
    else if (kind == vkUp)
        v += float(stepPercent) / 100.0f;
    // NaN fails this test and becomes 0; the mute kind only clamps.
    if (!(v >= 0.0f))
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    return v;
}

bool ClickWaitOver(int clickTicks, unsigned doubleClickMs)
{
    // A 500 ms double-click time is 5 tenths, so the wait is over at 6 ticks.
    return clickTicks > 0 && unsigned(clickTicks) > doubleClickMs / 100;
}

int CurrentLyricLine(const std::vector<int>& times, int offset, int p)
{
    const int n = int(times.size());
    if (n == 0 || p < 0)
        return -1;
    auto start = [&](int i) { return i < 0 ? 0 : times[size_t(i)] - offset; };
    // start(-1) is 0. With times {100, 200} and offset 0, p 100 gives -1, p 150 or 200 gives 0,
    // and p 300 gives 1.
    for (int a = -1; a < n; ++a)
        if (a == n - 1 || (start(a) <= p && p <= start(a + 1)))
            return a;
    return n - 1;
}

}  // namespace engine
