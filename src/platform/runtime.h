#pragma once
// Process-wide services with a test seam: the random generator and the clocks.
#include <QDateTime>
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

// The countdown clock of timed actions: milliseconds since boot, counting the time the computer
// slept (CLOCK_BOOTTIME), so a countdown armed before a suspend is due at the same wall time.
qint64 CountdownMs();
void SetCountdownClockForTests(std::function<qint64()> clock);

// The local wall clock. TAVIX_TEST_WALLCLOCK=HH:MM:SS, read by ReadTestWallClock at start, starts it
// at that time of today and lets it run at real speed (for whole-program tests).
QDateTime LocalNow();
void SetWallClockForTests(std::function<QDateTime()> clock);
void ReadTestWallClock();

}  // namespace platform
