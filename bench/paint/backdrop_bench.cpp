// The blurred backdrop's refresh without a compositor (what Timer3 does when the window moved or the
// desktop background changed): the root background pixmap found, its part under a 1000 x 600 client
// copied from the X server, blurred, and the whole window redrawn over it. Needs an X server with a
// background pixmap (run_backdrop_bench.sh sets one). Prints the median of the runs in ms.
#include "fixture.h"
#include "median.h"

#include "platform/x11_window.h"
#include "presentation/backdrop.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    if (!platform::RootBackgroundPixmap()) {
        std::fprintf(stderr, "no desktop background pixmap on this display\n");
        return 1;
    }
    paintfixture::Fixture f;
    paintfixture::MakeFixture(QStringLiteral("default"), f, 1000, 600, 40);
    f.state.ViewMode = 3;
    QImage layer;
    f.state.backdrop = &layer;
    QImage buffer = presentation::NewBackBuffer(1000, 600);
    const QRect client(40, 30, 1000, 600);
    double worst = 0;
    const double refresh = benchtiming::MedianMicros(runs, [&](int) {
        layer = presentation::BlurredDesktop(platform::GrabPixmap(platform::RootBackgroundPixmap(), client), QRect());
        presentation::RedrawAll(buffer, f.state);
    }, &worst);
    if (layer.isNull()) {
        std::fprintf(stderr, "the desktop background could not be copied\n");
        return 1;
    }
    std::printf("backdrop_refresh_ms %.2f\nbackdrop_refresh_worst_ms %.2f\n", refresh / 1000, worst / 1000);
    return 0;
}
