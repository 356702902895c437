// FFT magnitudes for data reads (FFTW single precision).
#include "engine/audio/internal.h"

#include <fftw3.h>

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
    for (int k = 0; k < N / 2; ++k)
        out512[k] = std::sqrt(b.out[k][0] * b.out[k][0] + b.out[k][1] * b.out[k][1]) * scale;
}

}  // namespace audio::detail
