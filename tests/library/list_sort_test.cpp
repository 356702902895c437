/*
 * Tests the word-aware text order (WordSort), the group keys built from captions and tags, the
 * rating markers kept in captions, and the sorts of the playlists panel and the track list. Each
 * test builds a Lists state with a headless Host, sets the modes it needs as plain fields, and
 * calls a sort or key function. It then checks the new row order. It also checks that every index
 * the state keeps (current, playing, next, order position, selection, focus, play order) still
 * names the row it named before. The long-list test drives the sliced key gathering through
 * Host::onProcessMessages and a queued timer, to check that rows changed during a sort leave the
 * list as it stood.
 */
#include "library/list_sort.h"
#include "library/track_rows.h"
#include "list_test_host.h"
#include "platform/file_name.h"
#include "platform/permutation.h"
#include "platform/runtime.h"

#include <QCollator>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace library;
using listtest::Host;
using listtest::Lists;

namespace {

// A fixed English (US) locale, so the collation order these tests expect does not depend on the
// machine's own locale.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Order returns indexes into texts, so the result holds each input once, rearranged. For example,
// {"9", "10"} gives the indexes {1, 0}, which yield {"10", "9"}.
QStringList sorted(const QStringList& texts)
{
    QStringList out;
    for (int i : WordSort(kEnglish).Order(texts))
        out << texts[i];
    return out;
}

}  // namespace

// Hyphens, apostrophes and case are dropped from the comparison, so these pairs compare as 0. A
// space is kept, which puts "A B" before both "a-b" and "ab".
TEST(WordSort, IgnoresHyphensApostrophesAndCaseAndKeepsOrderOfEquals)
{
    const WordSort sort(kEnglish);
    EXPECT_EQ(sort.compare(QStringLiteral("a-b"), QStringLiteral("ab")), 0);
    EXPECT_EQ(sort.compare(QStringLiteral("It's"), QStringLiteral("its")), 0);
    EXPECT_EQ(sort.compare(QStringLiteral("QUEEN"), QStringLiteral("queen")), 0);
    // equal keys keep the order they stood in, either way round
    EXPECT_EQ(sorted({"a-b", "ab", "A B"}), QStringList({"A B", "a-b", "ab"}));
    // Swapping the two equal texts swaps the output, so Order is a stable sort and does not break
    // ties by the raw text.
    EXPECT_EQ(sorted({"ab", "a-b"}), QStringList({"ab", "a-b"}));
    // Three case variants of one word come out exactly as they went in.
    EXPECT_EQ(sorted({"AB", "ab", "Ab"}), QStringList({"AB", "ab", "Ab"}));
}

// Order of classes: punctuation, then digits, then letters. Digits compare character by character,
// so "10" sorts before "9" because '1' sorts before '9'.
TEST(WordSort, PunctuationBeforeDigitsBeforeLettersDigitsAsText)
{
    EXPECT_EQ(sorted({"a", "1", "(x)"}), QStringList({"(x)", "1", "a"}));
    EXPECT_EQ(sorted({"9", "10"}), QStringList({"10", "9"}));
    // a desktop without a language still gets the word sort
    const WordSort c(QLocale::c());
    // The C locale must give the same class order and the same hyphen rule as English.
    EXPECT_LT(c.compare(QStringLiteral("(x)"), QStringLiteral("1")), 0);
    EXPECT_LT(c.compare(QStringLiteral("*3b"), QStringLiteral("a")), 0);
    EXPECT_EQ(c.compare(QStringLiteral("A-b"), QStringLiteral("ab")), 0);
    // Case is ignored and digits compare as text. "track 1" is a prefix of "Track 10", so it comes
    // first. "Track 10" comes before "Track 9" because '1' sorts before '9'.
    EXPECT_EQ(sorted({"Track 9", "Track 10", "track 1"}), QStringList({"track 1", "Track 10", "Track 9"}));
}

// Plain ASCII texts are ordered by a table of the collation's weights, others by the collation
// itself: both must give the collation's order, the table's way for every printable character.
TEST(WordSort, AsciiTextsSortAsTheCollationDoes)
{
    // The reference collator is case-insensitive, without numeric mode, and does not ignore
    // punctuation. It is always applied to WordSortText of the inputs, so WordSort must match the
    // collation of that transformed text, not of the raw text.
    QCollator reference(kEnglish);
    reference.setCaseSensitivity(Qt::CaseInsensitive);
    reference.setNumericMode(false);
    reference.setIgnorePunctuation(false);
    const WordSort sort(kEnglish);
    // Every printable ASCII character from 0x20 through 0x7e, which is 95 in all.
    QString printable;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        printable += QChar(c);
    // A fixed seed keeps the 2000 random texts the same on every run.
    std::mt19937 rng(7);
    QStringList texts;
    for (int i = 0; i < 2000; ++i) {
        QString t;
        // Lengths run from 0 to 4, so empty texts are among the inputs.
        for (int n = int(rng() % 5); n > 0; --n)
            t += printable[int(rng() % unsigned(printable.size()))];
        texts << t;
    }
    // All 95 × 95 = 9025 pairs of characters. The collator's value is reduced to its sign, so
    // sort.compare must return exactly -1, 0 or 1.
    for (const QChar a : printable)
        for (const QChar b : printable) {
            const int want = reference.compare(WordSortText(a), WordSortText(b));
            ASSERT_EQ(sort.compare(a, b), want < 0 ? -1 : (want > 0 ? 1 : 0)) << QString(a).toStdString() << " " << QString(b).toStdString();
        }
    // The expected order is a stable sort of indexes under the reference. Ties keep their input
    // order, as Order must keep them.
    std::vector<int> want(size_t(texts.size()));
    std::iota(want.begin(), want.end(), 0);
    std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
        return reference.compare(WordSortText(texts[a]), WordSortText(texts[b])) < 0;
    });
    EXPECT_EQ(sort.Order(texts), want);
    // one text beyond ASCII sends the whole list to the collation
    EXPECT_EQ(sorted({"Ernie", "\u00c9mile", "Eagle"}), QStringList({"Eagle", "\u00c9mile", "Ernie"}));
    // The accent only breaks ties, so the base letters decide: 'a' before 'b' puts "éa" first.
    EXPECT_LT(sort.compare(QStringLiteral("\u00e9a"), QStringLiteral("eb")), 0);
}

// The key is artist-album-track-title, with the track cut at "/" and padded to two digits: "3/13"
// becomes "03". An empty track drops its part, and an empty album gives back the caption
// unchanged.
TEST(GroupKey, ArtistAlbumTrackTitleOrTheCaption)
{
    // key is the GroupKey expected for that caption and those tags.
    struct Case { const char* caption; const char* artist; const char* album; const char* track; const char* title; const char* key; };
    const Case cases[] = {
        {"Queen - Mustapha", "Queen", "Jazz", "3/13", "Mustapha", "Queen-Jazz-03-Mustapha"},
        {"Queen - Mustapha", "Queen", "Jazz", "", "Mustapha", "Queen-Jazz-Mustapha"},
        {"Queen - Mustapha", "Queen", "", "3", "Mustapha", "Queen - Mustapha"},
        // the caption's parts win over the tags
        {"Freddie - Bicycle Race", "Queen", "Jazz", "12", "Bicycle", "Freddie-Jazz-12-Bicycle Race"},
        // no "-" in the caption: the tags' artist and title
        {"track05", "Queen", "Jazz", "5", "Fat Bottomed Girls", "Queen-Jazz-05-Fat Bottomed Girls"},
        // no artist anywhere: the caption
        {"track05", "", "Jazz", "5", "Fat Bottomed Girls", "track05"},
        {"- Intro", "Queen", "Jazz", "1", "Intro", "- Intro"},
        // a "/" at the front is not a total
        {"Queen - Jealousy", "Queen", "Jazz", "/13", "Jealousy", "Queen-Jazz-/13-Jealousy"},
    };
    for (const Case& c : cases) {
        metadata::TStreamInfo tags;
        tags.Artist = QString::fromUtf8(c.artist);
        tags.Album = QString::fromUtf8(c.album);
        tags.Track = QString::fromUtf8(c.track);
        tags.Title = QString::fromUtf8(c.title);
        // The caption and track are streamed on failure to show which case broke.
        EXPECT_EQ(GroupKey(QString::fromUtf8(c.caption), tags), QString::fromUtf8(c.key)) << c.caption << " " << c.track;
    }
}

TEST(GroupKey, ComputedOnlyForEmptyKeysAndFromTheCaptionForCueTracks)
{
    Lists l;
    Host h;
    // rows(3) makes r0..r2 at /m/r0.mp3../m/r2.mp3 with seven empty-ish sub-items.
    l.rows(3);
    // A location with "|" bounds and a "*" title marks a CUE track. Its key is taken from the
    // caption, without reading tags.
    l.mlist.Item(0)->SubItems[tsLocation] = QStringLiteral("/m/disc.flac|0|2500*Song");
    l.mlist.Item(0)->Caption = QStringLiteral("Band - Song");
    // A row that already has a key is skipped and keeps it.
    l.mlist.Item(1)->SubItems[tsGroupKey] = QStringLiteral("kept");
    QStringList read;
    // The reader records every location it is asked for. It gives artist A, album B, and an empty
    // track and title.
    ASSERT_TRUE(ComputeGroupKeys(l.s, h, [&](const QString& loc) {
        read << loc;
        metadata::TStreamInfo t;
        t.Artist = QStringLiteral("A");
        t.Album = QStringLiteral("B");
        return t;
    }));
    EXPECT_EQ(read, QStringList({"/m/r2.mp3"})) << "only rows without a key that are no CUE track read tags";
    EXPECT_EQ(SubItem(l.mlist.Item(0), tsGroupKey), QStringLiteral("Band - Song"));
    EXPECT_EQ(SubItem(l.mlist.Item(1), tsGroupKey), QStringLiteral("kept"));
    // The empty track is dropped but the empty title still leaves its "-", so the key is "A-B-".
    EXPECT_EQ(SubItem(l.mlist.Item(2), tsGroupKey), QStringLiteral("A-B-"));

    // With the window down and one key still to compute, ComputeGroupKeys returns false.
    h.windowUp = false;
    l.mlist.Item(2)->SubItems[tsGroupKey].clear();
    EXPECT_FALSE(ComputeGroupKeys(l.s, h, [](const QString&) { return metadata::TStreamInfo(); }));
}

// The key always ends in "/". When the folder's last part differs from the list's name, that part
// is replaced: "/m/Music/B" with "Bee" gives "/m/Music/Bee/". An empty folder gives just the name
// and "/".
TEST(PlaylistGroupKey, ListsSortTogetherUnderTheirFoldersParent)
{
    EXPECT_EQ(PlaylistGroupKey(QStringLiteral("/m/Music/A/"), QStringLiteral("A")), QStringLiteral("/m/Music/A/"));
    EXPECT_EQ(PlaylistGroupKey(QStringLiteral("/m/Music/B"), QStringLiteral("Bee")), QStringLiteral("/m/Music/Bee/"));
    EXPECT_EQ(PlaylistGroupKey(QString(), QStringLiteral("New")), QStringLiteral("New/"));

    Lists l;
    Host h;
    h.sort = true;
    // Each entry is a caption and the folder stored in SubItems[1]. SubItems[0] is the list's file
    // path.
    const char* const rows[][2] = {{"Alpha", "/x/Rock/C/"}, {"Zed", "/m/Music/A/"}, {"Mid", "/m/Music/B/"}};
    for (const auto& r : rows) {
        controls::ListItem* row = l.lists.Add();
        row->Caption = QString::fromUtf8(r[0]);
        row->SubItems = QStringList{QStringLiteral("/p/%1.m3u8").arg(row->Caption), QString::fromUtf8(r[1])};
    }
    auto captions = [&] {
        QStringList out;
        for (int i = 0; i < l.lists.Count(); ++i)
            out << l.lists.Item(i)->Caption;
        return out;
    };
    // With true, rows order by key. Mid becomes /m/Music/Mid/, Zed becomes /m/Music/Zed/ and Alpha
    // becomes /x/Rock/Alpha/, so the order is Mid, Zed, Alpha. With false, the captions alone
    // decide.
    ASSERT_TRUE(SortPlaylists(l.s, h, WordSort(kEnglish), true));
    EXPECT_EQ(captions(), QStringList({"Mid", "Zed", "Alpha"}));
    ASSERT_TRUE(SortPlaylists(l.s, h, WordSort(kEnglish), false));
    EXPECT_EQ(captions(), QStringList({"Alpha", "Mid", "Zed"}));
}

// The rows d, b, a, c become a, b, c, d. Each index in the state must be remapped to the new row
// of its list.
TEST(SortPlaylists, CurrentPlayingAndShuffledListsFollowTheirRows)
{
    Lists l;
    Host h;
    h.sort = true;
    for (const char* c : {"d", "b", "a", "c"}) {
        controls::ListItem* row = l.lists.Add();
        row->Caption = QString::fromUtf8(c);
        row->SubItems = QStringList{QStringLiteral("/p/%1.m3u8").arg(row->Caption), QString()};
    }
    // The list's selection and ListIndex both name "b", which stays at row 1 after the sort.
    l.lists.SetItemIndex(1);  // "b"
    l.s.ListIndex = 1;
    l.s.PlayingListIndex = 0;  // "d"
    l.s.ListOrder = {3, 1, 0, 2};  // c b d a
    l.s.ListOrderPos = 1;
    ASSERT_TRUE(SortPlaylists(l.s, h, WordSort(kEnglish), false));
    EXPECT_EQ(l.s.ListIndex, 1);
    // "d" moves from row 0 to row 3.
    EXPECT_EQ(l.s.PlayingListIndex, 3);
    EXPECT_EQ(l.s.ListOrder, std::vector<int>({2, 1, 3, 0})) << "every position names the list it named";

    // With sorting off, SortPlaylists returns false.
    h.sort = false;
    EXPECT_FALSE(SortPlaylists(l.s, h, WordSort(kEnglish), false));
}

// Twenty seeds, each with 3 to 32 rows. Captions are drawn from "t0".."t999", so duplicates and
// digit-as-text orders turn up.
TEST(SortTrackList, EveryPositionOfTheOrderNamesItsRowAfterASort)
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        // Seeding the platform generator fixes the list size, the captions and the shuffle, so the
        // seed in each message reproduces a failure.
        platform::SeedRng(seed);
        Lists l;
        Host h;
        h.sort = h.random = true;
        const int n = 3 + platform::RandomBelow(30);
        for (int i = 0; i < n; ++i) {
            controls::ListItem* r = l.mlist.Add();
            r->Caption = QStringLiteral("t%1").arg(platform::RandomBelow(1000));
            // Seven sub-items, with the row's unique location at index 0.
            r->SubItems = QStringList{QStringLiteral("/m/%1.mp3").arg(i), {}, {}, {}, {}, {}, {}};
        }
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), platform::Rng());
        l.s.PlayOrder = order;
        l.s.OrderPos = platform::RandomBelow(n);
        // The playing row is the one at OrderPos. The next, current and playing indexes and the
        // list's selection all point at it.
        const int playing = order[size_t(l.s.OrderPos)];
        l.s.NextIndex = l.s.CurrentIndex = l.s.PlayingRow = playing;
        l.s.StreamOpen = true;
        l.s.PlayingItem = l.mlist.Item(playing);
        l.mlist.SetItemIndex(playing);
        // The items in play order before the sort. After it, PlayOrder must name the same item at
        // each position.
        std::vector<controls::ListItem*> round;
        for (int e : order)
            round.push_back(l.mlist.Item(e));
        const int pos = l.s.OrderPos;

        ASSERT_TRUE(SortTrackList(l.s, h, WordSort(kEnglish)));
        ASSERT_TRUE(platform::IsPermutation(l.s.PlayOrder, n)) << "seed " << seed;
        // Because the positions keep their items, OrderPos stays where it was.
        EXPECT_EQ(l.s.OrderPos, pos) << "seed " << seed;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(l.mlist.Item(l.s.PlayOrder[size_t(i)]), round[size_t(i)]) << "seed " << seed << " position " << i;
        EXPECT_EQ(l.mlist.Item(l.s.PlayOrder[size_t(pos)]), l.s.PlayingItem);
        EXPECT_EQ(l.s.NextIndex, l.s.PlayingItem->Index());
        EXPECT_EQ(l.s.CurrentIndex, l.s.PlayingItem->Index());
        EXPECT_EQ(l.s.PlayingRow, l.s.PlayingItem->Index());
        // After the sort, neighbouring captions never compare above 0.
        for (int i = 1; i < n; ++i)
            EXPECT_LE(WordSort(kEnglish).compare(l.mlist.Item(i - 1)->Caption, l.mlist.Item(i)->Caption), 0);
    }
}

// With grouping on, rows sort by their group key. The keys b, c, a put r2, r0, r1 in that order.
TEST(SortTrackList, ByGroupKeyQueueClearedAndAnotherListsTrackLeavesTheOrder)
{
    Lists l;
    Host h;
    h.sort = h.grouping = true;
    l.rows(3);
    const char* const keys[] = {"b", "c", "a"};
    for (int i = 0; i < 3; ++i)
        l.mlist.Item(i)->SubItems[tsGroupKey] = QString::fromUtf8(keys[i]);
    // r1 carries a queue mark, and QueueLength counts it.
    l.mlist.Item(1)->SubItems[tsQueueMark] = QStringLiteral("1_");
    l.s.QueueLength = 1;
    l.s.PlayOrder = {0, 1, 2};
    l.s.OrderPos = 0;
    l.s.StreamOpen = true;  // a track of another list plays
    ASSERT_TRUE(SortTrackList(l.s, h, WordSort(kEnglish)));
    EXPECT_EQ(l.captions(), QStringList({"r2", "r0", "r1"}));
    // The sort empties the queue. Its mark is gone from r1, which now sits at row 2.
    EXPECT_EQ(l.s.QueueLength, 0);
    EXPECT_TRUE(SubItem(l.mlist.Item(2), tsQueueMark).isEmpty());
    EXPECT_EQ(l.s.PlayOrder, std::vector<int>({0, 1, 2})) << "another list's order is not this list's";
    // The first sort leaves settingsChanged at 0, and the second raises it to 1.
    EXPECT_EQ(h.settingsChanged, 0);

    // no order in use and Random off: none is kept
    l.s.StreamOpen = false;
    // With no order in use, the second sort keeps OrderPos at -1.
    l.s.OrderPos = -1;
    h.grouping = false;
    ASSERT_TRUE(SortTrackList(l.s, h, WordSort(kEnglish)));
    // With grouping off, the captions decide: r0, r1, r2.
    EXPECT_EQ(l.captions(), QStringList({"r0", "r1", "r2"}));
    EXPECT_EQ(l.s.OrderPos, -1);
    EXPECT_EQ(h.settingsChanged, 1);
}

// The third field puts the marker in front of the title when true and behind it when false. A new
// marker replaces an old one, and an empty marker removes it.
TEST(Rating, StarCommandsPutTheMarkerWhereTheSortWantsIt)
{
    struct Case { const char* caption; const char* marker; bool byRating; const char* result; };
    const Case cases[] = {
        {"Title", "*3", false, "Title*3"},
        {"Title", "*3", true, "*3Title"},
        {"Title*5", "*1", false, "Title*1"},
        {"*5Title", "*1", true, "*1Title"},
        {"Title*3", "", false, "Title"},  // Star0
        {"*3Title", "", true, "Title"},
        {"Title", "", false, "Title"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RateCaption(QString::fromUtf8(c.caption), QString::fromUtf8(c.marker), c.byRating),
                  QString::fromUtf8(c.result))
            << c.caption << " " << c.marker;
    // Title*3 is written 3*Title, read back Title*3, and *3Title once "Sort by rating" is on
    EXPECT_EQ(ConvertRatingMarker(MoveRatingMarker(QStringLiteral("Title*3"), true, false)), QStringLiteral("3*Title"));
    EXPECT_EQ(MoveRatingMarker(ConvertRatingMarker(QStringLiteral("3*Title")), false, false), QStringLiteral("Title*3"));
    EXPECT_EQ(MoveRatingMarker(QStringLiteral("Title*3"), false, true), QStringLiteral("*3Title"));
    // file titles that only look rated lose their first two characters, as stored lists expect
    EXPECT_EQ(ConvertRatingMarker(QStringLiteral("7*X")), QStringLiteral("X"));
    EXPECT_EQ(ConvertRatingMarker(QStringLiteral("*aX")), QStringLiteral("X"));
    // the sort puts the best first and unrated rows last
    EXPECT_EQ(sorted({"Plain", "*3Title", "*1Best", "*2Good"}), QStringList({"*1Best", "*2Good", "*3Title", "Plain"}));

    // The marker is copied from the old caption to the same end of the new one. With no marker in
    // the old caption, the new one is unchanged.
    EXPECT_EQ(CopyRatingMarker(QStringLiteral("New"), QStringLiteral("Old*2")), QStringLiteral("New*2"));
    EXPECT_EQ(CopyRatingMarker(QStringLiteral("New"), QStringLiteral("*2Old")), QStringLiteral("*2New"));
    EXPECT_EQ(CopyRatingMarker(QStringLiteral("New"), QStringLiteral("Old")), QStringLiteral("New"));
}

// A long list's sort takes its keys a slice at a time with the event loop run between: the rows come
// out as a short list of the same keys sorts them, copies of a key in the order they stood, with the
// selection, focus, playing row and play order on their rows; rows changed meanwhile leave the list
// unsorted.
TEST(SortTrackList, ALongListSortsAsAShortOneAndGivesWayToAChangeOfItsRows)
{
    // A file name built from bytes that are not valid UTF-8. It and a variant of it with "2"
    // appended are two of the keys.
    const QString raw = platform::FileNameFromBytes(QByteArray("bad\xff\xfename"));
    // name labels the trace. The keys serve both as captions and as group keys, and grouping
    // selects which of the two the sort uses.
    const struct Case {
        const char* name;
        QStringList keys;
        bool grouping;
    } cases[] = {
        {"captions", {"Zebra", "apple", "It's", "10 songs", "(live)"}, false},
        {"names that are not UTF-8, other scripts", {raw, "\xe6\x98\x9f", "Ärger", "zz", raw + "2"}, false},
        {"group keys of CUE tracks", {"Band-Album-02-Two", "Band-Album-01-One", "Alpha-X-01-Y"}, true},
    };
    const int copies = 22000;  // past a long sort's threshold and a few of its slices, for every case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h;
        h.sort = true;
        h.grouping = c.grouping;
        // A short list of the same keys, sorted the ordinary way, sets the order the long list
        // must reach.
        Lists small;
        for (const QString& k : c.keys) {
            controls::ListItem* r = NewCueTrackRow(small.mlist, QStringLiteral("/m/a.flac|0|20*A"), k);
            SetSubItem(r, tsGroupKey, k);
        }
        ASSERT_TRUE(SortTrackList(small.s, h, WordSort(kEnglish)));
        Lists l;
        // Row i gets key i mod (number of keys) and the unique location /m/i.mp3. For example, 5
        // keys give 110000 rows.
        const int n = int(c.keys.size()) * copies;
        for (int i = 0; i < n; ++i) {
            const QString& k = c.keys[i % c.keys.size()];
            controls::ListItem* r = NewTrackRow(l.mlist, QStringLiteral("/m/%1.mp3").arg(i), k);
            SetSubItem(r, tsGroupKey, k);
        }
        // rows far apart selected, another focused, one playing, the order of a shuffle: each
        // follows its row
        const auto location = [&l](int row) { return SubItem(l.mlist.Item(row), tsLocation); };
        // Rows at the end, near the start and in the middle, so the selection spans the whole
        // list.
        const std::vector<int> picked = {n - 3, 5, n / 2};
        for (int r : picked)
            l.mlist.SelectItem(l.mlist.Item(r), true);
        l.mlist.FocusedIndex = n - 2;
        l.s.StreamOpen = true;
        l.s.PlayingItem = l.mlist.Item(7);
        l.s.PlayingRow = l.s.CurrentIndex = 7;
        l.s.NextIndex = n - 1;
        // Seeding with n makes the shuffle the same on every run of a case.
        std::mt19937 rng(n);
        l.s.PlayOrder.resize(size_t(n));
        std::iota(l.s.PlayOrder.begin(), l.s.PlayOrder.end(), 0);
        std::shuffle(l.s.PlayOrder.begin(), l.s.PlayOrder.end(), rng);
        l.s.OrderPos = 0;
        // Locations are unique and travel with their rows, so they identify rows across the sort
        // better than indexes do.
        QStringList selected, round;
        for (int r : picked)
            selected << location(r);
        for (int e : l.s.PlayOrder)
            round << location(e);
        const QString focused = location(n - 2), next = location(n - 1);
        int turns = 0;
        // Each event-loop turn the sort allows is counted.
        h.onProcessMessages = [&turns] { ++turns; };
        ASSERT_TRUE(SortTrackList(l.s, h, WordSort(kEnglish)));
        EXPECT_GE(turns, 2) << "the event loop ran while the keys were taken";
        // The busy flag must be cleared once the sort has finished.
        EXPECT_FALSE(l.s.ListBusy);
        QStringList want;
        // For each key in the short list's sorted order, its copies follow in their input order.
        // With 5 keys and first = 2, they are /m/2.mp3, /m/7.mp3, /m/12.mp3 and so on.
        for (int k = 0; k < small.mlist.Count(); ++k) {
            const int first = int(c.keys.indexOf(small.mlist.Item(k)->Caption));
            for (int copy = 0; copy < copies; ++copy)
                want << QStringLiteral("/m/%1.mp3").arg(first + copy * int(c.keys.size()));
        }
        EXPECT_TRUE(l.locations() == want);
        QStringList selectedAfter;
        int firstSelected = -1;
        for (int r = 0; r < n; ++r) {
            // Each item's Index() must agree with the row it now sits in.
            ASSERT_EQ(l.mlist.Item(r)->Index(), r);
            if (l.mlist.Item(r)->Selected()) {
                selectedAfter << location(r);
                firstSelected = firstSelected < 0 ? r : firstSelected;
            }
        }
        selected.sort();
        selectedAfter.sort();
        EXPECT_EQ(selectedAfter, selected);
        EXPECT_EQ(l.mlist.SelCount(), int(picked.size()));
        // After the sort, the item index lands on the first selected row.
        EXPECT_EQ(l.mlist.ItemIndex(), firstSelected);
        EXPECT_EQ(location(l.mlist.FocusedIndex), focused);
        EXPECT_EQ(l.s.PlayingRow, l.s.PlayingItem->Index());
        EXPECT_EQ(l.s.CurrentIndex, l.s.PlayingItem->Index());
        EXPECT_EQ(location(l.s.NextIndex), next);
        QStringList roundAfter;
        for (int e : l.s.PlayOrder)
            roundAfter << location(e);
        EXPECT_TRUE(roundAfter == round);
        // The playing state is cleared so the failing sorts below have no playing row to carry.
        l.s.StreamOpen = false;
        l.s.PlayingItem = nullptr;
        l.s.OrderPos = -1;

        // a row deleted while the keys were taken: the rows stay as they stood
        std::vector<int> reversed(static_cast<size_t>(n));
        // Filling through reverse iterators gives n-1, ..., 0. Reorder therefore reverses the
        // list, so it is unsorted before the attempts below.
        std::iota(reversed.rbegin(), reversed.rend(), 0);
        ASSERT_TRUE(l.mlist.Reorder(reversed));
        // The expected rows: the reversed list without its row 1.
        QStringList before = l.locations();
        before.removeAt(1);
        bool deleted = false;
        // Row 1 is deleted at the first turn only. Later turns find deleted already set.
        h.onProcessMessages = [&] {
            if (!deleted)
                l.mlist.Delete(1);
            deleted = true;
        };
        // SortTrackList returns false and leaves the rows as they stood.
        EXPECT_FALSE(SortTrackList(l.s, h, WordSort(kEnglish)));
        EXPECT_TRUE(l.locations() == before);
        EXPECT_FALSE(l.s.ListBusy);

        // a row moved while the worker sorts: as many rows as its order, but not the rows it was made for
        h.onProcessMessages = nullptr;
        // A zero-delay timer queues a move of the first row to the end. It runs once Qt's event
        // loop gets control during the sort.
        QTimer::singleShot(0, [&l] { l.mlist.Move(0, l.mlist.Count() - 1); });
        // The expected rows get the same move.
        before.move(0, before.size() - 1);
        EXPECT_FALSE(SortTrackList(l.s, h, WordSort(kEnglish)));
        EXPECT_TRUE(l.locations() == before);
    }
}
