// The lists of the started window (offscreen, no-sound output) with 10,000 rows: a wheel notch over
// the track list until the back buffer holds the scrolled rows (1000 x 600 window; median of 201),
// and the current list's summary of 10,000 symlinks to one tagged 10 s MP3: the time until it is
// in and the main thread's longest stall meanwhile (medians of 5).
//   list_views_window_bench [ROWS]
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "paint/median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kWheelRuns = 201;
constexpr int kWidth = 1000, kHeight = 600;
constexpr int kSummaryRuns = 5;
constexpr int kSummaryLimitMs = 60000;
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    AppFolders folders;
    qputenv("XDG_DATA_HOME", (folders.tmp.path() + "/data").toUtf8());
    testsupport::WriteAll(folders.app + "tavix.ini", "[main]\r\n");

    const QString mp3 = folders.music + "tone.mp3";
    if (testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-metadata",
                                    "artist=Bench", "-metadata", "title=Tone", "-y", mp3})
        != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    QStringList links;
    for (int i = 0; i < rows; ++i) {
        links << folders.music + QStringLiteral("link %1.mp3").arg(i);
        QFile::link(mp3, links.back());
    }

    StartedForm w;
    TMainForm& m = w.main;
    m.resize(kWidth, kHeight);
    m.show();
    w.rows(links);
    m.ArrangeLayout();
    m.UpdateThumb(&m.MList);
    m.RedrawAll();
    m.LayeredMode = true;  // as on a compositing desktop: the painter fills the back buffer
    m.NormalClientWidth = kWidth;
    m.NormalClientHeight = kHeight;
    m.RecreateBackBuffer();
    m.FocusedList = &m.MList;

    const QRect list = m.ListWindowRect(m.MList);
    const QPointF at(list.left() + 40, list.top() + 40);
    double worstNotch = 0;
    const double notch = benchtiming::MedianMicros(
        kWheelRuns,
        [&](int i) {
            // down the list and back, so every notch really scrolls
            const int dir = (i / 20) % 2 == 0 ? -1 : 1;
            QWheelEvent e(at, m.mapToGlobal(at), QPoint(), QPoint(0, dir * 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(&m, &e);
        },
        &worstNotch);
    std::printf("wheel notch to back buffer (%d rows, %dx%d): median %.2f ms, worst %.2f ms\n", rows, kWidth, kHeight,
                notch / 1000, worstNotch / 1000);

    ListItem* current = m.ListView1.Add();
    current->Caption = QStringLiteral("bench");
    m.ListIndex = 0;
    std::vector<double> totals, stalls;
    for (int run = 0; run < kSummaryRuns; ++run) {
        m.DropListSummary();
        QElapsedTimer clock;
        std::vector<qint64> loopRuns;
        QTimer probe;  // fires whenever the event loop runs
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] { loopRuns.push_back(clock.nsecsElapsed()); });
        probe.start();
        clock.start();
        loopRuns.push_back(0);
        m.HintedPlaylistRow = -1;
        m.ListView1MouseMove(0, false);  // the pointer comes to rest on the current list's row
        while (m.ListSummary.isEmpty() && clock.elapsed() < kSummaryLimitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 total = clock.nsecsElapsed();
        loopRuns.push_back(total);
        qint64 stall = 0;
        for (size_t i = 1; i < loopRuns.size(); ++i)
            stall = std::max(stall, loopRuns[i] - loopRuns[i - 1]);
        totals.push_back(total / 1e6);
        stalls.push_back(stall / 1e6);
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    std::printf("summary of %d symlinks: \"%s\", median %.0f ms (of %d), longest main-thread stall median %.1f ms, "
                "worst %.1f ms\n",
                rows, qPrintable(m.ListSummary), median(totals), kSummaryRuns, median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));
    m.StopSummaryWorker();
    return 0;
}
