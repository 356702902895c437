#pragma once
// Process-wide services with a test seam: the random generator and the millisecond clock.
#include <QtGlobal>

#include <functional>
#include <random>

namespace platform {

// One generator for the whole player, seeded at start; tests seed it themselves.
std::mt19937& Rng();
void SeedRng(quint32 seed);
// A uniform integer in [0, n) (0 when n <= 0).
int RandomBelow(int n);

// Steady milliseconds, 64-bit (no wrap). Tests may replace the clock.
qint64 TickCount();
void SetClockForTests(std::function<qint64()> clock);

}  // namespace platform
