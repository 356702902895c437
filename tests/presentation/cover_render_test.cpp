/*
 * Tests how an album picture is fitted to cover an area, how the sharp and blurred cover bitmaps
 * are rendered from the transparency and blur sliders, and how the cover's area and rectangles
 * follow the layout flags. RenderCoverBitmaps takes the picture, the area, the transparency
 * slider, the blur slider and an animated flag, and returns wallpaper and blurred images.
 * CoverBlurSigma and CoverBlurRadius turn the blur slider into the parameters used for a reference
 * GaussianBlur. That reference is the standard the blurred copy is measured against.
 */
#include "presentation/cover_render.h"

#include "presentation/blur.h"

#include <QColor>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace presentation;

namespace {

// An opaque RGB32 picture of one colour.
QImage Solid(int w, int h, QColor c)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

}  // namespace

TEST(CoverRenderTest, CoversTheAreaWithBoundedSides)
{
    struct Case {
        QSize picture, area, bitmap;
    };
    // The scale is chosen so that both sides cover the area: 500x500 into 400x300 takes max(0.8,
    // 0.6) = 0.8, giving 400x400. In both capped cases the long side stops at four times the
    // area's side, and an empty input on either side gives an empty size.
    const Case cases[] = {
        {{500, 500}, {400, 300}, {400, 400}},
        {{300, 100}, {400, 300}, {900, 300}},
        {{400, 300}, {400, 300}, {400, 300}},
        {{1, 20000}, {400, 300}, {400, 1200}},  // would be 400 x 8,000,000
        {{20000, 1}, {400, 300}, {1600, 300}},
        {{500, 500}, {0, 300}, {}},
        {{0, 500}, {400, 300}, {}},
    };
    for (const Case& c : cases) {
        const CoverFit fit = FitCoverToArea(c.picture, c.area);
        EXPECT_EQ(fit.size, c.bitmap) << c.picture.width() << "x" << c.picture.height();
    }
    // a capped side shows the middle of the picture
    const CoverFit strip = FitCoverToArea({1, 20000}, {400, 300});
    // 1200 rows at a scale of 400 cover 3 source rows, centred at (20000 - 3) / 2.
    EXPECT_DOUBLE_EQ(strip.source.height(), 3.0);
    EXPECT_DOUBLE_EQ(strip.source.top(), (20000 - 3.0) / 2);

    // The capped size carries over to both bitmaps.
    const RenderedCover r = RenderCoverBitmaps(Solid(1, 20000, Qt::red), {400, 300}, 100, 40, false);
    EXPECT_EQ(r.wallpaper.size(), QSize(400, 1200));
    EXPECT_EQ(r.blurred.size(), QSize(400, 1200));
    // An area with zero height yields no wallpaper.
    EXPECT_TRUE(RenderCoverBitmaps(Solid(8, 8, Qt::red), {400, 0}, 100, 100, false).wallpaper.isNull());
}

TEST(CoverRenderTest, SlidersBlurAndTransparency)
{
    EXPECT_FLOAT_EQ(CoverBlurSigma(40), 10.0f);
    // Blur slider 40 gives sigma 10 and radius 19.
    EXPECT_EQ(CoverBlurRadius(CoverBlurSigma(40)), 19);
    // near the top the radius comes out 0 or less: the blur derives its own
    EXPECT_LE(CoverBlurRadius(CoverBlurSigma(97)), 0);
    EXPECT_LE(CoverBlurRadius(CoverBlurSigma(99)), 0);

    // half red, half blue: the blurred copy mixes them at the border, the sharp one does not
    QImage pic(200, 100, QImage::Format_RGB32);
    pic.fill(Qt::red);
    // The right half, from x = 100, is blue.
    QPainter(&pic).fillRect(100, 0, 100, 100, Qt::blue);
    const RenderedCover r = RenderCoverBitmaps(pic, {200, 100}, 40, 40, false);
    ASSERT_EQ(r.wallpaper.format(), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(r.blurred.format(), QImage::Format_ARGB32_Premultiplied);
    // (98, 50) sits two pixels left of the red and blue border.
    const QColor sharp = r.wallpaper.pixelColor(98, 50), soft = r.blurred.pixelColor(98, 50);
    // 40 % of 255 is 102.
    EXPECT_NEAR(sharp.alpha(), 102, 1) << "transparency 40 is 40 % alpha";
    EXPECT_NEAR(soft.alpha(), 102, 1);
    EXPECT_NEAR(sharp.red(), 255, 2);
    EXPECT_LT(sharp.blue(), 3);
    EXPECT_GT(soft.blue(), 40) << "the blurred copy is not blurred";
    EXPECT_GT(soft.red(), 100);

    // Blur 100 gives no blurred copy; transparency 100 leaves the wallpaper fully opaque red.
    const RenderedCover plain = RenderCoverBitmaps(pic, {200, 100}, 100, 100, false);
    EXPECT_TRUE(plain.blurred.isNull()) << "blur 100 leaves the picture sharp";
    EXPECT_EQ(plain.wallpaper.pixelColor(98, 50), QColor(Qt::red));
    // an animated picture is neither blurred nor made transparent
    const RenderedCover anim = RenderCoverBitmaps(pic, {200, 100}, 40, 40, true);
    EXPECT_TRUE(anim.blurred.isNull());
    EXPECT_EQ(anim.wallpaper.pixelColor(98, 50), QColor(Qt::red));
}

// The blurred copy of a busy picture stays within a grey level or so of the full-size blur of the same
// picture, edges included, for wide blurs (done on a shrunk copy) and a narrow one.
TEST(CoverRenderTest, WideBlurMatchesTheFullSizeBlur)
{
    QImage pic(360, 240, QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::darkBlue);
    {
        QPainter p(&pic);
        QRandomGenerator rng(3);
        // 300 squares of random colour from a fixed seed, so every run sees the same busy picture.
        for (int i = 0; i < 300; ++i)
            p.fillRect(int(rng.bounded(360)), int(rng.bounded(240)), 12, 12, QColor::fromRgb(rng.generate()));
    }
    // Blur 100 is left out because it produces no blurred copy.
    for (int blur : {0, 40, 70, 90}) {
        // The reference is blurred in place at full size with the sigma and radius the slider
        // gives.
        QImage reference = pic.copy();
        TBlurImageData data;
        InitBlurImageData(uint(pic.width()), uint(pic.height()), int(reference.bytesPerLine()), data, true,
                          kFormat32Bit, reference.bits());
        const float sigma = CoverBlurSigma(blur);
        ASSERT_EQ(GaussianBlur(data, CoverBlurRadius(sigma), sigma), BlurError::None);
        // Transparency 100 keeps alpha out of the comparison with the reference.
        const QImage got = RenderCoverBitmaps(pic, pic.size(), 100, blur, false).blurred;
        ASSERT_EQ(got.size(), pic.size());
        ASSERT_EQ(got.format(), QImage::Format_ARGB32_Premultiplied);
        long long sum = 0;
        int worst = 0;
        for (int y = 0; y < pic.height(); ++y) {
            const uchar* a = got.constScanLine(y);
            const uchar* b = reference.constScanLine(y);
            // All four bytes of each pixel are compared, alpha included.
            for (int i = 0; i < pic.width() * 4; ++i) {
                const int d = std::abs(int(a[i]) - int(b[i]));
                sum += d;
                worst = std::max(worst, d);
            }
        }
        // The mean is taken over every byte, and must stay below 1 grey level, with no byte off by
        // more than 8.
        const double mean = double(sum) / (pic.width() * pic.height() * 4);
        EXPECT_LT(mean, 1.0) << "blur " << blur;
        EXPECT_LE(worst, 8) << "blur " << blur;
    }
}

TEST(CoverRenderTest, AreasAndRectangles)
{
    const QSize client(1000, 600);
    CoverAreaInput a{client};
    EXPECT_EQ(CoverTargetArea(a), client);
    a.split2Left = 300;
    a.split6Top = 200;
    a.doubanFm = true;
    // With doubanFm the area is the part left of split2Left, 300 wide; leftRight turns it into the
    // other part, 1000 - 300 = 700.
    EXPECT_EQ(CoverTargetArea(a), QSize(300, 600));
    a.leftRight = true;
    EXPECT_EQ(CoverTargetArea(a), QSize(700, 600));
    a.doubanFm = false;
    a.win10 = true;
    EXPECT_EQ(CoverTargetArea(a), client) << "without the lyrics panel the whole client";
    a.lrcPanel = true;
    // With the lyrics panel, the area is split2Left by split6Top, 300x200.
    EXPECT_EQ(CoverTargetArea(a), QSize(300, 200));

    // With nothing else set, the cover takes the second rectangle as it is.
    CoverRectInput r{QRect(0, 0, 480, 270), QRect(0, 19, 480, 232)};
    EXPECT_EQ(CoverRectFor(r), QRect(0, 19, 480, 232));
    r.viewMode = 2;
    // Each side moves in by 2: 480 - 4 = 476 wide and 232 - 4 = 228 high.
    EXPECT_EQ(CoverRectFor(r), QRect(2, 21, 476, 228)) << "framed panels shrink by 2";
    r.sliderTrans2 = 10;
    // A non-zero sliderTrans2 brings back the unshrunk rectangle.
    EXPECT_EQ(CoverRectFor(r), QRect(0, 19, 480, 232));
    r.listVisible = false;
    EXPECT_EQ(CoverRectFor(r), r.client);
    r.listVisible = true;
    r.airplay = true;
    r.viewMode = 4;
    // Airplay in view mode 4 uses the whole client.
    EXPECT_EQ(CoverRectFor(r), r.client);

    // 200 x 100 frame in a 100 x 100 area: the middle, or the whole frame squeezed
    EXPECT_EQ(AnimatedSourceRect({200, 100}, {100, 100}, false), QRectF(50, 0, 100, 100));
    EXPECT_EQ(AnimatedSourceRect({200, 100}, {100, 100}, true), QRectF(0, 0, 200, 100));
    EXPECT_EQ(AnimatedSourceRect({100, 200}, {100, 100}, false), QRectF(0, 50, 100, 100));
}
