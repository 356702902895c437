/*
 * Builds the entry names in one walk; an entry with neither pointer is a separator and yields "-".
 */
#include "controls/popup_menu.h"

namespace controls {

std::vector<QString> PopupMenu::EntryNames() const
{
    std::vector<QString> names;
    for (const Entry& e : entries_)
        names.push_back(e.item ? e.item->Name : e.subMenu ? e.subMenu->Name : QStringLiteral("-"));
    return names;
}

}  // namespace controls
