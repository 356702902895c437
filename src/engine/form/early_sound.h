#pragma once
// The first sound off the window's start-up: when the command line holds one local audio file and
// the stored settings say the window would play it straight to the default PulseAudio sink, the
// engine is started and the file opened and played on a worker before Qt's GUI starts. A list on the
// command line, or the stored list of a start without one, starts the engine as early, and the entry
// the window would play first, from where the window would start it, once the list is read. The window takes over that engine when it chooses the same output, and adopts the channel
// when its first open is that file with the same call; anything else frees the channel before it is
// adopted.
#include "engine/stream_open.h"
#include "library/playlist_file.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace settings {
class TIniFile;
}

namespace engine_form {

// What the early start would do; nullopt when the window might do anything else with the file.
struct EarlyPlan {
    QString path;      // absolute, as the window's list entry holds it
    int device = 1;    // the engine's device number (1: the default sink)
    int buffer = 600;  // the output buffer, milliseconds
    std::optional<float> volume;  // the channel's own volume, when the window sets one
    // A list: path is its entry, chosen once the list is read (EarlyListEntry).
    bool list = false;
    int storedEntry = -1;  // the stored current entry, which the window starts any list from
    int startTenths = 0;   // the stored position the window starts a list's entry at
    QString storedList;    // a start without a file: the stored list's name in the playlists folder
};
// args: the program's arguments after its name (none: the stored list plays); ini: the stored settings (null when there are none);
// playlistsDir: the player's folder of lists, where the stored current list is.
std::optional<EarlyPlan> PlanEarlySound(const QStringList& args, const settings::TIniFile* ini,
                                        const QString& playlistsDir = {});
// The entry of a list plan that the window would play first, from the list's read (listFile: the file
// the window loads); nullopt when it might play anything else, or nothing at once.
std::optional<QString> EarlyListEntry(const EarlyPlan& plan, const QString& listFile,
                                      const library::PlaylistEntries& entries);

// Starts the plan's worker in main(), before the application object, in the process that holds the
// single-instance lock. The destructor frees a channel nobody adopted.
class EarlySound {
public:
    EarlySound(int argc, char** argv);
    ~EarlySound();
    EarlySound(const EarlySound&) = delete;
    EarlySound& operator=(const EarlySound&) = delete;
};

// The stored list a start without a file reads early for the early start's entry; empty when none.
QString EarlyStoredList();

// The start list's worker tells the list's read (nullopt: none) to the early start, which opens the
// entry the window would play first.
void EarlyListRead(const QString& listFile, const std::optional<library::PlaylistText>& text);

// The window's hooks. Each waits for the worker's engine start, never for the file's open: a file
// that probes for long must not hold the window.
// The engine was initialised early (the window skips its own first initialisation).
bool EarlyEngineUp();
// The window chooses device with buffer: true when the early engine is that output and the window
// keeps it; otherwise the early channel is freed and the window initialises as always.
bool KeepEarlyEngine(int device, int buffer);
// Whether the window's open is the same file by the same call and flags, started at the same second
// of the file, as the early one, after it kept the engine, with its channel there or still opening;
// otherwise the early channel is freed (or dropped by the worker when its open ends).
bool EarlyChannelComing(const QString& path, engine::CreateCall call, std::uint32_t plainFlags, double startSeconds);
// The early channel once its open has ended (0 when it failed); waits for it, so call it off the
// window's thread.
std::uint32_t TakeEarlyChannel();
// Frees an early channel the window did not adopt.
void DropEarlySound();

}  // namespace engine_form
