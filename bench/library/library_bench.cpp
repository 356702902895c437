// A folder tree dropped on an empty started window (offscreen platform, no-sound output) with
// "Include subdirs" and "Mod filenames" on: the time until every list is saved (its background write
// landed), the longest gap between event-loop runs and the repaints during the add.
//   library_bench FOLDER [bydir]
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "platform/background_write.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: library_bench FOLDER [bydir]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool byDir = argc > 2 && QByteArray(argv[2]) == "bydir";
    AppFolders folders;
    qputenv("XDG_DATA_HOME", (folders.tmp.path() + "/data").toUtf8());
    testsupport::WriteAll(folders.app + "tavix.ini", "[main]\r\n");
    StartedForm w;
    w.options.cbSubdir.setChecked(true);
    w.options.cbRename.setChecked(true);
    w.options.cbByDir.setChecked(byDir);

    QElapsedTimer clock;
    std::vector<qint64> loopRuns, repaints;
    QTimer probe;  // fires whenever the event loop runs
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] { loopRuns.push_back(clock.nsecsElapsed()); });
    w.main.OnStep = [&](const QString& step) {
        if (step == QLatin1String("RedrawAll"))
            repaints.push_back(clock.nsecsElapsed());
    };

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.main, &enter);
    probe.start();
    clock.start();
    loopRuns.push_back(0);
    repaints.push_back(0);
    QCoreApplication::sendEvent(&w.main, &drop);
    const qint64 dropped = clock.nsecsElapsed();
    const size_t runsInDrop = loopRuns.size() - 1;
    // the list's write lands in the background: the event loop runs on until it is on disk
    std::atomic<bool> saved = false;
    std::thread waiter([&saved] {
        platform::WaitForBackgroundWrites();
        saved = true;
    });
    while (!saved)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    waiter.join();
    const qint64 total = clock.nsecsElapsed();
    loopRuns.push_back(total);
    repaints.push_back(total);
    probe.stop();
    w.main.OnStep = nullptr;

    // the longest gap and the time (ms from the drop) it ended at
    auto longestGap = [](const std::vector<qint64>& t) {
        qint64 gap = 0, at = 0;
        for (size_t i = 1; i < t.size(); ++i)
            if (t[i] - t[i - 1] > gap) {
                gap = t[i] - t[i - 1];
                at = t[i];
            }
        return std::pair<double, double>(gap / 1e6, at / 1e6);
    };
    const int lists = int(QDir(folders.app + "playlists").entryList({"*.m3u8"}, QDir::Files).size());
    std::printf("drop of %s (By directories %s): %d rows in the current list, %d list files, %.1f ms "
                "(%.1f ms until the drop returned)\n",
                argv[1], byDir ? "on" : "off", w.main.MList.Count(), lists, total / 1e6, dropped / 1e6);
    const auto [loopGap, loopAt] = longestGap(loopRuns);
    const auto [paintGap, paintAt] = longestGap(repaints);
    std::printf("  event loop ran %zu times during the drop, longest gap %.1f ms (ending at %.1f ms)\n", runsInDrop,
                loopGap, loopAt);
    std::printf("  repaints %zu, longest gap between repaints %.1f ms (ending at %.1f ms)\n", repaints.size() - 2,
                paintGap, paintAt);
    return 0;
}
