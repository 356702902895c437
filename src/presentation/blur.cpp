#include "presentation/blur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace presentation {

namespace {

constexpr int kBitsPerPixel[] = {1, 4, 8, 16, 16, 24, 32};  // framework formats 1 .. 7
constexpr int kFirstFormat = 1, kLastFormat = 7, kFormat15Bit = 4;
constexpr float kMinSigma = 0.1f, kMaxSigma = 250.0f;
constexpr int kLanes = 4;  // bytes per pixel

std::uint32_t BitsOf(const TBlurImageData& d) { return (d.PixelFormat >> 8) & 0xFF; }

// Rounds to the nearest integer, halves to even, for 0 <= v < 2^22: adding and taking away 1.5 x 2^23
// leaves no fraction bits, and the addition rounds as the hardware does (to even). Unlike nearbyint
// this keeps the passes' loops vectorisable.
inline float RoundHalfEven(float v)
{
    constexpr float kMagic = 12582912.0f;
    return (v + kMagic) - kMagic;
}

// Rounded first and clamped as a whole number (integer min and max), so that the store loop
// vectorises; a sum of weighted bytes stays far inside the rounding's range.
inline std::uint8_t ToByte(float v)
{
    const int i = int(RoundHalfEven(v));
    return std::uint8_t(std::min(std::max(i, 0), 255));
}

bool CheckedSize(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::size_t& out)
{
    std::uint64_t ab = 0, abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc))
        return false;
    if (abc > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max()))
        return false;
    out = std::size_t(abc);
    return true;
}

// One output line of a pass, accumulated: byte j is the weighted sum of centre[j] and its neighbours
// step bytes apart on either side (each pair added as integers first). The accumulator is the only
// memory written, so the loops vectorise.
// The passes' loops, built also for AVX2 and picked at run time: they are most of a blur's time.
#if defined(__x86_64__) && defined(__GNUC__)
#define TAVIX_BLUR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAVIX_BLUR_CLONES
#endif

TAVIX_BLUR_CLONES void AccumulateLine(const std::uint8_t* centre, std::ptrdiff_t step, std::size_t n, const GaussianKernel& kernel,
                    float* __restrict acc)
{
    const float* wt = kernel.Weights.data();
    for (std::size_t j = 0; j < n; ++j)
        acc[j] = wt[0] * float(centre[j]);
    for (int k = 1; k <= kernel.Radius; ++k) {
        const std::uint8_t* __restrict before = centre - k * step;
        const std::uint8_t* __restrict after = centre + k * step;
        const float w = wt[k];
        for (std::size_t j = 0; j < n; ++j)
            acc[j] += w * float(int(before[j]) + int(after[j]));
    }
}

TAVIX_BLUR_CLONES void StoreLine(const float* __restrict acc, std::size_t n, std::uint8_t* __restrict out)
{
    for (std::size_t j = 0; j < n; ++j)
        out[j] = ToByte(acc[j]);
}

}  // namespace

BlurError InitBlurImageData(std::uint32_t width, std::uint32_t height, std::int32_t stride, TBlurImageData& data,
                            bool hasAlpha, int formatCode, std::uint8_t* scan0)
{
    if (formatCode < kFirstFormat || formatCode > kLastFormat)
        return BlurError::PixelFormat;
    const int bits = kBitsPerPixel[formatCode - kFirstFormat];
    data = TBlurImageData();
    data.Width = width;
    data.Height = height;
    data.PixelFormat = std::uint32_t(bits) << 8;
    if (formatCode == kFormat15Bit)
        data.PixelFormat |= 5;
    if (stride == 0) {
        const std::uint64_t rowBits = std::uint64_t(width) * std::uint64_t(bits) + 31;
        const std::uint64_t computed = (rowBits & ~std::uint64_t(31)) / 8;
        if (computed > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
            return BlurError::Size;
        stride = std::int32_t(computed);
    }
    data.Stride = stride;
    data.Scan0 = scan0;
    data.HasAlpha = hasAlpha;
    return BlurError::None;
}

BlurError AllocImageData(std::uint32_t width, std::uint32_t height, int formatCode, TBlurImageData& data)
{
    const BlurError e = InitBlurImageData(width, height, 0, data, formatCode == kFormat32Bit, formatCode, nullptr);
    if (e != BlurError::None)
        return e;
    std::size_t bytes = 0;
    if (!CheckedSize(height, std::uint64_t(data.Stride), 1, bytes))
        return BlurError::Size;
    data.Scan0 = static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(bytes, 1), 1));
    if (!data.Scan0)
        return BlurError::Memory;
    data.OwnsBuffer = true;
    return BlurError::None;
}

void FreeImageData(TBlurImageData& data)
{
    if (data.OwnsBuffer && data.Scan0) {
        std::free(data.Scan0);
        data.Scan0 = nullptr;
    }
    data.OwnsBuffer = false;
    data.HasAlpha = false;
}

GaussianKernel MakeGaussianKernel(int radius, float sigma)
{
    const long double s = std::clamp(std::fabs(sigma), kMinSigma, kMaxSigma);
    const long double q = 2 * s * s;
    auto weight = [q](int k) { return std::exp(-(long double)k * k / q); };
    // The sum 1 + 2 (w(1) + ... + w(R)) that normalises, grown as R grows.
    std::vector<long double> w{1.0L};
    long double sum = 1.0L;
    auto growTo = [&](int r) {
        while (int(w.size()) <= r) {
            w.push_back(weight(int(w.size())));
            sum += 2 * w.back();
        }
    };
    int r = radius;
    if (r <= 0) {
        // the kernel stops where its outermost weight falls below half a grey level
        r = int(std::nearbyint(double(s + 1)));
        growTo(r);
        while (std::nearbyint(double(255 * w[size_t(r)] / sum)) != 0) {
            ++r;
            growTo(r);
        }
        r = std::max(r - 1, 1);
    }
    // the normaliser belongs to the radius finally used
    w.resize(1);
    sum = 1.0L;
    growTo(r);
    GaussianKernel k;
    k.Radius = r;
    k.Weights.resize(size_t(r) + 1);
    for (int i = 0; i <= r; ++i)
        k.Weights[size_t(i)] = float(w[size_t(i)] / sum);
    return k;
}

BlurError GaussianBlur(TBlurImageData& data, int radius, float sigma)
{
    if (BitsOf(data) != 32)
        return BlurError::PixelFormat;
    if (data.Width == 0 || data.Height == 0 || !data.Scan0)
        return BlurError::Size;
    const std::int64_t rowBytes = std::int64_t(data.Width) * kLanes;
    if (std::abs(std::int64_t(data.Stride)) < rowBytes)
        return BlurError::Size;
    const GaussianKernel kernel = MakeGaussianKernel(radius, sigma);
    const int R = kernel.Radius;
    const std::uint64_t extW = std::uint64_t(data.Width) + 2 * std::uint64_t(R);
    const std::uint64_t extH = std::uint64_t(data.Height) + 2 * std::uint64_t(R);
    std::size_t extBytes = 0;
    if (!CheckedSize(extW, extH, kLanes, extBytes))
        return BlurError::Size;
    std::uint8_t* ext = static_cast<std::uint8_t*>(std::malloc(extBytes));
    if (!ext)
        return BlurError::Memory;
    const std::size_t extRow = std::size_t(extW) * kLanes;
    std::vector<float> acc;
    try {
        acc.resize(extRow);
    } catch (const std::bad_alloc&) {
        std::free(ext);
        return BlurError::Memory;
    }
    const std::size_t W = data.Width, H = data.Height, r = std::size_t(R);
    auto imageRow = [&data](std::size_t y) { return data.Scan0 + std::ptrdiff_t(y) * data.Stride; };

    // Edge extension: every pixel outside the image equals the nearest edge pixel.
    for (std::size_t y = 0; y < H; ++y) {
        const std::uint8_t* src = imageRow(y);
        std::uint8_t* dst = ext + (y + r) * extRow;
        for (std::size_t i = 0; i < r; ++i) {
            std::memcpy(dst + i * kLanes, src, kLanes);
            std::memcpy(dst + (r + W + i) * kLanes, src + (W - 1) * kLanes, kLanes);
        }
        std::memcpy(dst + r * kLanes, src, W * kLanes);
    }
    for (std::size_t i = 0; i < r; ++i) {
        std::memcpy(ext + i * extRow, ext + r * extRow, extRow);
        std::memcpy(ext + (r + H + i) * extRow, ext + (r + H - 1) * extRow, extRow);
    }

    // Vertical pass, in place: output row y reads rows y .. y + 2R, so row y is free once written.
    for (std::size_t y = 0; y < H; ++y) {
        AccumulateLine(ext + (y + r) * extRow, std::ptrdiff_t(extRow), extRow, kernel, acc.data());
        StoreLine(acc.data(), extRow, ext + y * extRow);
    }
    // Horizontal pass, from the buffer's first H rows into the image.
    for (std::size_t y = 0; y < H; ++y) {
        AccumulateLine(ext + y * extRow + r * kLanes, kLanes, W * kLanes, kernel, acc.data());
        StoreLine(acc.data(), W * kLanes, imageRow(y));
    }
    std::free(ext);
    return BlurError::None;
}

}  // namespace presentation
