// The built-in display: geometry, level hold, bar grouping, caps, fillings, wave trail.
#include "presentation/painter.h"
#include "presentation/spectrum.h"

#include "support/test_support.h"

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace presentation;

namespace {

// This is an all-zero frame, used to let levels and caps fall.
std::array<float, kFftBins> Silence() { return {}; }

// Pixels of a column (x) that are not transparent, from the bottom up.
int LitHeight(const QImage& img, int x, int height)
{
    int n = 0;
    // The loop stops at the first transparent pixel, so only the unbroken run from the bottom row
    // counts.
    for (int y = height - 1; y >= 0 && qAlpha(img.pixel(x, y)) > 0; --y)
        ++n;
    return n;
}

}  // namespace

TEST(SpectrumGeometry, BarsStyle3SpectrogramWaveAndTinyPanels)
{
    // In these cases boxLeft centres the box at (P - boxWidth) / 2. For example, (320 - 300) / 2 =
    // 10 and (2000 - 1024) / 2 = 488. A 10-pixel panel still gets 24 one-pixel bars, so left
    // becomes (10 - 24) / 2 = -7. Plain and dotted bars have a box of H - 1, while the gradient,
    // spectrogram and wave cases get H.
    struct Case {
        const char* what;
        int mode, sub, P, H;
        int count, width, box, left, boxHeight;
    } cases[] = {
        {"24 bars of 12 in 300", vmBars, bsPlain, 300, 100, 24, 12, 288, 6, 99},
        {"a 25th bar fits in 320", vmBars, bsPlain, 320, 100, 25, 12, 300, 10, 99},
        {"gradient keeps the full height", vmBars, bsGradient, 300, 100, 24, 12, 288, 6, 100},
        {"dotted columns of 2", vmBars, bsDotted, 101, 100, 50, 2, 100, 0, 99},
        {"dotted columns stop at 512", vmBars, bsDotted, 2000, 100, 512, 2, 1024, 488, 99},
        {"spectrogram one pixel per bin", vmSpectrogram, 1, 600, 100, 512, 1, 512, 44, 100},
        {"spectrogram narrower than 512", vmSpectrogram, 1, 300, 100, 300, 1, 300, 0, 100},
        {"wave of width 3", vmWave, 1, 1026, 100, 0, 3, 1024, 1, 100},
        {"bars in 10 pixels are 1 wide", vmBars, bsPlain, 10, 100, 24, 1, 24, -7, 99},
    };
    for (const Case& c : cases) {
        const SpectrumGeometry g = ComputeSpectrumGeometry(c.P, c.H, c.mode, c.sub);
        EXPECT_EQ(g.barCount, c.count) << c.what;
        EXPECT_EQ(g.barWidth, c.width) << c.what;
        EXPECT_EQ(g.boxWidth, c.box) << c.what;
        EXPECT_EQ(g.boxLeft, c.left) << c.what;
        EXPECT_EQ(g.boxHeight, c.boxHeight) << c.what;
    }
}

TEST(SpectrumGeometry, CollapsedPanelDrawsNothing)
{
    // A height of 1 collapses the panel just as 0 and -5 do, so SpectrumHeight is 0 in every case.
    for (int h : {1, 0, -5}) {
        SpectrumDisplay d;
        d.Setup(QSize(300, 200), QSize(300, h), vmBars, bsPlain);
        EXPECT_EQ(d.SpectrumHeight, 0) << h;
        EXPECT_TRUE(d.GradientBitmap.isNull() && d.StripeBitmap.isNull()) << "no zero-height fillings";
        std::array<float, kFftBins> loud;
        loud.fill(1.0f);
        EXPECT_FALSE(d.DrawBars(loud.data(), Qt::black)) << "a collapsed panel is not repainted";
    }
    // A gradient of height 0 has no rows, and a stripe bitmap of height 0 is null.
    EXPECT_TRUE(GradientRows(0).empty());
    EXPECT_TRUE(MakeStripeBitmap(12, 0).isNull());
}

TEST(SpectrumLevels, HoldFallsByTwoAndAFailedReadResets)
{
    std::array<float, kFftBins> m{};
    // 0.2875 is the level 92, the top level, and BarHeight maps 92 to the full 99 pixels.
    m[5] = 0.2875f;  // level 92: a full bar
    std::array<std::uint16_t, kFftBins> held{};
    HoldLevels(m.data(), held);
    EXPECT_EQ(held[5], 92);
    EXPECT_EQ(BarHeight(held[5], 99), 99);
    EXPECT_EQ(BarHeight(200, 99), 99) << "a value above 92 is capped at the bar's height";
    const auto silence = Silence();
    int ticks = 0;
    // The held level drops by 2 per silent call, so 92 / 2 = 46 calls reach 0. The limit of 100
    // ends the loop if it never does.
    while (held[5] > 0 && ticks < 100) {
        HoldLevels(silence.data(), held);
        ++ticks;
    }
    EXPECT_EQ(ticks, 46) << "the held level needs 46 ticks (about 1.5 s) to fall";

    SpectrumDisplay d;
    d.Setup(QSize(300, 100), QSize(300, 100), vmBars, bsPlain);
    ASSERT_TRUE(d.DrawBars(m.data(), Qt::black));
    const QImage before = d.VisBitmap;
    // A null frame returns false without touching VisBitmap.
    EXPECT_FALSE(d.DrawBars(nullptr, Qt::black)) << "no data: nothing is redrawn";
    EXPECT_EQ(d.BinPeaks[5], 0) << "no data: the levels reset at once";
    EXPECT_EQ(d.VisBitmap, before) << "no data: the picture keeps its last frame";
}

TEST(SpectrumLevels, BarsTakeTheLoudestOfTheirBins)
{
    // Bar 1 holds bin 1 alone, bar 7 holds bins 19-24, and bar 25 holds bins 157-180. Bin 0 and
    // bins above 180 belong to no bar.
    EXPECT_EQ(FirstBinOfBar(1), 1);
    EXPECT_EQ(LastBinOfBar(1), 1);
    EXPECT_EQ(FirstBinOfBar(7), 19);
    EXPECT_EQ(LastBinOfBar(7), 24);
    EXPECT_EQ(FirstBinOfBar(25), 157);
    EXPECT_EQ(LastBinOfBar(25), 180);

    struct Case {
        int bin, bar;  // bar 0: no bar shows it
    } cases[] = {{4, 4}, {180, 25}, {0, 0}, {181, 0}};
    for (const Case& c : cases) {
        SpectrumDisplay d;
        d.Setup(QSize(320, 100), QSize(320, 100), vmBars, bsPlain);
        std::array<float, kFftBins> m{};
        m[size_t(c.bin)] = 0.2875f;
        d.DrawBars(m.data(), Qt::black);
        // The first column of bar j is boxLeft + (j - 1) * barWidth. Only the bar that holds the
        // loud bin is lit to the full height.
        for (int bar = 1; bar <= d.geo.barCount; ++bar) {
            const int x = d.geo.boxLeft + (bar - 1) * d.geo.barWidth;
            EXPECT_EQ(LitHeight(d.VisBitmap, x, d.SpectrumHeight), bar == c.bar ? d.SpectrumHeight : 0)
                << "bin " << c.bin << ", bar " << bar;
        }
        EXPECT_EQ(d.BinPeaks[size_t(LastBinOfBar(4))], c.bin == 6 ? 92 : 0)
            << "a bar's maximum goes to the tick's copy, not to the held levels";
    }
}

TEST(SpectrumCaps, HoldForEightTicksThenFallFaster)
{
    SpectrumDisplay d;
    d.Setup(QSize(300, 100), QSize(300, 100), vmBars, bsPlain);
    std::array<float, kFftBins> m{};
    m[1] = 0.2875f;
    d.DrawBars(m.data(), Qt::black);
    // Bin 1 drives bar 1, whose cap is stored in PeakCaps[0].
    EXPECT_FLOAT_EQ(d.PeakCaps[0], 99.01f) << "a cap is pushed to just above the bar";
    // the level falls by 2 a tick, so the bar drops below its cap at once
    const auto silence = Silence();
    std::vector<float> caps;
    for (int i = 0; i < 12; ++i) {
        d.DrawBars(silence.data(), Qt::black);
        caps.push_back(d.PeakCaps[0]);
    }
    // The first nine silent ticks keep the cap at 99.01. After that, each tick drops it by 0.4
    // more than the last: 0.4, then 0.8 for a total of 1.2, then 1.2 for a total of 2.4.
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(caps[size_t(i)], 99.01f) << "tick " << i + 1 << " holds the cap";
    EXPECT_NEAR(caps[9], 99.01f - 0.4f, 1e-4);
    EXPECT_NEAR(caps[10], 99.01f - 1.2f, 1e-4);
    EXPECT_NEAR(caps[11], 99.01f - 2.4f, 1e-4);
    // the plain style draws its cap in blue, two rows high, one pixel short of the bar's width
    const int x = d.geo.boxLeft, y = d.SpectrumHeight - int(caps[10]);
    EXPECT_EQ(d.VisBitmap.pixel(x, y), kPlainCapColour);
    EXPECT_EQ(d.VisBitmap.pixel(x + d.geo.barWidth - 2, y), kPlainCapColour);
    EXPECT_EQ(qAlpha(d.VisBitmap.pixel(x + d.geo.barWidth - 1, y)), 0);
}

TEST(SpectrumFillings, GradientAndStripes)
{
    const std::vector<QRgb> g = GradientRows(100);
    ASSERT_EQ(g.size(), 100u);
    // Each row is fully coloured with alpha 254, and green never goes below 95.
    EXPECT_EQ(g[0], qRgba(255, 95, 95, 254)) << "red at the top";
    EXPECT_EQ(g[25], qRgba(255, 255, 95, 254)) << "yellow at a quarter";
    EXPECT_EQ(qBlue(g[99]), 255) << "blue at the bottom";
    EXPECT_EQ(qRed(g[99]), 95);
    for (QRgb c : g)
        EXPECT_GE(qGreen(c), 95);

    // The stripe bitmap is 3 wide and 9 high. From the bottom, rows 0 and 1 are lit and row 2 is
    // clear, and this repeats, so every third row is a gap.
    const QImage s = MakeStripeBitmap(3, 9);
    for (int i = 0; i < 9; ++i)  // i counts from the bottom row
        EXPECT_EQ(s.pixel(1, 8 - i), (i + 1) % 3 ? kStripeColour : 0u) << "row " << i << " from the bottom";
}

TEST(SpectrumStyles, EachStyleFillsItsBarItsWay)
{
    std::array<float, kFftBins> m{};
    // Half of the full-level value gives a bar about half the height.
    m[20] = 0.2875f / 2;  // bar 7 at half height, bin 20 for the one-bin columns
    for (int style : {bsPlain, bsGradient, bsDotted, bsStriped}) {
        SpectrumDisplay d;
        d.Setup(QSize(300, 101), QSize(300, 101), vmBars, style);
        ASSERT_TRUE(d.DrawBars(m.data(), QColor(10, 20, 30)));
        const int H = d.SpectrumHeight;
        // In these tests dotted columns show one bin each, with column j holding bin j - 1, as the
        // snapshot test also uses (bin 23 in column 24). So bin 20 is column 21, while the grouped
        // styles show it in bar 7 (bins 19-24).
        const int col = style == bsDotted ? 21 : 7;
        const int x = d.geo.boxLeft + (col - 1) * d.geo.barWidth;
        const QRgb bottom = d.VisBitmap.pixel(x, H - 1);
        switch (style) {
        case bsPlain:
            EXPECT_EQ(bottom, kPlainBarColour);
            EXPECT_EQ(qAlpha(d.VisBitmap.pixel(x + d.geo.barWidth - 1, H - 1)), 0) << "a one-pixel gap";
            break;
        case bsGradient:
            EXPECT_GT(qBlue(bottom), 240) << "blue at the bottom";
            EXPECT_LT(qRed(bottom), 100);
            EXPECT_NE(qAlpha(d.VisBitmap.pixel(x + d.geo.barWidth - 1, H - 1)), 0) << "no gap";
            break;
        case bsDotted:
            EXPECT_NE(qAlpha(bottom), 0) << "the bottom row is lit";
            EXPECT_EQ(qAlpha(d.VisBitmap.pixel(x, H - 2)), 0) << "every other row";
            EXPECT_EQ(qAlpha(d.VisBitmap.pixel(x + 1, H - 1)), 0) << "one pixel wide";
            break;
        case bsStriped:
            EXPECT_EQ(bottom, kStripeColour);
            EXPECT_EQ(qAlpha(d.VisBitmap.pixel(x, H - 3)), 0) << "every third row is a gap";
            break;
        }
    }
}

TEST(SpectrumStyles, SpectrogramScrollsDown)
{
    SpectrumDisplay d;
    // The spectrogram has one column per bin starting at bin 0, so bin 23 is the column boxLeft +
    // 23. Each frame's new row enters at row 0 of Picture().
    d.Setup(QSize(600, 50), QSize(600, 50), vmSpectrogram, 1);
    std::array<float, kFftBins> m{};
    m[23] = 0.2875f;
    d.DrawBars(m.data(), Qt::black);
    const int x = d.geo.boxLeft + 23;
    EXPECT_EQ(d.Picture().pixel(x, 0), qPremultiply(d.Gradient[0])) << "a full level is red";
    const auto silence = Silence();
    d.DrawBars(silence.data(), Qt::black);
    EXPECT_EQ(d.Picture().pixel(x, 1), qPremultiply(d.Gradient[0])) << "the row moved down by one";
    EXPECT_NE(d.Picture().pixel(x, 0), qPremultiply(d.Gradient[0]));
    // the painter shows the ring's rows in order from wherever it starts
    PaintState s;
    s.geo.CW = 600;
    s.geo.CH = 50;
    s.visBitmap = &d.VisBitmap;
    s.visRowShift = d.RowShift();
    s.visScrollRows = d.ScrollRows();
    const QRect acrossTheSeam(50, 1, 500, 30);  // a part repainted alone, from both ends of the ring
    QImage painted = NewBackBuffer(600, 50), expected = NewBackBuffer(600, 50);
    PaintRegion(painted, s, acrossTheSeam, PartVisualisation);
    const QImage picture = d.Picture();
    s.visBitmap = &picture;
    s.visRowShift = s.visScrollRows = 0;
    PaintRegion(expected, s, acrossTheSeam, PartVisualisation);
    // A nonzero shift shows the ring has really turned, so the repainted part does cross the seam.
    EXPECT_NE(d.RowShift(), 0);
    EXPECT_EQ(painted, expected);
    // round the ring: the line reaches the bottom row, then leaves the picture
    for (int i = 0; i < 48; ++i)
        d.DrawBars(silence.data(), Qt::black);
    EXPECT_EQ(d.Picture().pixel(x, 49), qPremultiply(d.Gradient[0])) << "the line reached the bottom row";
    d.DrawBars(silence.data(), Qt::black);
    EXPECT_NE(d.Picture().pixel(x, 49), qPremultiply(d.Gradient[0])) << "and then left it";
}

TEST(SpectrumWave, AlphasWidthsAndTheTrail)
{
    const int alphas[] = {15, 31, 63, 127, 255};
    // The alpha for block k is 2^(k + 4) - 1, from 15 for the oldest block to 255 for the newest.
    for (int k = 0; k < kWaveBlocks; ++k)
        EXPECT_EQ(WaveAlpha(k), alphas[k]);

    SpectrumDisplay d;
    d.Setup(QSize(1026, 100), QSize(1026, 100), vmWave, 1);
    std::array<float, kWaveSamples> s{};
    s.fill(0.1f);
    EXPECT_TRUE(d.DrawWave(s.data()));
    // The newest block goes into the last slot, WaveHistory[4], and the slots before it are still
    // silent.
    EXPECT_FLOAT_EQ(d.WaveHistory[4][0], 0.1f);
    EXPECT_FLOAT_EQ(d.WaveHistory[3][0], 0.0f);
    // newest block: 0.1 x 75 x 3 below the middle, drawn opaque with a 1-pixel pen
    EXPECT_GT(qAlpha(d.VisBitmap.pixel(500, 50 + 22)), 200);
    // the silent blocks before it: a faint line across the middle
    const int mid = qAlpha(d.VisBitmap.pixel(500, 50));
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 200);
    s.fill(0);
    // The history still shifts by one block, so the 0.1 block moves from slot 4 to slot 3.
    EXPECT_FALSE(d.DrawWave(nullptr)) << "a failed read draws nothing";
    EXPECT_FLOAT_EQ(d.WaveHistory[3][0], 0.1f) << "but the history moved on";
}

namespace {

// Every pixel that differs between two pictures lies in one of the rectangles.
bool ChangesCovered(const QImage& before, const QImage& after, const std::vector<QRect>& rects)
{
    // The two images are compared pixel by pixel over the size of `after`. The first changed pixel
    // outside every rectangle returns false.
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)
                && std::none_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.contains(x, y); }))
                return false;
    return true;
}

}  // namespace

// A frame redraws only what moved: the picture must equal a whole redraw of the same frame, and the
// changed rectangles must hold every pixel that changed (the window repaints only those).
TEST(SpectrumFrames, DrawingWhatMovedEqualsAWholeRedraw)
{
    std::uint32_t seed = 7;
    // This is a linear congruential generator with a fixed seed, so every run feeds the same
    // frames. The shift by 8 drops the weakest low bits.
    auto random = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int style : {bsPlain, bsGradient, bsDotted, bsStriped}) {
        SpectrumDisplay d;
        d.Setup(QSize(300, 101), QSize(300, 101), vmBars, style);
        for (int frame = 0; frame < 80; ++frame) {
            std::array<float, kFftBins> m{};
            // loud and quiet stretches, so bars jump, fall and leave their caps behind
            if (frame % 20 < 12)
                for (float& v : m)
                    v = float(random() % 1000) / 1000.0f * 0.3f;
            // The copy carries the same levels and caps, but its bitmap is cleared and its record
            // of what was drawn is forgotten. Its DrawBars therefore repaints everything, and that
            // is the reference.
            SpectrumDisplay whole = d;
            whole.VisBitmap.fill(Qt::transparent);
            whole.ForgetDrawn();
            const QImage before = d.VisBitmap.copy();
            // From frame 60 the colour changes, and the drawing of only what moved must still
            // match the whole redraw.
            const QColor text = frame < 60 ? QColor(10, 20, 30) : QColor(200, 100, 0);  // a scheme change
            d.DrawBars(m.data(), text);
            whole.DrawBars(m.data(), text);
            ASSERT_EQ(d.VisBitmap, whole.VisBitmap) << "style " << style << ", frame " << frame;
            ASSERT_TRUE(ChangesCovered(before, d.VisBitmap, d.ChangedRects())) << "style " << style << ", frame " << frame;
        }
    }

    SpectrumDisplay w;
    w.Setup(QSize(400, 120), QSize(400, 120), vmWave, 1);
    // Every third frame has amplitude 0, so the trail alternates between silent and loud blocks.
    for (int frame = 0; frame < 12; ++frame) {
        std::array<float, kWaveSamples> s{};
        for (int i = 0; i < kWaveSamples; ++i)
            s[size_t(i)] = float(std::sin(i * 0.1 + frame) * (frame % 3) * 0.15);
        SpectrumDisplay whole = w;
        // Clearing the copy makes its DrawWave draw all blocks from scratch while keeping the same
        // history.
        whole.Clear();
        const QImage before = w.VisBitmap.copy();
        w.DrawWave(s.data());
        whole.DrawWave(s.data());
        ASSERT_EQ(w.VisBitmap, whole.VisBitmap) << "wave frame " << frame << ": an old trail was left behind";
        ASSERT_TRUE(ChangesCovered(before, w.VisBitmap, w.ChangedRects())) << "wave frame " << frame;
    }
}

// A block's line is worked out once and kept while it moves down the trail: a frame must draw what a
// display that never drew before draws from the same five blocks, also after a failed read and a new size.
TEST(SpectrumWave, KeptLinesDrawAsFreshOnes)
{
    SpectrumDisplay kept;
    QSize size(400, 120);
    kept.Setup(size, size, vmWave, 1);
    // Frames 4, 13 and 22 (frame % 9 == 4) pass no data. Frame 12 changes the size, so lines kept
    // from the old size must not be reused as they are.
    for (int frame = 0; frame < 24; ++frame) {
        if (frame == 12) {
            size = QSize(1100, 90);  // wider bars, other columns: the same samples make other lines
            kept.Setup(size, size, vmWave, 1);
        }
        std::array<float, kWaveSamples> s{};
        for (int i = 0; i < kWaveSamples; ++i)
            s[size_t(i)] = float(std::sin(i * 0.07 * (frame % 4 + 1) + frame) * 0.3);
        // A failed read draws nothing, so there is no picture to compare.
        if (!kept.DrawWave(frame % 9 == 4 ? nullptr : s.data()))
            continue;
        SpectrumDisplay fresh;
        fresh.Setup(size, size, vmWave, 1);
        // The fresh display gets kept's blocks 0-3 in slots 1-4. Its own DrawWave of kept's newest
        // block then shifts them into slots 0-3 and adds the newest, which is exactly kept's five
        // blocks.
        for (int k = 1; k < kWaveBlocks; ++k)
            fresh.WaveHistory[size_t(k)] = kept.WaveHistory[size_t(k) - 1];
        fresh.DrawWave(kept.WaveHistory.back().data());
        ASSERT_EQ(kept.VisBitmap, fresh.VisBitmap) << "frame " << frame;
    }
}

TEST(SpectrumWave, WildSamplesStayInThePicture)
{
    SpectrumDisplay d;
    d.Setup(QSize(300, 60), QSize(300, 60), vmWave, 1);
    std::array<float, kWaveSamples> s{};
    // The samples are huge, NaN or hugely negative, and every changed rectangle must still lie
    // within the bitmap.
    s.fill(1e30f);
    s[100] = std::numeric_limits<float>::quiet_NaN();
    s[200] = -1e30f;
    EXPECT_TRUE(d.DrawWave(s.data()));
    for (const QRect& r : d.ChangedRects())
        EXPECT_TRUE(d.VisBitmap.rect().contains(r));
}

// The snapshot tool plays a real file into the display: a 1 kHz sine lies in bin 23 (bar 7: bins 19-24).
TEST(SpectrumSnapshot, SineMakesItsBarTallest)
{
    testsupport::TempDir dir;
    const QString sine = dir.file(QStringLiteral("sine.wav"));
    // sox writes a 3-second stereo 44.1 kHz sine at 1000 Hz and -20 dB, and it must exit with 0.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                                        QStringLiteral("-c"), QStringLiteral("2"), sine,
                                                        QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("sine"),
                                                        QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("-20dB")}),
              0);
    const int W = 480, H = 270;
    struct Case {
        int vis, sub, column;  // the column (bar) that must be tallest, 1-based
    } cases[] = {{vmBars, bsPlain, 7}, {vmBars, bsGradient, 7}, {vmBars, bsStriped, 7}, {vmBars, bsDotted, 24},
                 {vmSpectrogram, 1, 24}};
    for (const Case& c : cases) {
        const QString out = dir.file(QStringLiteral("vision.png"));
        // The snapshot binary renders the display at 480x270 from the audio at 2 seconds into
        // `out` and must exit with 0.
        ASSERT_EQ(QProcess::execute(QStringLiteral(TAVIX_BINARY_DIR "/bin/paint-snapshot"),
                                    {QStringLiteral("--fixture"), QStringLiteral("vision"), QStringLiteral("--size"),
                                     QStringLiteral("%1x%2").arg(W).arg(H), QStringLiteral("--vis"), QString::number(c.vis),
                                     QStringLiteral("--vis-sub"), QString::number(c.sub), QStringLiteral("--audio"), sine,
                                     QStringLiteral("--at"), QStringLiteral("2"), out}),
                  0);
        const QImage img(out);
        ASSERT_FALSE(img.isNull());
        const SpectrumGeometry g = ComputeSpectrumGeometry(W, H, c.vis, c.sub);
        const std::vector<QRgb> gradient = GradientRows(g.boxHeight);
        // A strict > keeps the first column on ties.
        int best = 0, bestLevel = -1;
        for (int j = 1; j <= g.barCount; ++j) {
            const int x = g.boxLeft + (j - 1) * g.barWidth;
            int level = 0;
            if (c.vis == vmSpectrogram) {
                // the gradient row of the colour on row 5: higher up the gradient is louder
                const QColor px = img.pixelColor(x, 5);
                // The nearest gradient row is found by the sum of absolute red, green and blue
                // differences. Row 0, the red top, gives the highest level, boxHeight.
                int nearest = 0, dist = 1 << 30;
                for (int r = 0; r < int(gradient.size()); ++r) {
                    const QColor q = QColor::fromRgba(gradient[size_t(r)]);
                    const int d = std::abs(q.red() - px.red()) + std::abs(q.green() - px.green()) + std::abs(q.blue() - px.blue());
                    if (d < dist) {
                        dist = d;
                        nearest = r;
                    }
                }
                level = g.boxHeight - nearest;
            } else {
                for (int y = H - 2; y >= 2; --y)  // the highest lit row of the column, below the frame lines; the background is nearly clear
                    if (qAlpha(img.pixel(x, y)) > 100)
                        level = H - y;
            }
            if (level > bestLevel) {
                bestLevel = level;
                best = j;
            }
        }
        EXPECT_EQ(best, c.column) << "display " << c.vis << " style " << c.sub;
        EXPECT_GT(bestLevel, 10) << "display " << c.vis << " style " << c.sub;
    }
}
