// Painting cost: a full redraw of a 1000 x 600 window with 40 visible rows, and a repaint of the
// progress strip alone (what the 100 ms ticker asks for). Prints the median of 1,000 runs in us.
#include "fixture.h"
#include "median.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

using benchtiming::MedianMicros;

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    paintfixture::Fixture f;
    // 600 high: (563 - 4) div 19 = 29 rows fit at 19 px; 40 visible rows need the 14 px rows of a
    // smaller font, so the list is measured with 40 rows drawn.
    paintfixture::MakeFixture(QStringLiteral("default"), f, 1000, 600, 200);
    presentation::PaintState& s = f.state;
    s.font.setPixelSize(10);
    s.geo.RowHeight = 14;
    presentation::ArrangeLayout(s.geo);
    paintfixture::ApplyFontMetrics(s);
    const int visible = (s.geo.MList.height() - 4) / s.geo.RowHeight + 1;
    QImage buffer = presentation::NewBackBuffer(1000, 600);
    presentation::RedrawAll(buffer, s);  // warm the font caches

    const double full = MedianMicros(runs, [&](int) { presentation::RedrawAll(buffer, s); });
    const QRect strip(0, 0, s.geo.CW, s.geo.lbProgress.height());
    const double progress = MedianMicros(runs, [&](int i) {
        s.Gauge1.moveLeft(i % (s.geo.CW - 3));
        presentation::PaintRegion(buffer, s, strip, presentation::PartTitle);
    });
    s.ViewMode = 2;  // outlined text: eight outline copies under every text
    const double outlined = MedianMicros(runs, [&](int) { presentation::RedrawAll(buffer, s); });
    // texts never painted before (a scroll to new rows, a new colour scheme): nothing comes from the store
    const double cold = MedianMicros(std::max(runs / 10, 1), [&](int) {
        presentation::ClearTextCache();
        presentation::RedrawAll(buffer, s);
    });
    std::printf("rows_visible %d\nfull_redraw_us %.1f\nprogress_strip_us %.1f\nfull_redraw_outlined_us %.1f\n"
                "full_redraw_outlined_new_texts_us %.1f\n",
                visible, full, progress, outlined, cold);
    return 0;
}
