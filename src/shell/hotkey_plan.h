#pragma once
// The 22 hot-key slots: which chord each one grabs, and which slot's action a pressed one runs.
#include "platform/global_keys.h"

#include <QStringList>

#include <array>
#include <optional>

namespace shell {

constexpr int kHotKeySlots = 22;
// the media keys: play/pause, stop, previous, next
constexpr int kFirstMediaSlot = 12, kLastMediaSlot = 15;
// deletes the selected files for good
constexpr int kTrueDeleteSlot = 17;

using HotKeyPlan = std::array<std::optional<platform::KeyChord>, kHotKeySlots>;

// The slot of each configurable text, in the order of the options dialog's edits.
int SlotOfEdit(int editIndex);
// The chord each slot grabs. editTexts are the configurable slots' texts in edit order; an empty or
// unparseable text grabs nothing. With global keys off no slot grabs, the media keys included.
HotKeyPlan PlanHotKeys(bool global, const QStringList& editTexts);
// The slot whose action a pressed slot runs: the media keys share those of slots 1, 2, 5 and 6.
int ActionSlot(int slot);
// The X key symbol of a key code of the shortcut table (0 when none).
quint32 KeysymOfKeyCode(int keyCode);

}  // namespace shell
