// Painting cost per layout: a full redraw of a 1000 x 600 window (the compact layouts at their own
// height) in the plain layout, the sidebar, the three all-in-one styles, the now-playing view and the
// three compact modes. Prints the median of 1,000 runs in us per layout.
#include "fixture.h"
#include "median.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    for (const char* name : {"default", "sidebar", "doubanfm", "airplay", "win10", "nowplaying", "mini", "minimalist",
                             "desktoplrc"}) {
        paintfixture::Fixture f;
        if (!paintfixture::MakeFixture(QString::fromLatin1(name), f, 1000, 600, 200)) {
            std::fprintf(stderr, "layout_bench: no fixture %s\n", name);
            return 1;
        }
        const presentation::PaintState& s = f.state;
        QImage buffer = presentation::NewBackBuffer(s.geo.CW, s.geo.CH);
        presentation::RedrawAll(buffer, s);  // warm the font caches
        const double full = benchtiming::MedianMicros(runs, [&](int) { presentation::RedrawAll(buffer, s); });
        std::printf("layout_%s_%dx%d_us %.1f\n", name, s.geo.CW, s.geo.CH, full);
    }
    return 0;
}
