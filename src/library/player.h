#pragma once
// What plays: the current and the next entry of the shown list, the play order with the user's
// queue at its front, and what follows a track, Next and Previous under the user's play modes.
// The window holds one (through ListState) and only shows it; tests drive it without a window.
#include "controls/list_view.h"
#include "platform/address.h"

#include <QString>

#include <functional>
#include <vector>

namespace library {

class ListHost;

// The user's modes that decide what follows a track.
struct PlayModes {
    bool repeat = false;         // the list starts over at its end; with trackPlay, the track repeats
    bool trackPlay = false;      // the track alone: the list stops after it
    bool autoStop = false;       // the list's end (or the queue's, or the track's) stops and shuts down
    bool switchLists = false;    // the list's end goes on to the next playlist
    bool temporaryList = false;  // a list made for a file opened from outside: its end closes the player
};

// What the window does after the player decided.
enum class AfterTrack {
    Play,      // open NextIndex
    Restart,   // the playing row left the shown list: open NextIndex of the list shown now
    Stop,      // show the stopped state
    AutoStop,  // the automatic shut-down's stop
    Close,     // close the player
    NextList,  // go on to the next playlist
};

enum class PlayChange {
    Started,   // a new current entry
    Selected,  // the list stopped: NextIndex is the row shown selected
};

struct Player {
    controls::ListView* MList = nullptr;  // track rows of the shown list

    // play order
    std::vector<int> PlayOrder;
    int OrderPos = -1;
    int QueueLength = 0;
    bool QueueFinished = false;

    // the playing entry
    int NextIndex = -1;
    int CurrentIndex = -1;
    bool StreamOpen = false;
    controls::ListItem* PlayingItem = nullptr;  // a row of the shown list has played
    int PlayingRow = -1;
    bool UserPicked = false;
    QString CurrentPath;
    platform::TFileKind CurrentKind = platform::fkUnknown;
    bool GoingBack = false;     // the order steps backwards (cleared once it has)
    bool SteppingBack = false;  // the previous-track command runs: an entry that fails goes on backwards

    // A row becomes the current entry.
    void Start(int row, const QString& path, platform::TFileKind kind);

    // What follows the current track under the user's modes; sets NextIndex for Play and Restart.
    AfterTrack Advance(const PlayModes& modes, ListHost& h);
    // The Next command: the list goes on at its end and past a single track.
    AfterTrack Next(PlayModes modes, ListHost& h);
    // The Previous command; call only when CanStepBack.
    AfterTrack Previous(PlayModes modes, ListHost& h);
    bool CanStepBack() const;
    // After an entry failed to open: on from it as if it had played, in the direction it was reached.
    AfterTrack PastFailed(PlayModes modes, bool back, ListHost& h);

    // Every change, once, after it is made; returns an id for RemoveListener.
    using Listener = std::function<void(PlayChange what)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    void Notify(PlayChange what);
    bool AtListEnd() const;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace library
