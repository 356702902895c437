#pragma once
// A pop-up menu's state: its items in order, sub-menus among them, its Tag and the handler that runs
// as it opens. A QMenu view (BuildMenuView, controls/form/views.h) shows it; tests read the items by name.
#include "controls/control.h"

#include <functional>
#include <vector>

class QMenu;

namespace controls {

class PopupMenu : public Control {
public:
    using Control::Control;
    // One entry: an item, or a sub-menu whose Caption the entry shows; neither is a separator.
    struct Entry {
        MenuItem* item = nullptr;
        PopupMenu* subMenu = nullptr;
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    void Add(MenuItem* item) { entries_.push_back({item, nullptr}); }
    void AddSubMenu(PopupMenu* menu) { entries_.push_back({nullptr, menu}); }
    void AddSeparator() { entries_.push_back({}); }
    // Runs as the menu (or one of its sub-menus) is about to show.
    std::function<void(PopupMenu* sender)> OnPopup;
    void popup() { if (OnPopup) OnPopup(this); }
    // The names of the entries in order, sub-menus as their own names, separators "-" (for tests and traces).
    std::vector<QString> EntryNames() const;
    // The view shown for this menu, once made (owned by its parent widget).
    QMenu* View = nullptr;

private:
    std::vector<Entry> entries_;
};

}  // namespace controls
