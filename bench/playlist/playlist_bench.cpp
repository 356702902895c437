// Loads and saves one playlist several times; prints the best times in ms per 10,000 rows.
//   playlist_bench FILE.m3u8 [REPEATS]
#include "library/playlist_file.h"
#include "../../tools/headless_list_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: playlist_bench FILE.m3u8 [REPEATS]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    // At least one repeat, five by default.
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    controls::ListView mlist, lists;
    library::ListState s;
    s.MList = &mlist;
    s.ListView1 = &lists;
    HeadlessListHost h;
    // The best times start huge so the first measurement always replaces them.
    double bestLoad = 1e18, bestSave = 1e18;
    int rows = 0;
    for (int i = 0; i < repeats; ++i) {
        // Each repeat starts from an empty list so every load does the same work.
        mlist.Clear();
        controls::ListView::ReleaseDetached();
        s.PlaylistFile = file;
        s.PlaylistChanged = false;
        QElapsedTimer t;
        t.start();
        if (!library::LoadPlaylist(s, h, nullptr)) {  // a clean list: nothing to save
            std::fprintf(stderr, "playlist_bench: %s gave no rows\n", argv[1]);
            return 1;
        }
        bestLoad = std::min(bestLoad, t.nsecsElapsed() / 1e6);
        // A load that leaves the list marked changed ends the run with status 1, since the saved
        // copy would not match the input.
        if (s.PlaylistChanged) {
            std::fprintf(stderr, "playlist_bench: the list was not clean (missing entries?)\n");
            return 1;
        }
        rows = mlist.Count();
        // The save goes to FILE.m3u8.saved beside the input, which is removed after the last
        // repeat, so the input itself is never written.
        s.PlaylistFile = file + QStringLiteral(".saved");
        s.PlaylistChanged = true;
        t.restart();
        if (!library::SavePlaylist(s, h))
            return 1;
        bestSave = std::min(bestSave, t.nsecsElapsed() / 1e6);
    }
    QFile::remove(file + QStringLiteral(".saved"));
    // For 2,500 rows the factor is 4, so a 30 ms load prints 120 ms per 10k; max(rows, 1) keeps an
    // empty count from dividing by zero.
    const double per = 10000.0 / std::max(rows, 1);
    std::printf("rows %d\nload_ms %.1f\nsave_ms %.1f\nload_ms_per_10k %.2f\nsave_ms_per_10k %.2f\n", rows, bestLoad,
                bestSave, bestLoad * per, bestSave * per);
    return 0;
}
