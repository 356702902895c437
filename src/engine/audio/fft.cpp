// FFT magnitudes for data reads (FFTW single precision).
#include "engine/audio/internal.h"

#include <fftw3.h>
#include <xmmintrin.h>

#include <cmath>
#include <numbers>

namespace audio::detail {
namespace {
constexpr int N = 1024;

struct Plan {
    float window[N];
    fftwf_plan plan = nullptr;
    Plan()
    {
        for (int i = 0; i < N; ++i)
            window[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / N));
        float* in = fftwf_alloc_real(N);
        fftwf_complex* out = fftwf_alloc_complex(N / 2 + 1);
        plan = fftwf_plan_dft_r2c_1d(N, in, out, FFTW_ESTIMATE);
        fftwf_free(in);
        fftwf_free(out);
    }
};
const Plan& plan()
{
    static const Plan p;  // planning happens once, under the static's guard
    return p;
}

struct Buffers {
    float* in = fftwf_alloc_real(N);
    fftwf_complex* out = fftwf_alloc_complex(N / 2 + 1);
    ~Buffers()
    {
        fftwf_free(in);
        fftwf_free(out);
    }
};
}  // namespace

void Fft1024(const float* mono, float* out512)
{
    const Plan& p = plan();
    thread_local Buffers b;
    for (int i = 0; i < N; ++i)
        b.in[i] = mono[i] * p.window[i];
    fftwf_execute_dft_r2c(p.plan, b.in, b.out);
    // a Hann window sums to N/2: a full-scale sine then peaks at 1.0 in its bin
    constexpr float scale = 4.0f / N;
    // four bins at a time
    const float* c = &b.out[0][0];
    const __m128 sc = _mm_set1_ps(scale);
    for (int k = 0; k < N / 2; k += 4) {
        const __m128 lo = _mm_loadu_ps(c + 2 * k), hi = _mm_loadu_ps(c + 2 * k + 4);
        const __m128 re = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), im = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(out512 + k, _mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im))), sc));
    }
}

}  // namespace audio::detail
