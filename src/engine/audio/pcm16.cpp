#include "engine/audio/pcm16.h"

#include <emmintrin.h>

#include <cmath>

namespace audio {
namespace {

constexpr std::size_t kBlock = 8;  // samples per SSE2 step: two float vectors to one of int16

std::int16_t One(float v)
{
    if (std::isnan(v))
        return 0;
    const float scaled = v * kS16Scale;
    return std::int16_t(std::lrint(scaled < -32768.0f ? -32768.0f : scaled > 32767.0f ? 32767.0f : scaled));
}

__m128 Scaled(__m128 v, __m128 lo, __m128 hi, __m128 scale)
{
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // NaN to 0
    return _mm_mul_ps(_mm_min_ps(_mm_max_ps(v, lo), hi), scale);
}

}  // namespace

void FloatToS16(const float* in, std::int16_t* out, std::size_t samples)
{
    const __m128 lo = _mm_set1_ps(-1.0f), hi = _mm_set1_ps(1.0f), scale = _mm_set1_ps(kS16Scale);
    std::size_t i = 0;
    // In place, a step writes 16 bytes below the 32 it has just read, never ahead of the reads.
    for (; i + kBlock <= samples; i += kBlock) {
        const __m128 a = Scaled(_mm_loadu_ps(in + i), lo, hi, scale);
        const __m128 b = Scaled(_mm_loadu_ps(in + i + 4), lo, hi, scale);
        // the default rounding mode rounds to nearest, ties to even, as lrint does; the pack
        // saturates +1.0's 32768 to 32767
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
    for (; i < samples; ++i)
        out[i] = One(in[i]);
}

}  // namespace audio
