#pragma once
// SIGTERM as a request to close: the desktop's power-off ends programs with it, and the player then
// closes as its window's close does, keeping its settings and playlist.
#include <functional>

class QObject;

namespace platform {

// From now on a SIGTERM runs onTerm on the thread of context's event loop (the signal handler itself
// only writes a byte to a pipe). Once per process.
void WatchTermSignal(QObject* context, std::function<void()> onTerm);

}  // namespace platform
