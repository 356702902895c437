#pragma once
// A list view's rows: the model of the player's lists (caption and sub-item texts, selection).
#include "controls/control.h"

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace controls {

class ListView;

class ListItem {
public:
    QString Caption;
    QStringList SubItems;
    // Changed only through the list (SelectItem, SetItemIndex), which counts its selected rows.
    bool Selected() const { return selected_; }
    // A track row whose file could not be found when it was last looked for: shown dimmed, skipped
    // when the list plays on.
    bool Missing = false;
    // The row's position in its list, or -1 once it was deleted.
    int Index() const { return index_; }
    ListView* Owner() const { return owner_; }

private:
    friend class ListView;
    int index_ = -1;
    ListView* owner_ = nullptr;
    bool selected_ = false;
};

// A new order of rows with its inverse, checked to be a permutation where it is made (a long sort
// makes it on its worker), so that putting a million rows in it is one walk over them.
class RowOrder {
public:
    // newToOld[i] is the old index of the row that goes to i; nothing unless it holds 0..size-1 once each.
    static std::optional<RowOrder> Of(std::vector<int> newToOld);
    const std::vector<int>& NewToOld() const { return newToOld_; }
    const std::vector<int>& OldToNew() const { return oldToNew_; }

private:
    RowOrder() = default;
    std::vector<int> newToOld_, oldToNew_;
};

class ListView : public Control {
public:
    using Control::Control;
    ~ListView() override;

    int Count() const { return int(rows_.size()); }
    ListItem* Item(int i) const { return i >= 0 && i < Count() ? rows_[size_t(i)].get() : nullptr; }
    ListItem* operator[](int i) const { return Item(i); }

    ListItem* Add();
    ListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    // Moves a row to a new position, keeping the item object (and pointers to it).
    void Move(int from, int to);
    // Puts the rows in a new order (newToOld[i] is the old index of the row that goes to i; a
    // permutation of 0..Count()-1), keeping the item objects, their selection and the focus; false
    // leaves the rows as they were.
    bool Reorder(const std::vector<int>& newToOld);
    // The same with an order made for this many rows; false when it was made for another count.
    bool Reorder(const RowOrder& order);
    // Changes with every row added, deleted or moved: work that lets the event loop run between
    // slices of rows knows by it whether the rows it has seen are still the list's.
    quint64 Revision() const { return revision_; }

    // The first selected row, or nullptr; -1 as index. Setting it selects one row alone.
    ListItem* Selected() const;
    int ItemIndex() const { ListItem* s = Selected(); return s ? s->Index() : -1; }
    void SetItemIndex(int index);
    void SelectItem(ListItem* item, bool selected);
    int SelCount() const;

    int TopIndex = 0;      // first visible row
    int FocusedIndex = -1; // the focused row
    int updateLevel() const { return updateLevel_; }
    void BeginUpdate() { ++updateLevel_; }
    void EndUpdate() { if (updateLevel_ > 0 && --updateLevel_ == 0) changed(); }

    // Runs when a row's selection changes (the list of playlists switches lists through it).
    std::function<void(ListView* sender, ListItem* item, bool selected)> OnSelectItem;

    // Rows detached by Delete and Clear stay alive until the next turn of the event loop, and the
    // row keeper names (the playing one) for as long as it names it.
    static void ReleaseDetached(const ListItem* keep = nullptr);
    static void KeepParked(std::function<const ListItem*()> keeper);
    static size_t ParkedCount();

private:
    void renumber(int from);
    void deselected();
    std::vector<std::unique_ptr<ListItem>> rows_;
    int updateLevel_ = 0;
    quint64 revision_ = 0;
    // The selection is counted, and no row before selFrom_ is selected, so that finding or moving
    // it does not walk a list of a million rows each time the player steps past an entry.
    int selCount_ = 0;
    mutable int selFrom_ = kNoSelection;
    static constexpr int kNoSelection = INT_MAX;
};

}  // namespace controls
