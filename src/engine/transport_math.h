#pragma once
// The arithmetic of the transport commands and the position ticker: seek targets, volume steps,
// the double-click wait and the current lyric line. Positions are tenths of a second.
#include <vector>

namespace engine {

// Forward: position + step seconds, stopped at B when the A-B marker is shown and B is before the
// target, else at the track's length.
int ForwardTarget(int position, int stepSeconds, int length, bool abShown, int pointB);
// Rewind: position - step seconds, stopped at A when the marker is shown and the target is before A,
// else at 0.
int RewindTarget(int position, int stepSeconds, bool abShown, int pointA);
// The point of the track under x on a strip of the given width (0 when the strip has no width).
int ProgressClickTarget(int x, int width, int length);

// Volume commands: Kind 0 mute toggle, 1 one step down, 2 one step up.
enum VolumeKind { vkMute = 0, vkDown = 1, vkUp = 2 };
// Whether the channel's own volume is stepped rather than the system's: never on a JACK output;
// with the local-volume option, or for a step up while the channel volume is below full.
bool UsesLocalVolume(bool outputHasLocalVolume, bool localOption, int kind, float localVolume);
// A volume 0..1 moved by step percent and limited to 0..1 (anything not >= 0 becomes 0).
float StepVolume(float volume, int kind, int stepPercent);

// The command timer's click wait is over once the tick count passes the double-click time in tenths.
bool ClickWaitOver(int clickTicks, unsigned doubleClickMs);

// The lyric line at position p (tenths): -1 until the first line started, a line stays current up to
// and including the moment the next one starts. A negative position is before every line.
int CurrentLyricLine(const std::vector<int>& times, int offset, int p);

}  // namespace engine
