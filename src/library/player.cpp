/*
 * Decides what follows a track. Advance checks the play modes in a fixed order: auto-stop,
 * stopping at the list's end or after a single track, repeating the track, and switching lists.
 * Only then does it step the order through ChooseNextIndex. Next and Previous reuse Advance with
 * repeat forced on and trackPlay off. Previous and PastFailed set GoingBack only for that one
 * call. Start and a stopped list's selection reach the listeners through Notify.
 */
#include "library/player.h"

#include "library/list_state.h"
#include "library/play_order.h"

namespace library {

void Player::Start(int row, const QString& path, platform::TFileKind kind)
{
    CurrentIndex = row;
    // Without a list, PlayingItem stays null, which Advance reads as a row that left the shown
    // list.
    PlayingItem = MList ? MList->Item(row) : nullptr;
    PlayingRow = row;
    CurrentPath = path;
    CurrentKind = kind;
    Notify(PlayChange::Started);
}

bool Player::AtListEnd() const
{
    const int count = MList ? MList->Count() : 0;
    // The end is reached when no other row was picked and the order's last position, or in
    // sequence mode the last row, has played.
    return NextIndex == CurrentIndex && !GoingBack
        && (OrderPos >= count - 1 || (OrderPos == -1 && CurrentIndex == count - 1));
}

AfterTrack Player::Advance(const PlayModes& modes, ListHost& h)
{
    // No played row in the shown list: an empty list stops, and otherwise the shown list starts
    // over, a random one with a fresh order.
    if (!PlayingItem) {
        if (!MList || MList->Count() == 0)
            return AfterTrack::Stop;
        if (h.RandomOn()) {
            OrderPos = -1;
            ResetPlayOrder(*this, h);
        }
        CurrentPath.clear();
        return AfterTrack::Restart;
    }
    const bool atEnd = AtListEnd();
    // a stopped list shows the row it would go on with
    auto chooseAndSelect = [&] {
        ChooseNextIndex(*this, h);
        CurrentIndex = NextIndex;
        Notify(PlayChange::Selected);
    };
    // Auto-stop still moves the selection to the row play would go on with, except after a single
    // track.
    if (modes.autoStop && (atEnd || QueueFinished || modes.trackPlay)) {
        if (!modes.trackPlay)
            chooseAndSelect();
        QueueFinished = false;
        return AfterTrack::AutoStop;
    }
    QueueFinished = false;
    // Without repeat, a single track or the list's end stops, and a temporary list closes instead.
    if (!modes.repeat && (modes.trackPlay || atEnd)) {
        if (modes.temporaryList)
            return AfterTrack::Close;
        if (!modes.trackPlay)
            chooseAndSelect();
        return AfterTrack::Stop;
    }
    if (modes.trackPlay && modes.repeat) {
        NextIndex = CurrentIndex;
        return AfterTrack::Play;
    }
    if (modes.switchLists && atEnd) {
        OrderPos = -1;
        return AfterTrack::NextList;
    }
    // a row the user moved the cursor to while a plain sequence played is what comes next
    if (!(h.FollowCursor() && !GoingBack && NextIndex != CurrentIndex && OrderPos == -1))
        ChooseNextIndex(*this, h);
    return AfterTrack::Play;
}

AfterTrack Player::Next(PlayModes modes, ListHost& h)
{
    // The Next command forces repeat, so the list wraps at its end instead of stopping.
    modes.trackPlay = false;
    modes.repeat = true;
    return Advance(modes, h);
}

AfterTrack Player::Previous(PlayModes modes, ListHost& h)
{
    GoingBack = true;
    const AfterTrack after = Next(modes, h);
    GoingBack = false;
    return after;
}

AfterTrack Player::PastFailed(PlayModes modes, bool back, ListHost& h)
{
    // NextIndex equal to CurrentIndex marks no pick, so the failed entry is stepped past like a
    // played one.
    NextIndex = CurrentIndex;
    modes.trackPlay = false;
    GoingBack = back;
    const AfterTrack after = Advance(modes, h);
    GoingBack = false;
    return after;
}

bool Player::CanStepBack() const
{
    const bool atFirst = OrderPos == 0 || (OrderPos == -1 && CurrentIndex == 0);
    // Stepping back needs a played row that is not at the first position of the order, or row 0 in
    // sequence.
    return !atFirst && PlayingItem;
}

int Player::AddListener(Listener listener)
{
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    listeners_.emplace_back(nextId_, std::move(listener));
    return nextId_++;
}

void Player::RemoveListener(int id)
{
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Player::Notify(PlayChange what)
{
    const auto listeners = listeners_;  // a listener may remove itself
    for (const auto& l : listeners)
        l.second(what);
}

}  // namespace library
