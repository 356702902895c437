// The spectrogram's ring laid over the background once and then copied must show exactly what
// blending the whole picture over the background each frame shows.
#include "presentation/painter.h"
#include "presentation/spectrum.h"

#include <gtest/gtest.h>

using namespace presentation;

TEST(SpectrumComposedRing, CopyingTheComposedRingEqualsBlending)
{
    struct Case {
        const char* what;
        int viewMode, trans1, trans2;
        bool roundRect;
    } cases[] = {
        {"translucent fill", 1, 40, 0, false},
        {"frame lines over the top rows", 2, 75, 0, false},
        {"nearly opaque fill", 1, 100, 0, false},
        {"round corners: blended", 1, 75, 0, true},
    };
    const QSize size(300, 60);
    const QRect regions[] = {QRect(QPoint(0, 0), size), QRect(20, 1, 250, 30), QRect(0, 40, 300, 20)};
    std::uint32_t seed = 11;
    auto random = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (const Case& c : cases) {
        SpectrumDisplay d;
        d.Setup(size, size, vmSpectrogram, 1);
        PaintState s;
        s.geo.CW = size.width();
        s.geo.CH = size.height();
        s.ViewMode = c.viewMode;
        s.SliderTrans1 = c.trans1;
        s.SliderTrans2 = c.trans2;
        s.roundRect = c.roundRect;
        s.VisMode = vmSpectrogram;
        s.visBitmap = &d.VisBitmap;
        QImage composed = NewBackBuffer(size.width(), size.height());
        QImage blended = NewBackBuffer(size.width(), size.height());
        for (int frame = 0; frame < 150; ++frame) {
            std::array<float, kFftBins> m{};
            for (float& v : m)
                v = float(random() % 1000) / 1000.0f * 0.3f;
            d.DrawBars(m.data(), Qt::black);
            // frames the window never showed (more than the ring holds), a scheme change, a cleared picture
            if (frame >= 20 && frame < 90)
                continue;
            if (frame == 100)
                s.palette.FormColor = QColor(30, 140, 60);
            if (frame == 120)
                d.Clear();
            s.visRowShift = d.RowShift();
            s.visScrollRows = d.ScrollRows();
            for (const QRect& r : regions) {
                s.visComposed = d.Composed();
                PaintRegion(composed, s, r, PartVisualisation);
                s.visComposed = nullptr;
                PaintRegion(blended, s, r, PartVisualisation);
                ASSERT_EQ(composed, blended) << c.what << ", frame " << frame << ", region " << r.y();
            }
        }
    }
}

TEST(SpectrumComposedRing, OnlyTheSpectrogramKeepsASecondPicture)
{
    const QSize size(300, 60);
    SpectrumDisplay d;
    for (int mode : {vmBars, vmWave})
        d.Setup(size, size, mode, 1);
    EXPECT_FALSE(d.Composed()->HoldsPicture()) << "the wave and the bars are never composed";
    d.Setup(size, size, vmSpectrogram, 1);
    EXPECT_TRUE(d.Composed()->HoldsPicture()) << "made before the spectrogram's first frame";
    d.Setup(size, size, vmWave, 1);
    EXPECT_FALSE(d.Composed()->HoldsPicture()) << "let go when the spectrogram is left";
}
