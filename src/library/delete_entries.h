#pragma once
// Deleting track rows and lists: which files go, where the list goes on, and what an emptied list
// becomes.
#include "library/list_state.h"

#include <QString>
#include <vector>

namespace library {

// The rows the delete commands take: every selected row, in order.
std::vector<int> SelectedRows(const controls::ListView& list);

// "Phys delete" of one row's file: to the trash or removed. A CUE track row never takes its album's
// audio and an address has no file: both keep theirs (NoFile), as does a row whose file is gone.
enum class FileDeletion { NoFile, Deleted, Failed };
FileDeletion DeleteRowFile(const ListState& s, const QString& location, bool toTrash, QString* errorText = nullptr);

// Removes the rows (indices ascending or not) from MList.
void RemoveRows(controls::ListView& list, std::vector<int> rows);

// The row the list goes on with after a delete: the playing row when it survived, else the row
// that took the selected row's place (the last row when that is past the end). -1 without rows.
int RowAfterDelete(int selectedBefore, const controls::ListItem* playingSurvivor, int count);

// The list lost its last row: its file is deleted and the list forgotten. With other lists left
// the file-less extra list goes, and the current list becomes a new, unsaved one named "name_".
// Returns false when the player is left without lists (the caller shows the empty state).
// playingList: the row of the list a track plays from (another list), or nullptr.
bool ForgetEmptiedList(ListState& s, ListHost& h, const controls::ListItem* playingList);

}  // namespace library
