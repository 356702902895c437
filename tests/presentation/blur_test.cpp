/*
 * Tests the Gaussian blur's kernel construction, its blur over 32-bit pixel buffers, and the
 * checks that refuse bad input before any pixel is written. Pixels owns a vector of uint32 values
 * and wraps it through InitBlurImageData into a TBlurImageData that points at that vector.
 * GaussianBlur then changes the vector in place, so results are read back through at().
 * AllocImageData and FreeImageData are checked for the case where the descriptor owns its buffer.
 */
#include "presentation/blur.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace presentation;

namespace {

// A 32-bit block of w x h pixels filled with one value per byte lane.
struct Pixels {
    // Every pixel starts as the same 32-bit value, so all four byte lanes hold whatever fill gives
    // them.
    Pixels(int w, int h, std::uint32_t fill = 0) : width(w), height(h), bytes(size_t(w) * size_t(h), fill) {}
    // A stride of 0 lets InitBlurImageData derive one from the width, as its 12 for 4 pixels of 3
    // bytes shows; a failed init is reported by EXPECT_EQ, but d is still returned.
    TBlurImageData data(std::int32_t stride = 0)
    {
        TBlurImageData d;
        EXPECT_EQ(InitBlurImageData(std::uint32_t(width), std::uint32_t(height), stride, d, true, kFormat32Bit,
                                    reinterpret_cast<std::uint8_t*>(bytes.data())),
                  BlurError::None);
        return d;
    }
    // Indexes the vector row by row, top row first, whatever stride the descriptor was given.
    std::uint32_t& at(int x, int y) { return bytes[size_t(y) * size_t(width) + size_t(x)]; }
    int width, height;
    std::vector<std::uint32_t> bytes;
};

}  // namespace

TEST(BlurTest, KernelRadiusAndSigmaLimits)
{
    // the radius derived from sigma stops where the outermost weight is below half a grey level
    EXPECT_EQ(MakeGaussianKernel(0, 3.0f).Radius, MakeGaussianKernel(-4, 3.0f).Radius);
    EXPECT_GT(MakeGaussianKernel(0, 3.0f).Radius, 3);
    // Weights holds the centre and one side only: radius 5 gives 6 entries, and the other 5 taps
    // mirror them.
    EXPECT_EQ(MakeGaussianKernel(5, 3.0f).Weights.size(), 6u) << "radius 5 is 11 taps";
    // sigma 0 and 0.05 behave as 0.1, 1000 as 250
    EXPECT_EQ(MakeGaussianKernel(3, 0.0f).Weights, MakeGaussianKernel(3, 0.1f).Weights);
    EXPECT_EQ(MakeGaussianKernel(3, 0.05f).Weights, MakeGaussianKernel(3, 0.1f).Weights);
    EXPECT_EQ(MakeGaussianKernel(3, 1000.0f).Weights, MakeGaussianKernel(3, 250.0f).Weights);
    EXPECT_EQ(MakeGaussianKernel(0, 0.05f).Radius, 1) << "at least one";
    // The centre weight plus twice each side weight must add up to 1, so a blur neither brightens
    // nor darkens a flat area.
    for (float sigma : {0.5f, 3.0f, 10.0f}) {
        const GaussianKernel k = MakeGaussianKernel(0, sigma);
        double sum = k.Weights[0];
        for (size_t i = 1; i < k.Weights.size(); ++i)
            sum += 2.0 * k.Weights[i];
        EXPECT_NEAR(sum, 1.0, 1e-6) << "sigma " << sigma;
        // The last weight must round to at least one grey level unless the radius was held at its
        // minimum of 1: a weight of 0.002 gives int(0.51 + 0.5) = 1.
        EXPECT_EQ(int(255 * k.Weights.back() + 0.5f) > 0 || k.Radius == 1, true);
    }
}

TEST(BlurTest, EdgeCasesOfThePasses)
{
    // a single pixel: every neighbour is itself
    Pixels one(1, 1, 0x80402010u);
    TBlurImageData d = one.data();
    ASSERT_EQ(GaussianBlur(d, 5, 3.0f), BlurError::None);
    // The weights add up to 1 and all fall on the one pixel, so each lane comes back unchanged.
    EXPECT_EQ(one.at(0, 0), 0x80402010u);

    // a uniform image stays uniform
    Pixels flat(13, 7, 0xC8640A05u);
    d = flat.data();
    // Radius 0 again derives the radius from sigma 2.
    ASSERT_EQ(GaussianBlur(d, 0, 2.0f), BlurError::None);
    for (std::uint32_t p : flat.bytes)
        ASSERT_EQ(p, 0xC8640A05u);

    // a white pixel on black spreads symmetrically over 2R + 1 pixels each way, all lanes alike
    const int R = 3, n = 21, c = 10;
    Pixels dot(n, n, 0);
    dot.at(c, c) = 0xFFFFFFFFu;
    d = dot.data();
    ASSERT_EQ(GaussianBlur(d, R, 2.0f), BlurError::None);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const std::uint32_t p = dot.at(x, y);
            // 2c - x mirrors about the centre, so x = 7 is compared with x = 13.
            ASSERT_EQ(p, dot.at(2 * c - x, y));
            ASSERT_EQ(p, dot.at(x, 2 * c - y));
            ASSERT_EQ(p & 0xFF, (p >> 24) & 0xFF) << "the alpha lane is blurred like blue";
            if (std::abs(x - c) > R || std::abs(y - c) > R) {
                ASSERT_EQ(p, 0u) << "beyond the radius at " << x << "," << y;
            }
        }
    // The outermost tap at c + R still receives some of the dot, and the centre gives some of its
    // value away.
    EXPECT_GT(dot.at(c + R, c) & 0xFF, 0u);
    EXPECT_LT(dot.at(c, c) & 0xFF, 255u);
}

TEST(BlurTest, NegativeStrideBlursTheSameImage)
{
    // the same picture stored top-down and bottom-up gives the same blurred rows
    const int w = 9, h = 6;
    Pixels down(w, h), up(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // One byte is repeated in all four lanes: x = 1, y = 1 gives (37 + 91) & 0xFF = 128 in
            // each lane.
            const std::uint32_t v = std::uint32_t((x * 37 + y * 91) & 0xFF) * 0x01010101u;
            down.at(x, y) = v;
            up.at(x, h - 1 - y) = v;
        }
    TBlurImageData a = down.data();
    // A stride of -w * 4, here -36 bytes, steps back one row of the vector each time.
    TBlurImageData b = up.data(-w * 4);
    // Scan0 starts at the vector's last row, so b's first row is the picture's top row, the same
    // as down's row 0.
    b.Scan0 = reinterpret_cast<std::uint8_t*>(&up.at(0, h - 1));
    ASSERT_EQ(GaussianBlur(a, 2, 1.5f), BlurError::None);
    ASSERT_EQ(GaussianBlur(b, 2, 1.5f), BlurError::None);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(down.at(x, y), up.at(x, h - 1 - y));
}

TEST(BlurTest, RefusesBeforeTouchingPixels)
{
    Pixels p(4, 4, 0x11223344u);
    TBlurImageData d;
    // Code 6 without alpha is recorded with 24 above the low byte and a 12-byte stride, 4 pixels
    // of 3 bytes each.
    EXPECT_EQ(InitBlurImageData(4, 4, 0, d, false, 6, reinterpret_cast<std::uint8_t*>(p.bytes.data())),
              BlurError::None);
    EXPECT_EQ(d.PixelFormat >> 8, 24u);
    EXPECT_EQ(d.Stride, 12);
    EXPECT_EQ(GaussianBlur(d, 2, 1.0f), BlurError::PixelFormat) << "24-bit pixels are refused";
    // Code 8 is refused by InitBlurImageData itself, before any blur is tried.
    EXPECT_EQ(InitBlurImageData(4, 4, 0, d, false, 8, nullptr), BlurError::PixelFormat);
    EXPECT_STREQ(kPixelFormatError, "Does not support the pixel format images.");
    EXPECT_EQ(InitBlurImageData(3, 1, 0, d, false, 4, nullptr), BlurError::None);
    EXPECT_EQ(d.PixelFormat, 0x1005u) << "the 15-bit format keeps 5 in its low byte";

    d = p.data();
    d.Width = 0;
    EXPECT_EQ(GaussianBlur(d, 2, 1.0f), BlurError::Size);
    // 8 bytes per row is shorter than the 16 that 4 pixels of 4 bytes need.
    d = p.data(8);
    EXPECT_EQ(GaussianBlur(d, 2, 1.0f), BlurError::Size) << "a stride shorter than a row";
    d = p.data();
    // Sizes near the top of the unsigned range must be refused rather than wrapped in the size
    // arithmetic.
    d.Width = 0xFFFFFFF0u;
    d.Height = 0xFFFFFFF0u;
    d.Stride = 0x7FFFFFFF;
    EXPECT_EQ(GaussianBlur(d, 40, 10.0f), BlurError::Size) << "an extended size past the arithmetic";
    // After every refusal above, each pixel still holds its fill, so nothing was written before
    // the error was returned.
    for (std::uint32_t v : p.bytes)
        ASSERT_EQ(v, 0x11223344u);

    TBlurImageData owned;
    // The allocated buffer is owned and has alpha; its stride is 5 x 4 = 20 bytes, and its last
    // byte, at index 59, reads 0.
    ASSERT_EQ(AllocImageData(5, 3, kFormat32Bit, owned), BlurError::None);
    EXPECT_TRUE(owned.OwnsBuffer && owned.HasAlpha);
    EXPECT_EQ(owned.Stride, 20);
    EXPECT_EQ(owned.Scan0[5 * 3 * 4 - 1], 0);
    FreeImageData(owned);
    // Freeing also resets Scan0 to null.
    EXPECT_EQ(owned.Scan0, nullptr);
}
