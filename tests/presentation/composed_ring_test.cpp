// The spectrogram's ring laid over the background once and then copied must show exactly what
// blending the whole picture over the background each frame shows.
#include "presentation/painter.h"
#include "presentation/spectrum.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace presentation;

namespace {

PaintState RingState(SpectrumDisplay& d, QSize size, int viewMode, int trans1)
{
    PaintState s;
    s.geo.CW = size.width();
    s.geo.CH = size.height();
    s.ViewMode = viewMode;
    s.SliderTrans1 = trans1;
    s.VisMode = vmSpectrogram;
    s.visBitmap = &d.VisBitmap;
    return s;
}

// A frame of random magnitudes.
template <typename Random>
void DrawNoise(SpectrumDisplay& d, Random& random)
{
    std::array<float, kFftBins> m{};
    for (float& v : m)
        v = float(random() % 1000) / 1000.0f * 0.3f;
    d.DrawBars(m.data(), Qt::black);
}

}  // namespace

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
        PaintState s = RingState(d, size, c.viewMode, c.trans1);
        s.SliderTrans2 = c.trans2;
        s.roundRect = c.roundRect;
        QImage composed = NewBackBuffer(size.width(), size.height());
        QImage blended = NewBackBuffer(size.width(), size.height());
        for (int frame = 0; frame < 150; ++frame) {
            DrawNoise(d, random);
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

// A frame moves the rows the buffer already shows down in it and copies only the new ones: what shows
// must equal painting the picture the long way, also when frames went unshown, the ring was cleared or
// something else wrote to the buffer in between.
TEST(SpectrumComposedRing, ScrollingTheShownRowsEqualsBlending)
{
    struct Case {
        const char* what;
        int viewMode;
        QRect region;
    } cases[] = {
        {"the whole panel", 1, QRect(0, 0, 300, 60)},
        {"frame lines over the top rows", 2, QRect(0, 0, 300, 60)},
        {"a band of the box", 1, QRect(0, 10, 300, 35)},
    };
    const QSize size(300, 60);
    std::uint32_t seed = 5;
    auto random = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (const Case& c : cases) {
        SpectrumDisplay d;
        d.Setup(size, size, vmSpectrogram, 1);
        PaintState s = RingState(d, size, c.viewMode, 40);
        QImage scrolled = NewBackBuffer(size.width(), size.height());
        QImage blended = NewBackBuffer(size.width(), size.height());
        QImage other = NewBackBuffer(size.width(), size.height());
        for (int frame = 0; frame < 200; ++frame) {
            DrawNoise(d, random);
            const bool unshown = (frame >= 30 && frame < 33) || (frame >= 60 && frame < 130);  // a few, then more than the ring
            if (unshown)
                continue;
            if (frame == 140)
                d.Clear();
            if (frame == 150 || frame == 170) {  // another paint over the panel, in both buffers
                for (QImage* img : {&scrolled, &blended}) {
                    QPainter p(img);
                    p.fillRect(QRect(40, 5, 100, 30), QColor(250, 0, 0));
                }
            }
            s.visRowShift = d.RowShift();
            s.visScrollRows = d.ScrollRows();
            s.visComposed = d.Composed();
            if (frame == 160)  // the ring painted into another buffer: this one shows an older frame
                PaintRegion(other, s, c.region, PartVisualisation);
            else
                PaintRegion(scrolled, s, c.region, PartVisualisation);
            s.visComposed = nullptr;
            PaintRegion(blended, s, c.region, PartVisualisation);
            if (frame == 160)
                continue;
            ASSERT_EQ(scrolled, blended) << c.what << ", frame " << frame;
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
