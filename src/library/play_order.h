#pragma once
// Which row plays next: a play order (a permutation of the rows) with the user's queue at its front,
// plain sequence when no order is kept, and the shuffled order of playlists.
#include "library/list_state.h"

#include <QString>

#include <vector>

namespace library {

// Sets NextIndex to the row that plays next (or, while going back, the one before).
void ChooseNextIndex(Player& s, ListHost& h);

void BuildPlayOrder(Player& s, ListHost& h);
void ResetPlayOrder(Player& s, ListHost& h);
void ClearQueue(Player& s, ListHost& h);

// The queue command on one row: queues it behind the queued rows, or takes it out of the queue.
// Returns true when the queue changed.
bool ToggleQueue(ListState& s, ListHost& h, int row);
// The queue number of a row (its "k_" mark), 0 when not queued.
int QueueMark(const controls::ListItem* row);

void InitPlaylistShuffle(ListState& s);
void BuildPlaylistShuffleOrder(ListState& s);

// Orders as stored in the settings ("3,0,2,1"); an unreadable entry gives an empty order.
std::vector<int> ParseOrder(const QString& text);
QString FormatOrder(const std::vector<int>& order);

// Left edge of a marker on the progress strip: round(width * position / length) + left.
int MarkerLeft(int left, int width, int position, int length);

}  // namespace library
