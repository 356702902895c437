#include "platform/runtime.h"

#include <chrono>

namespace platform {

std::mt19937& Rng()
{
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

void SeedRng(quint32 seed) { Rng().seed(seed); }

int RandomBelow(int n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Rng());
}

namespace {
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

}  // namespace platform
