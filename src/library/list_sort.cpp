#include "library/list_sort.h"

#include "library/play_order.h"
#include "library/row_slices.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/background_task.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <numeric>

namespace library {

using controls::ListItem;
using controls::ListView;
using controls::RowOrder;

namespace {
// A sort of this many rows holds the window for a noticeable time: it runs off the window's thread.
constexpr int kSortInBackgroundRows = 20000;
// How many rows' keys such a sort takes between two turns of the event loop.
constexpr int kSortKeysPerTurn = 32768;

// The "C" locale names no language; its collation would be plain code order, not a word sort.
QLocale collationLocale(const QLocale& locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

// The printable ASCII characters in the English collation's order at the strength that ignores
// case (a letter's two cases weigh the same). A sort of such texts needs no collation library,
// whose data would otherwise stay in memory for the rest of the run.
constexpr std::string_view kAsciiOrder =
    " _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char16_t kFirstPrintable = 0x20, kLastPrintable = 0x7e;

constexpr std::array<char, kLastPrintable + 1> asciiWeights()
{
    std::array<char, kLastPrintable + 1> w{};
    for (size_t i = 0; i < kAsciiOrder.size(); ++i) {
        w[size_t(kAsciiOrder[i])] = char(i + 1);
        if (kAsciiOrder[i] >= 'a' && kAsciiOrder[i] <= 'z')
            w[size_t(kAsciiOrder[i] - 'a' + 'A')] = char(i + 1);
    }
    return w;
}
constexpr std::array<char, kLastPrintable + 1> kAsciiWeight = asciiWeights();

// The text's weights when it holds only printable ASCII; nothing otherwise.
std::optional<std::string> asciiKey(const QString& text)
{
    std::string key;
    key.reserve(size_t(text.size()));
    for (const QChar c : text) {
        if (c.unicode() < kFirstPrintable || c.unicode() > kLastPrintable)
            return std::nullopt;
        key += kAsciiWeight[c.unicode()];
    }
    return key;
}
}  // namespace

WordSort::WordSort(const QLocale& locale)
    : collator_(collationLocale(locale)), asciiTable_(collationLocale(locale).language() == QLocale::English)
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(false);
    collator_.setIgnorePunctuation(false);
}

QString WordSortText(const QString& text)
{
    QString t = text;
    t.remove(u'-');
    t.remove(u'\'');
    return t;
}

int WordSort::compare(const QString& a, const QString& b) const
{
    const QString ta = WordSortText(a), tb = WordSortText(b);
    if (asciiTable_) {
        const std::optional<std::string> ka = asciiKey(ta), kb = asciiKey(tb);
        if (ka && kb) {
            const int c = ka->compare(*kb);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
    return collator_.compare(ta, tb);
}

std::vector<int> WordSort::Order(const QStringList& texts) const
{
    std::vector<int> order(size_t(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    if (asciiTable_) {
        std::vector<std::string> ascii;
        ascii.reserve(size_t(texts.size()));
        for (const QString& t : texts) {
            std::optional<std::string> k = asciiKey(WordSortText(t));
            if (!k)
                break;
            ascii.push_back(std::move(*k));
        }
        if (ascii.size() == size_t(texts.size())) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ascii[size_t(a)] < ascii[size_t(b)]; });
            return order;
        }
    }
    // one sort key per text, so the sort itself only compares bytes
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(texts.size()));
    for (const QString& t : texts)
        keys.push_back(collator_.sortKey(WordSortText(t)));
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    return order;
}

QString GroupKey(const QString& caption, const metadata::TStreamInfo& tags)
{
    if (tags.Album.isEmpty())
        return caption;
    QString track = tags.Track;
    const qsizetype slash = track.indexOf(u'/');
    if (slash > 0)
        track.truncate(slash);
    if (track.size() == 1)
        track.prepend(u'0');
    const QString albumPart = track.isEmpty() ? tags.Album : tags.Album + u'-' + track;
    QString artist = tags.Artist, title = tags.Title;
    const qsizetype dash = caption.indexOf(u'-');
    if (dash >= 0) {
        artist = caption.left(dash).trimmed();
        title = caption.mid(dash + 1).trimmed();
    }
    if (artist.isEmpty())
        return caption;
    return artist + u'-' + albumPart + u'-' + title;
}

bool ComputeGroupKeys(ListState& s, ListHost& h,
                      const std::function<metadata::TStreamInfo(const QString& location)>& readTags)
{
    ListView& list = *s.MList;
    for (int r = 0; r < list.Count(); ++r) {
        if (!h.WindowUp() || !h.IsRunning())
            return false;
        ListItem* row = list.Item(r);
        if (!SubItem(row, tsGroupKey).isEmpty())
            continue;
        const QString location = SubItem(row, tsLocation);
        SetSubItem(row, tsGroupKey,
                   platform::IsCueReference(location) ? row->Caption : GroupKey(row->Caption, readTags(location)));
        h.ProcessMessages();
    }
    return true;
}

QString PlaylistGroupKey(const QString& folder, const QString& caption)
{
    QString parent = folder;
    if (parent.endsWith(u'/'))
        parent.chop(1);
    parent.truncate(parent.lastIndexOf(u'/') + 1);
    return parent + caption + u'/';
}

namespace {

// Every entry of an order names the same row after the rows moved; an order that does not fit the
// rows is left alone (it is dropped where it is used).
void followRows(std::vector<int>& order, const std::vector<int>& oldToNew)
{
    for (int e : order)
        if (e < 0 || size_t(e) >= oldToNew.size())
            return;
    for (int& e : order)
        e = oldToNew[size_t(e)];
}

int followIndex(int index, const std::vector<int>& oldToNew)
{
    return index >= 0 && size_t(index) < oldToNew.size() ? oldToNew[size_t(index)] : index;
}

}  // namespace

bool SortTrackList(ListState& s, ListHost& h, const WordSort& sort)
{
    ListView& list = *s.MList;
    const int n = list.Count();
    if (!h.SortOn() || n < 2)
        return false;
    QStringList keys;
    keys.reserve(n);
    const bool grouping = h.GroupingOn();
    const auto takeKeys = [&](int from, int to) {
        for (int r = from; r < to; ++r)
            keys << (grouping ? SubItem(list.Item(r), tsGroupKey) : list.Item(r)->Caption);
    };
    const quint64 revision = list.Revision();
    std::optional<RowOrder> order;
    if (n < kSortInBackgroundRows) {
        takeKeys(0, n);
        order = RowOrder::Of(sort.Order(keys));
    } else {
        // the window stays live meanwhile: the keys are taken a slice at a time, and the order and
        // its inverse made on a worker; the busy list takes no drops, deletes or moves
        const bool wasBusy = s.ListBusy;
        s.ListBusy = true;
        // closing, or the rows changed anyway: their order is not known
        if (!TakeRowsInSlices(
                n, kSortKeysPerTurn, h, [&] { return h.IsRunning() && list.Revision() == revision; }, takeKeys)) {
            s.ListBusy = wasBusy;
            return false;
        }
        std::optional<std::optional<RowOrder>> sorted = platform::AwaitInBackground<std::optional<RowOrder>>(
            [sort, keys = std::move(keys)] { return RowOrder::Of(sort.Order(keys)); }, [&h] { return h.IsRunning(); });
        s.ListBusy = wasBusy;
        if (!sorted)
            return false;  // closing
        order = std::move(*sorted);
    }
    if (!order || list.Revision() != revision || !list.Reorder(*order))
        return false;
    // the track may have moved on while the rows were sorted
    const bool otherListPlays = s.StreamOpen && !s.PlayingItem;
    ListItem* playing = s.StreamOpen ? s.PlayingItem : nullptr;
    const std::vector<int>& oldToNew = order->OldToNew();

    s.NextIndex = followIndex(s.NextIndex, oldToNew);
    s.CurrentIndex = followIndex(s.CurrentIndex, oldToNew);
    if (playing && playing->Owner() == &list)
        s.PlayingRow = playing->Index();
    if (s.OrderPos >= 0 && !otherListPlays)
        followRows(s.PlayOrder, oldToNew);
    ClearQueue(s, h);
    if (otherListPlays)
        return true;
    if (s.OrderPos < 0) {
        if (h.RandomOn() && (h.WindowUp() || s.ListMode == lmTemporary))
            ResetPlayOrder(s, h);
        else
            s.OrderPos = -1;
    }
    h.SetSettingsChanged();
    return true;
}

bool SortPlaylists(ListState& s, ListHost& h, const WordSort& sort, bool byFolder)
{
    ListView& lists = *s.ListView1;
    const int n = lists.Count();
    if (!h.SortOn() || n < 2)
        return false;
    QStringList keys;
    keys.reserve(n);
    for (int r = 0; r < n; ++r) {
        const ListItem* row = lists.Item(r);
        keys << (byFolder ? PlaylistGroupKey(SubItem(row, psSourceFolder), row->Caption) : row->Caption);
    }
    const std::optional<RowOrder> order = RowOrder::Of(sort.Order(keys));
    if (!order || !lists.Reorder(*order))
        return false;
    const std::vector<int>& oldToNew = order->OldToNew();
    s.ListIndex = lists.Selected() ? lists.ItemIndex() : followIndex(s.ListIndex, oldToNew);
    s.PlayingListIndex = followIndex(s.PlayingListIndex, oldToNew);
    if (s.ListOrderPos >= 0)
        followRows(s.ListOrder, oldToNew);
    else if (h.RandomOn())
        InitPlaylistShuffle(s);
    return true;
}

QString RateCaption(const QString& caption, const QString& marker, bool sortByRating)
{
    const QString bare = StripRatingMarker(caption);
    if (marker.isEmpty())
        return bare;
    return sortByRating ? marker + bare : bare + marker;
}

QString CopyRatingMarker(const QString& title, const QString& fromCaption)
{
    const qsizetype n = fromCaption.size();
    if (n >= 2 && fromCaption[0] == u'*')
        return fromCaption.left(2) + title;
    if (n >= 2 && fromCaption[n - 2] == u'*')
        return title + fromCaption.right(2);
    return title;
}

}  // namespace library
