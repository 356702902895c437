#pragma once
// The hourly time signal of radio mode: the schedule of pause, tone and move-on around the full
// hour, and the tone's samples. Each step is taken in a window of seconds, at most once per hour, so
// a tick that falls a second late still takes it.
#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <vector>

namespace engine {

constexpr int kSecondsPerHour = 3600;
// The pause starts in the hour's last four seconds; the tone sounds in the first five; the player
// moves on from the fifth second until the next pause window.
constexpr int kSignalPauseFrom = 3596;
constexpr int kSignalToneUntil = 5;

// Minute x 60 + second of the local time, 0..3599.
int SecondOfHour(QTime t);
// A number for the hour that ends at the next full hour (date and hour of t).
qint64 HourKey(const QDateTime& t);
// Milliseconds from t to the next full hour (1..3,600,000).
qint64 MsToFullHour(QTime t);

enum class RadioStep { None, Pause, Tone, MoveOn };
struct RadioTick {
    int secondOfHour = 0;
    bool playing = false;  // a stream open and not paused
    bool signalPause = false;  // the pause was made by the time signal
    bool pausedThisHour = false;  // the pause step was taken before the coming full hour
    bool toneDone = false;  // the tone of this signal pause has sounded
};
RadioStep NextRadioStep(const RadioTick& t);
// The tick in the hour's last second, in the signal pause, arms a timer for the full hour itself.
bool ArmsFullHourTimer(const RadioTick& t);

// The tone's 16-bit mono samples at 44.1 kHz: Milliseconds x 44100 div 1000 of them, each
// round(sin(2 pi f i / 44100) x 32767 x amplitude).
constexpr int kToneRate = 44100;
std::vector<std::int16_t> ToneSamples(int frequency, int milliseconds, double amplitude);

}  // namespace engine
