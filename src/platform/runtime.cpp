/*
 * Provides the process-wide random generator and three clocks: a steady tick, a countdown that
 * includes suspend time, and local wall time. Each clock reads a function-local override first and
 * uses the system clock only when that override is empty. The Set...ForTests functions fill or
 * clear the overrides. ReadTestWallClock, called at start, may install a wall override from an
 * environment variable. Everything here is global state shared across the process.
 */
#include "platform/runtime.h"

#include <QFile>
#include <QTime>

#include <algorithm>

#include <chrono>
#include <ctime>
#include <unistd.h>

namespace platform {

std::mt19937& Rng()
{
    // Created once, on the first call. SeedRng reseeds this same instance, so a test that seeds it
    // gets the same sequence on every run.
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

void SeedRng(quint32 seed) { Rng().seed(seed); }

int RandomBelow(int n)
{
    // For n <= 0 the generator is not touched, so the sequence of later draws stays the same.
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Rng());
}

namespace {
// A function-local static is built on first use, so the override can be set or read from any other
// static initialiser.
std::function<qint64()>& clockOverride()
{
    static std::function<qint64()> f;
    return f;
}
}  // namespace

qint64 TickCount()
{
    if (clockOverride())
        return clockOverride()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetClockForTests(std::function<qint64()> clock) { clockOverride() = std::move(clock); }

namespace {
std::function<qint64()>& countdownOverride()
{
    static std::function<qint64()> f;
    return f;
}
std::function<QDateTime()>& wallOverride()
{
    static std::function<QDateTime()> f;
    return f;
}
}  // namespace

qint64 CountdownMs()
{
    if (countdownOverride())
        return countdownOverride()();
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // For example, 12 s and 345,678,901 ns give 12,345 ms; the remaining nanoseconds are dropped.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SetCountdownClockForTests(std::function<qint64()> clock) { countdownOverride() = std::move(clock); }

QDateTime LocalNow()
{
    if (wallOverride())
        return wallOverride()();
    return QDateTime::currentDateTime();
}

void SetWallClockForTests(std::function<QDateTime()> clock) { wallOverride() = std::move(clock); }

namespace {

// Milliseconds since this process was started (its start time in /proc/self/stat is in clock ticks
// since boot), so a test clock counts from the start and not from when the libraries were loaded.
qint64 msSinceProcessStart()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // the fields after the command name, which is in parentheses: the start time is the 20th of them
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    constexpr int kStartTimeField = 19;
    const long ticks = sysconf(_SC_CLK_TCK);
    if (fields.size() <= kStartTimeField || ticks <= 0)
        return 0;
    // With 100 ticks per second, a start at 250 ticks is 2,500 ms after boot. At 10,000 ms since
    // boot, the process has then run 7,500 ms.
    const qint64 startMs = fields[kStartTimeField].toLongLong() * 1000 / ticks;
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const qint64 nowMs = qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    // Returns 0 if the start time seems to lie in the future.
    return std::max<qint64>(nowMs - startMs, 0);
}

}  // namespace

void ReadTestWallClock()
{
    const QTime start = QTime::fromString(qEnvironmentVariable("TAVIX_TEST_WALLCLOCK"), QStringLiteral("HH:mm:ss"));
    // A missing or malformed variable installs nothing, and the real wall clock stays in use.
    if (!start.isValid())
        return;
    // The clock is set as if it had read the given time when the process started. With 23:59:50
    // and 2,000 ms already run, the origin is 23:59:52. Because addMSecs is used, it later passes
    // midnight into the next day.
    const QDateTime origin = QDateTime(QDate::currentDate(), start).addMSecs(msSinceProcessStart());
    const auto began = std::chrono::steady_clock::now();
    SetWallClockForTests([origin, began] {
        const auto ran = std::chrono::steady_clock::now() - began;
        return origin.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(ran).count());
    });
}

}  // namespace platform
