// Sorting and finding in a list of 10,000 rows: the sort by caption (the word sort, the rows
// reordered and the play order following them), "Find next" through the whole list without a
// match (word and phrase matching), and a Shift+letter jump to the last row. Medians of 21 runs.
//   list_views_bench [ROWS]
#include "../../tools/headless_list_host.h"
#include "library/list_find.h"
#include "library/list_sort.h"
#include "library/track_rows.h"
#include "paint/median.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

namespace {

struct SortingHost : HeadlessListHost {
    // Only SortOn is overridden, to return true; everything else comes from HeadlessListHost.
    bool SortOn() override { return true; }
};

// An odd count, so the median is the single middle run, index 10.
constexpr int kRuns = 21;

const char* const kWords[] = {"Love", "Night", "Blue", "Heart", "Rain", "Fire", "Road", "Home", "Light", "Dream",
                              "Song", "Moon", "River", "Time", "Star", "Gold", "Wild", "Rock", "Summer", "Sky"};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    // The fixed seed gives the same captions on every invocation, so timings are comparable.
    std::mt19937 rng(7);
    auto word = [&] { return QString::fromLatin1(kWords[rng() % std::size(kWords)]); };
    QStringList captions;
    for (int i = 0; i < rows; ++i)
        captions << QStringLiteral("%1 %2's Band - %3 %4 (%5)").arg(word(), word(), word(), word()).arg(rng() % 1000);

    controls::ListView mlist{QStringLiteral("MList")}, lists{QStringLiteral("ListView1")};
    library::ListState s;
    s.MList = &mlist;
    s.ListView1 = &lists;
    SortingHost host;
    const library::WordSort sort;
    // the rows are made afresh for each run; only the sort is timed
    std::vector<double> sortTimes;
    // Each run rebuilds the rows before sorting, so every timed sort starts from the same unsorted
    // list; MedianMicros(1, ...) only times the single call.
    for (int run = 0; run < kRuns; ++run) {
        mlist.Clear();
        for (const QString& c : captions)
            library::NewTrackRow(mlist, QStringLiteral("/m/") + c + QStringLiteral(".mp3"), c);
        // The play order is reset to 0 .. rows - 1 and OrderPos and NextIndex to fixed mid-list
        // rows before each sort.
        s.PlayOrder.resize(size_t(rows));
        std::iota(s.PlayOrder.begin(), s.PlayOrder.end(), 0);
        s.OrderPos = rows / 2;
        s.NextIndex = rows / 3;
        sortTimes.push_back(benchtiming::MedianMicros(1, [&](int) { library::SortTrackList(s, host, sort); }));
    }
    // The 21 sort times are partially ordered so index 10 holds their median.
    std::nth_element(sortTimes.begin(), sortTimes.begin() + kRuns / 2, sortTimes.end());
    const double sortUs = sortTimes[size_t(kRuns / 2)];
    std::printf("sort %d rows by caption: %.2f ms\n", rows, sortUs / 1000);

    // One query as loose words and one quoted, which matcher.phrase() reports as a phrase; no
    // kWords entry contains "zebra", so neither should match.
    for (const char* text : {"zebra crossing", "\"zebra crossing\""}) {
        const library::FindMatcher matcher(QString::fromLatin1(text));
        int found = 0;
        const double us = benchtiming::MedianMicros(kRuns, [&](int) {
            // The captions are copied inside the timed lambda, so the copy counts toward the find
            // time.
            QStringList shown;
            shown.reserve(mlist.Count());
            for (int r = 0; r < mlist.Count(); ++r)
                shown << mlist.Item(r)->Caption;
            found = library::FindNextCaption(shown, 0, matcher);
        });
        std::printf("find next, no match (%s): %.2f ms%s\n", matcher.phrase() ? "phrase" : "words", us / 1000,
                    found < 0 ? "" : " (unexpected match)");
    }

    // No kWords entry starts with Z, so the last row, given a Chinese caption, should be the only
    // one whose pinyin initial of its first two characters is z.
    mlist.Item(rows - 1)->Caption = QStringLiteral("张学友 - 吻别");
    library::LetterJump jump;
    const double jumpUs = benchtiming::MedianMicros(kRuns, [&](int) {
        QList<QChar> initials;
        initials.reserve(mlist.Count());
        for (int r = 0; r < mlist.Count(); ++r)
            initials << library::GetPinyinInitial(mlist.Item(r)->Caption.left(2));
        jump = library::JumpToLetter(initials, u'z', QChar(), -1);
    });
    // Anything but the last row is reported as "(missed it)".
    std::printf("Shift+Z to the last row: %.2f ms%s\n", jumpUs / 1000, jump.row == rows - 1 ? "" : " (missed it)");
    return 0;
}
