/*
 * Picks the next row from the play order kept in Player. PlayOrder is a permutation of the rows
 * and OrderPos is the place reached in it; OrderPos -1 means plain sequence with no order kept.
 * Queued rows stand in the slots after OrderPos, or at OrderPos itself before anything has
 * started, each with a "k_" mark in its tsQueueMark sub-item. ToggleQueue moves rows into those
 * slots, and ChooseNextIndex removes the marks as it steps onto them. BuildPlayOrder makes either
 * a rotation or a shuffle, depending on the host's random mode. The playlists' own shuffle order
 * uses the same draw on ListOrder and ListOrderPos.
 */
#include "library/play_order.h"

#include "library/track_rows.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cmath>

namespace library {

namespace {

int rowCount(const Player& s)
{
    return s.MList ? s.MList->Count() : 0;
}

// An order that does not fit the rows is dropped rather than read out of bounds.
bool orderUsable(Player& s)
{
    const int n = rowCount(s);
    // A negative position is sequence mode already; only a non-negative order that does not fit is
    // reset to -1 below, a side effect callers rely on.
    if (s.OrderPos < 0)
        return false;
    if (n < 2 || int(s.PlayOrder.size()) != n || s.OrderPos >= n) {
        s.OrderPos = -1;
        return false;
    }
    return true;
}

void setMark(Player& s, int row, int k)
{
    // A mark of k is written as "k_", so 3 becomes "3_" and QueueMark reads it back; 0 or less
    // empties the sub-item.
    if (controls::ListItem* item = s.MList->Item(row))
        SetSubItem(item, tsQueueMark, k > 0 ? QString::number(k) + u'_' : QString());
}

int positionOf(const std::vector<int>& order, int row)
{
    // A linear scan; the result is -1 when the row is absent.
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == row)
            return int(i);
    return -1;
}

// The first queued row has started: drop its mark, renumber the rest behind position pos.
void consumeQueueHead(Player& s, ListHost& h, int pos)
{
    // Ending the last queued row sets QueueFinished, which Advance reads to auto-stop after the
    // queue.
    if (s.QueueLength == 1)
        s.QueueFinished = true;
    --s.QueueLength;
    setMark(s, s.PlayOrder[size_t(pos)], 0);
    const int n = rowCount(s);
    // The marks behind pos count down. With QueueLength 3 before, it drops to 2, the head's mark
    // goes, and pos+1 and pos+2 become "1_" and "2_".
    for (int k = 1; k <= s.QueueLength && pos + k < n; ++k)
        setMark(s, s.PlayOrder[size_t(pos + k)], k);
    h.RepaintList();
}

void clearSelection(Player& s) { s.MList->SetItemIndex(-1); }

// A draw without repetition from a pool 0..n-1 whose first entry is first (or random when -1).
std::vector<int> shuffled(int n, int first)
{
    // Each take moves pool[k] into the order and fills its hole with the pool's last entry. With
    // n=3 and first=2, the pool 0,1,2 gives the order 2, then the pool 0,1 is drawn at random.
    std::vector<int> pool(static_cast<size_t>(n));
    std::vector<int> order;
    order.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        pool[size_t(i)] = i;
    auto take = [&](size_t k) {
        order.push_back(pool[k]);
        pool[k] = pool.back();
        pool.pop_back();
    };
    // A first outside 0..n-1, such as -1, puts no fixed row in front.
    if (first >= 0 && first < n)
        take(size_t(positionOf(pool, first)));
    while (!pool.empty())
        take(size_t(platform::RandomBelow(int(pool.size()))));
    return order;
}

// A row other than avoid, drawn uniformly (only asked with two rows or more).
int drawOther(int n, int avoid)
{
    // With one row there is no other row to draw.
    if (n < 2)
        return 0;
    int v;
    // Draws are repeated until one differs from avoid.
    do
        v = platform::RandomBelow(n);
    while (v == avoid);
    return v;
}

}  // namespace

int QueueMark(const controls::ListItem* row)
{
    // Only a positive number before a trailing "_" counts: "2_" gives 2, while "0_", "x_" and "2"
    // give 0.
    const QString m = SubItem(row, tsQueueMark);
    if (!m.endsWith(u'_'))
        return 0;
    bool ok = false;
    const int k = m.left(m.size() - 1).toInt(&ok);
    return ok && k > 0 ? k : 0;
}

void BuildPlayOrder(Player& s, ListHost& h)
{
    const int n = rowCount(s);
    // With fewer than two rows the old order is left as it is.
    if (n < 2)
        return;
    // The order starts at the open stream's current row, or else at the row chosen next.
    const int start = s.StreamOpen ? s.CurrentIndex : s.NextIndex;
    if (!h.RandomOn()) {
        const int first = start >= 0 && start < n ? start : 0;
        s.PlayOrder.resize(size_t(n));
        // A rotation from first: with n=4 and first 2 the order is 2,3,0,1.
        for (int i = 0; i < n; ++i)
            s.PlayOrder[size_t(i)] = (first + i) % n;
        return;
    }
    // At position 0 the start row leads. Otherwise a row other than the current one is drawn to
    // lead, and with no current row the whole draw is random.
    int first = -1;
    if (s.OrderPos == 0)
        first = start;
    else if (s.CurrentIndex >= 0)
        first = drawOther(n, s.CurrentIndex);  // a new round never repeats the last track
    s.PlayOrder = shuffled(n, first);
}

void ResetPlayOrder(Player& s, ListHost& h)
{
    // With fewer than two rows there is no order: sequence mode, with row 0 next.
    if (rowCount(s) >= 2) {
        s.OrderPos = 0;
        BuildPlayOrder(s, h);
    } else {
        s.OrderPos = -1;
        s.NextIndex = 0;
    }
}

void ClearQueue(Player& s, ListHost& h)
{
    // Marks are only looked for when QueueLength says some exist.
    if (s.QueueLength <= 0)
        return;
    for (int r = 0; r < rowCount(s); ++r)
        if (!SubItem(s.MList->Item(r), tsQueueMark).isEmpty())
            SetSubItem(s.MList->Item(r), tsQueueMark, QString());
    h.RepaintList();
    s.QueueLength = 0;
    if (!h.RandomOn())
        s.OrderPos = -1;  // the sequential order existed only for the queue
}

void ChooseNextIndex(Player& s, ListHost& h)
{
    const int n = rowCount(s);
    const bool back = s.GoingBack;
    // orderUsable may reset OrderPos to -1 here, and the branches below read that.
    const bool ordered = orderUsable(s);

    // the user's pick takes the current place in the order, which continues after it; the cursor
    // is followed only once the queue the user built has played
    if ((s.UserPicked || (h.FollowCursor() && s.QueueLength == 0)) && ordered && s.OrderPos < n - 1
        && s.NextIndex >= 0 && s.NextIndex < n
        && s.NextIndex != s.PlayOrder[size_t(s.OrderPos)] && s.NextIndex != s.PlayOrder[size_t(s.OrderPos + 1)]) {
        // In sequential mode ClearQueue drops OrderPos to -1, so the check below tells whether an
        // order survived.
        ClearQueue(s, h);
        if (s.OrderPos < 0)
            return;  // the order was the queue's: the pick plays and sequence follows it
        // The pick swaps places with the row at OrderPos. The order 5,2,7,1 at position 1 with
        // pick 1 becomes 5,1,7,2, and the next step goes on at position 2.
        const int slot = positionOf(s.PlayOrder, s.NextIndex);
        s.PlayOrder[size_t(slot)] = s.PlayOrder[size_t(s.OrderPos)];
        s.PlayOrder[size_t(s.OrderPos)] = s.NextIndex;
        return;
    }

    int result;
    // Sequence wraps forward (after row n-1 comes 0, and after -1 comes 0) and stops at row 0
    // going back.
    if (!ordered) {
        if (n == 0)
            result = -1;
        else if (back)
            result = std::max(0, s.CurrentIndex - 1);
        else
            result = s.CurrentIndex + 1 >= n ? 0 : std::max(0, s.CurrentIndex + 1);
        s.GoingBack = false;
    } else {
        // Stepping past the order's end ends sequential play with row 0 next and nothing selected;
        // random mode starts a new round.
        if (!back && s.OrderPos >= n - 1) {
            s.OrderPos = -1;
            if (!h.RandomOn()) {
                s.NextIndex = 0;
                clearSelection(s);
                s.GoingBack = false;
                return;
            }
            // OrderPos is -1 here, so the increment below lands on the new round's position 0.
            BuildPlayOrder(s, h);
        }
        if (back) {
            // Going back stops at position 0.
            s.OrderPos = std::max(0, s.OrderPos - 1);
            result = s.PlayOrder[size_t(s.OrderPos)];
        } else {
            // a queued row that began the order has played by now
            if (s.OrderPos >= 0 && QueueMark(s.MList->Item(s.PlayOrder[size_t(s.OrderPos)])) == 1)
                consumeQueueHead(s, h, s.OrderPos);
            ++s.OrderPos;
            result = s.PlayOrder[size_t(s.OrderPos)];
            // The row reached now, when marked 1, leaves the queue as it is chosen.
            if (QueueMark(s.MList->Item(result)) == 1)
                consumeQueueHead(s, h, s.OrderPos);
        }
        s.GoingBack = false;
    }
    s.NextIndex = result;
    clearSelection(s);
}

bool ToggleQueue(ListState& s, ListHost& h, int row)
{
    const int n = rowCount(s);
    // The queue refuses while the list is busy, for a row out of range, and while a stream plays
    // that is not one of the shown rows.
    if (s.ListBusy || row < 0 || row >= n || (s.StreamOpen && !s.PlayingItem))
        return false;
    const int k = QueueMark(s.MList->Item(row));
    if (k > 0) {
        setMark(s, row, 0);
        // Taking a row out moves the rows queued behind it one slot forward, each losing one from
        // its number, and the row goes just after the queue. With k=1 and QueueLength 3, marks 2
        // and 3 become 1 and 2.
        const int i = positionOf(s.PlayOrder, row);
        if (i >= 0 && orderUsable(s)) {
            const int last = std::min(i + s.QueueLength - k, n - 1);
            for (int j = i + 1; j <= last; ++j) {
                const int moved = s.PlayOrder[size_t(j)];
                s.PlayOrder[size_t(j - 1)] = moved;
                setMark(s, moved, QueueMark(s.MList->Item(moved)) - 1);
            }
            s.PlayOrder[size_t(last)] = row;
        }
        s.QueueLength = std::max(0, s.QueueLength - 1);
        h.RepaintList();
        return true;
    }
    const bool started = s.PlayingItem != nullptr;
    if (s.StreamOpen && s.PlayingItem && s.PlayingItem->Index() == row)
        return false;  // the playing row is not queued
    const bool queueStands = s.QueueLength > 0 && orderUsable(s);
    // Without a standing queue the order is rebuilt from the current row, unless it already stands
    // usable at position 0 and either a row has started or a queue exists.
    if (!queueStands && (s.OrderPos != 0 || (!started && s.QueueLength == 0) || !orderUsable(s))) {
        // a fresh order from the current row; marks of a queue that lost its order go with it
        if (s.QueueLength > 0)
            ClearQueue(s, h);
        ResetPlayOrder(s, h);
        if (!orderUsable(s))
            return false;
    }
    // a is the last queued slot. Started at OrderPos 4 with 2 queued, a=6 and the row goes to slot
    // 7; before any start at position 0 with an empty queue, a=-1 and the row goes to slot 0.
    int a = s.OrderPos + s.QueueLength - (started ? 0 : 1);
    // A queue that already reaches the last slot cannot grow.
    if (a >= n - 1)
        return false;
    ++s.QueueLength;
    ++a;
    const int p = positionOf(s.PlayOrder, row);
    // The row swaps with whatever stood in its slot.
    if (p >= 0 && p != a) {
        s.PlayOrder[size_t(p)] = s.PlayOrder[size_t(a)];
        s.PlayOrder[size_t(a)] = row;
    }
    setMark(s, row, s.QueueLength);
    h.RepaintList();
    h.SetSettingsChanged();
    return true;
}

void BuildPlaylistShuffleOrder(ListState& s)
{
    // Uses the same lead rule as BuildPlayOrder's shuffle, on the playlist rows with ListIndex and
    // ListOrderPos; an empty list clears the order.
    const int n = s.ListView1 ? s.ListView1->Count() : 0;
    if (n <= 0) {
        s.ListOrder.clear();
        return;
    }
    int first = -1;
    if (s.ListOrderPos == 0)
        first = s.ListIndex;
    else if (s.ListIndex >= 0)
        first = drawOther(n, s.ListIndex);
    s.ListOrder = shuffled(n, first);
}

void InitPlaylistShuffle(ListState& s)
{
    // A temporary list leaves the shuffle state untouched.
    if (s.ListMode == lmTemporary || !s.ListView1)
        return;
    const int n = s.ListView1->Count();
    int fileless = 0;
    for (int r = 0; r < n; ++r)
        fileless += SubItem(s.ListView1->Item(r), psFile).isEmpty() ? 1 : 0;
    // Fewer than three playlists, or three of which one has no file, keep no shuffle.
    if (n < 3 || (n == 3 && fileless == 1)) {
        s.ListOrderPos = -1;
        return;
    }
    s.ListOrderPos = 0;
    BuildPlaylistShuffleOrder(s);
}

std::vector<int> ParseOrder(const QString& text)
{
    std::vector<int> order;
    if (text.trimmed().isEmpty())
        return order;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        // One unreadable part empties the whole result, so "3,x,1" gives an empty order; the range
        // of the numbers is not checked here.
        if (!ok)
            return {};
        order.push_back(v);
    }
    return order;
}

QString FormatOrder(const std::vector<int>& order)
{
    QString out;
    // {3,0,2} gives "3,0,2", the form ParseOrder reads.
    for (size_t i = 0; i < order.size(); ++i) {
        if (i)
            out += u',';
        out += QString::number(order[i]);
    }
    return out;
}

int MarkerLeft(int left, int width, int position, int length)
{
    // A zero length puts the marker at the left edge instead of dividing by zero.
    if (length <= 0)
        return left;
    // With width 200, position 30 and length 120, the offset is 50, added to left.
    return int(std::nearbyint(double(width) * position / length)) + left;
}

}  // namespace library
