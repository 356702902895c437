/*
 * Keeps a list's rows as owned ListItem objects whose index_ and owner_ the list maintains, and
 * parks removed rows in one process-wide store instead of freeing them at once. Every change to
 * the rows bumps revision_ and, outside BeginUpdate/EndUpdate, calls changed() for the views.
 * Selection is tracked by a count and a lower bound, selFrom_, which Selected() moves forward as
 * it searches. RowOrder checks a permutation once, so Reorder can apply it in a single pass over
 * the rows.
 */
#include "controls/list_view.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace controls {

namespace {
// Deleted rows are parked until the next turn of the event loop, so a stale pointer (a playing row
// deleted under the ticker) reads an Index of -1 instead of freed memory; the row the keeper names
// (the playing one) stays parked for as long as it is named.
struct Parked {
    std::vector<std::unique_ptr<ListItem>> rows;
    std::function<const ListItem*()> keeper;
    bool releasePosted = false;
};

Parked& parked()
{
    static Parked p;
    return p;
}

void park(std::unique_ptr<ListItem> row)
{
    Parked& p = parked();
    p.rows.push_back(std::move(row));
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application instance no release is posted, and rows stay parked until
    // ReleaseDetached is called directly; one posted release serves every row parked before it
    // runs.
    if (p.releasePosted || !app)
        return;
    p.releasePosted = true;
    // by then every handler that may still hold a deleted row has returned
    QTimer::singleShot(0, app, [] {
        Parked& q = parked();
        q.releasePosted = false;
        ListView::ReleaseDetached(q.keeper ? q.keeper() : nullptr);
    });
}
}  // namespace

// Clear parks every row rather than deleting it, so pointers held elsewhere still read Index -1
// until the next turn of the event loop.
ListView::~ListView() { Clear(); }

void ListView::renumber(int from)
{
    for (int i = from; i < Count(); ++i)
        rows_[size_t(i)]->index_ = i;
}

ListItem* ListView::Add() { return Insert(Count()); }

ListItem* ListView::Insert(int index)
{
    // An out-of-range index appends the row instead of failing.
    if (index < 0 || index > Count())
        index = Count();
    auto item = std::make_unique<ListItem>();
    item->owner_ = this;
    ListItem* raw = item.get();
    rows_.insert(rows_.begin() + index, std::move(item));
    ++revision_;
    renumber(index);
    if (updateLevel_ == 0)
        changed();
    return raw;
}

void ListView::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    std::unique_ptr<ListItem> item = std::move(rows_[size_t(index)]);
    rows_.erase(rows_.begin() + index);
    ++revision_;
    const bool wasSelected = item->selected_;
    item->index_ = -1;
    item->owner_ = nullptr;
    item->selected_ = false;
    park(std::move(item));
    renumber(index);
    // The rows after the deleted one moved up by one, so the lower bound moves with them.
    if (selFrom_ != kNoSelection && selFrom_ > index)
        --selFrom_;
    if (wasSelected)
        deselected();
    // Deleting the focused last row moves the focus to the new last one, or to -1 when the list is
    // now empty.
    if (FocusedIndex >= Count())
        FocusedIndex = Count() - 1;
    // The selection count is already lowered when the handler learns of the removal, and it gets a
    // null item.
    if (wasSelected && OnSelectItem)
        OnSelectItem(this, nullptr, false);
    if (updateLevel_ == 0)
        changed();
}

void ListView::Clear()
{
    for (auto& r : rows_) {
        r->index_ = -1;
        r->owner_ = nullptr;
        r->selected_ = false;
        park(std::move(r));
    }
    rows_.clear();
    ++revision_;
    selCount_ = 0;
    selFrom_ = kNoSelection;
    FocusedIndex = -1;
    TopIndex = 0;
    if (updateLevel_ == 0)
        changed();
}

void ListView::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    std::unique_ptr<ListItem> item = std::move(rows_[size_t(from)]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(item));
    ++revision_;
    renumber(std::min(from, to));
    // The rows between from and to shifted, so the bound drops to the lowest index touched; it
    // stays a lower bound, which Selected() walks forward from.
    if (selCount_ > 0)
        selFrom_ = std::min(selFrom_, std::min(from, to));
    if (updateLevel_ == 0)
        changed();
}

std::optional<RowOrder> RowOrder::Of(std::vector<int> newToOld)
{
    RowOrder order;
    order.oldToNew_.assign(newToOld.size(), -1);
    for (size_t to = 0; to < newToOld.size(); ++to) {
        const int from = newToOld[to];
        // Out-of-range and repeated indices are rejected: [2,0,1] gives oldToNew [1,2,0], while
        // [0,0,1] fails at the second 0.
        if (from < 0 || size_t(from) >= newToOld.size() || order.oldToNew_[size_t(from)] != -1)
            return std::nullopt;
        order.oldToNew_[size_t(from)] = int(to);
    }
    order.newToOld_ = std::move(newToOld);
    return order;
}

bool ListView::Reorder(const std::vector<int>& newToOld)
{
    const std::optional<RowOrder> order = RowOrder::Of(newToOld);
    return order && Reorder(*order);
}

bool ListView::Reorder(const RowOrder& order)
{
    const std::vector<int>& oldToNew = order.OldToNew();
    // Checked before any row is touched, so a mismatch leaves the list as it was.
    if (oldToNew.size() != rows_.size())
        return false;
    // rows are visited in their old order, which is mostly the order they lie in memory; the first
    // selected row is found on the way
    std::vector<std::unique_ptr<ListItem>> reordered(rows_.size());
    int firstSelected = kNoSelection;
    for (size_t from = 0; from < rows_.size(); ++from) {
        const int to = oldToNew[from];
        ListItem* row = rows_[from].get();
        row->index_ = to;
        if (row->selected_)
            firstSelected = std::min(firstSelected, to);
        reordered[size_t(to)] = std::move(rows_[from]);
    }
    rows_ = std::move(reordered);
    ++revision_;
    selFrom_ = firstSelected;
    // The focus follows its row: with oldToNew [1,2,0], focus 2 becomes 0.
    if (FocusedIndex >= 0 && size_t(FocusedIndex) < oldToNew.size())
        FocusedIndex = oldToNew[size_t(FocusedIndex)];
    if (updateLevel_ == 0)
        changed();
    return true;
}

ListItem* ListView::Selected() const
{
    if (selCount_ == 0)
        return nullptr;
    // No row before selFrom_ is selected; the row found becomes the new bound, so later calls
    // start there.
    for (int i = selFrom_; i < Count(); ++i)
        if (rows_[size_t(i)]->selected_) {
            selFrom_ = i;
            return rows_[size_t(i)].get();
        }
    return nullptr;
}

int ListView::SelCount() const { return selCount_; }

void ListView::deselected()
{
    if (--selCount_ == 0)
        selFrom_ = kNoSelection;
}

void ListView::SelectItem(ListItem* item, bool selected)
{
    if (!item || item->owner_ != this || item->selected_ == selected)
        return;
    item->selected_ = selected;
    if (selected) {
        ++selCount_;
        selFrom_ = std::min(selFrom_, item->index_);
        FocusedIndex = item->index_;
    } else {
        deselected();
    }
    if (OnSelectItem)
        OnSelectItem(this, item, selected);
    if (updateLevel_ == 0)
        changed();
}

void ListView::SetItemIndex(int index)
{
    ListItem* target = Item(index);
    // When the target is already selected, the loop stops once it is the only selected row: with
    // rows 2 and 5 selected and target 5, it deselects row 2 and stops. Each deselection goes
    // through SelectItem, so OnSelectItem runs for it.
    const int keep = target && target->selected_ ? 1 : 0;
    for (int i = selFrom_; i < Count() && selCount_ > keep; ++i) {
        ListItem* r = rows_[size_t(i)].get();
        if (r != target && r->selected_)
            SelectItem(r, false);
    }
    if (target)
        SelectItem(target, true);
}

void ListView::ReleaseDetached(const ListItem* keep)
{
    std::vector<std::unique_ptr<ListItem>>& rows = parked().rows;
    std::unique_ptr<ListItem> kept;
    for (auto& r : rows)
        if (keep && r.get() == keep)
            kept = std::move(r);
    rows.clear();
    if (kept)
        rows.push_back(std::move(kept));
}

void ListView::KeepParked(std::function<const ListItem*()> keeper) { parked().keeper = std::move(keeper); }

size_t ListView::ParkedCount() { return parked().rows.size(); }

}  // namespace controls
