// FFT magnitudes for data reads, on the FFT the decoders' library already carries.
// The 1024 real samples go in as 512 complex ones (even samples real, odd ones imaginary) through a
// 512-point complex transform, and the two halves are taken apart afterwards: a quarter of the work
// of a real-input transform of 1024 here, which is what a read 30 times a second mostly pays for.
#include "engine/audio/internal.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio::detail {
namespace {
constexpr int N = 1024, H = N / 2;

struct Tables {
    float window[N];
    float twr[H], twi[H];  // e^(-2 pi i k / N)
    Tables()
    {
        for (int i = 0; i < N; ++i)
            window[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / N));
        for (int k = 0; k < H; ++k) {
            twr[k] = float(std::cos(2.0 * std::numbers::pi * k / N));
            twi[k] = float(-std::sin(2.0 * std::numbers::pi * k / N));
        }
    }
};
const Tables& tables()
{
    static const Tables t;
    return t;
}

// One transform and its aligned buffers per reading thread: a context's scratch is its own.
struct Transform {
    AVTXContext* ctx = nullptr;
    av_tx_fn run = nullptr;
    AVComplexFloat* in = static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * H));
    AVComplexFloat* out = static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * H));
    Transform()
    {
        const float unscaled = 1.0f;
        if (in && out && av_tx_init(&ctx, &run, AV_TX_FLOAT_FFT, 0, H, &unscaled, 0) < 0)
            run = nullptr;
    }
    ~Transform()
    {
        av_tx_uninit(&ctx);
        av_free(in);
        av_free(out);
    }
    bool Ready() const { return run != nullptr; }
};

// [re0 im0 re1 im1] [re2 im2 re3 im3] -> re, im of four bins
inline void Split(__m128 lo, __m128 hi, __m128& re, __m128& im)
{
    re = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    im = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
}
}  // namespace

void Fft1024(const float* mono, float* out512)
{
    const Tables& p = tables();
    thread_local Transform b;
    if (!b.Ready()) {
        std::fill_n(out512, H, 0.0f);
        return;
    }
    float* z = &b.in[0].re;
    for (int i = 0; i < N; ++i)
        z[i] = mono[i] * p.window[i];
    b.run(b.ctx, b.out, b.in, sizeof(AVComplexFloat));
    // a Hann window sums to N/2: a full-scale sine then peaks at 1.0 in its bin
    constexpr float scale = 4.0f / N;
    const float* c = &b.out[0].re;
    // X[k] = E[k] + W^k O[k], with E = (Z[k] + conj Z[H-k]) / 2 the even samples' transform and
    // O = (Z[k] - conj Z[H-k]) / 2i the odd ones'
    out512[0] = std::fabs(c[0] + c[1]) * scale;
    const __m128 half = _mm_set1_ps(0.5f), sc = _mm_set1_ps(scale);
    int k = 1;
    for (; k + 3 < H; k += 4) {
        __m128 ar, ai, br, bi;
        Split(_mm_loadu_ps(c + 2 * k), _mm_loadu_ps(c + 2 * k + 4), ar, ai);
        Split(_mm_loadu_ps(c + 2 * (H - k - 3)), _mm_loadu_ps(c + 2 * (H - k - 3) + 4), br, bi);
        br = _mm_shuffle_ps(br, br, _MM_SHUFFLE(0, 1, 2, 3));  // bins H-k .. H-k-3
        bi = _mm_shuffle_ps(bi, bi, _MM_SHUFFLE(0, 1, 2, 3));
        const __m128 er = _mm_mul_ps(_mm_add_ps(ar, br), half), ei = _mm_mul_ps(_mm_sub_ps(ai, bi), half);
        const __m128 orr = _mm_mul_ps(_mm_add_ps(ai, bi), half), oi = _mm_mul_ps(_mm_sub_ps(br, ar), half);
        const __m128 wr = _mm_loadu_ps(p.twr + k), wi = _mm_loadu_ps(p.twi + k);
        const __m128 xr = _mm_add_ps(er, _mm_sub_ps(_mm_mul_ps(wr, orr), _mm_mul_ps(wi, oi)));
        const __m128 xi = _mm_add_ps(ei, _mm_add_ps(_mm_mul_ps(wr, oi), _mm_mul_ps(wi, orr)));
        _mm_storeu_ps(out512 + k, _mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(xr, xr), _mm_mul_ps(xi, xi))), sc));
    }
    for (; k < H; ++k) {
        const float ar = c[2 * k], ai = c[2 * k + 1], br = c[2 * (H - k)], bi = c[2 * (H - k) + 1];
        const float er = (ar + br) * 0.5f, ei = (ai - bi) * 0.5f, orr = (ai + bi) * 0.5f, oi = (br - ar) * 0.5f;
        const float xr = er + p.twr[k] * orr - p.twi[k] * oi, xi = ei + p.twr[k] * oi + p.twi[k] * orr;
        out512[k] = std::sqrt(xr * xr + xi * xi) * scale;
    }
}

}  // namespace audio::detail
