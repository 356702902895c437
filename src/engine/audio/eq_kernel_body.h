// The joint pass itself, included only by the files that build it for one instruction set.
//
// A skewed pipeline: slot k works on frame f - k while slot 0 takes frame f, so the bands' feedback
// paths run side by side instead of each band waiting on its own previous sample. A register holds
// Q slots (both channels each); register j holds slots j, j + P, j + 2P..., so that every slot's
// input is the same lanes of the register before it, from the previous step, and only register 0
// shifts its lanes (taking the new frame). Each step waits on the step before for two multiply-adds.
// Unused slots come first and pass their input through, so that the last band is always the last
// slot.
#pragma once

#include "engine/audio/eq_kernel.h"

#include <immintrin.h>

namespace audio::detail::eq {
namespace {

template <class T, int P>
inline void Kernel(Band* bands, int n, float* buf, int frames)
{
    using V = typename T::V;
    constexpr int Q = T::kBands, L = 2 * Q, kSlots = P * Q;
    const int spare = kSlots - n;  // slot k holds band k - spare
    V b0[P], b1[P], b2[P], a1[P], a2[P], x1[P], x2[P], y1[P], y2[P];
    for (int j = 0; j < P; ++j) {
        alignas(64) double co[5][L], st[4][L];
        for (int q = 0; q < Q; ++q)
            for (int ch = 0; ch < 2; ++ch) {
                const int k = j + q * P - spare, l = 2 * q + ch;
                if (k >= 0) {
                    const Band& b = bands[k];
                    co[0][l] = b.b0, co[1][l] = b.b1, co[2][l] = b.b2, co[3][l] = b.a1, co[4][l] = b.a2;
                    st[0][l] = b.x1[ch], st[1][l] = b.x2[ch], st[2][l] = b.y1[ch], st[3][l] = b.y2[ch];
                } else {  // a spare slot passes its input through
                    co[0][l] = 1, co[1][l] = co[2][l] = co[3][l] = co[4][l] = 0;
                    st[0][l] = st[1][l] = st[2][l] = st[3][l] = 0;
                }
            }
        b0[j] = T::Load(co[0]), b1[j] = T::Load(co[1]), b2[j] = T::Load(co[2]), a1[j] = T::Load(co[3]), a2[j] = T::Load(co[4]);
        x1[j] = T::Load(st[0]), x2[j] = T::Load(st[1]), y1[j] = T::Load(st[2]), y2[j] = T::Load(st[3]);
    }
    constexpr int last = kSlots - 1;
    const int total = frames + last;
    auto step = [&](int f, bool edge) __attribute__((always_inline)) {
        __m128d in = _mm_setzero_pd();
        if (f < frames)
            in = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(buf + 2 * f))));
        V x[P];
        x[0] = T::ShiftIn(y1[P - 1], in);
#pragma GCC unroll 16
        for (int j = 1; j < P; ++j)
            x[j] = y1[j - 1];
#pragma GCC unroll 16
        for (int j = 0; j < P; ++j) {
            // everything from older steps first; then the last output, then the new input
            const V w = T::Fnmadd(a2[j], y2[j], T::Fmadd(b2[j], x2[j], T::Mul(b1[j], x1[j])));
            V y = T::Fmadd(b0[j], x[j], T::Fnmadd(a1[j], y1[j], w));
            if (edge) {  // at the block's edges a band with no frame of its own keeps its state
                unsigned on = 0;
                for (int q = 0; q < Q; ++q) {
                    const int frame = f - (j + q * P);
                    if (frame >= 0 && frame < frames)
                        on |= 3u << (2 * q);
                }
                x2[j] = T::Select(on, x1[j], x2[j]);
                x1[j] = T::Select(on, x[j], x1[j]);
                y2[j] = T::Select(on, y1[j], y2[j]);
                y = T::Select(on, y, y1[j]);
            } else {
                x2[j] = x1[j], x1[j] = x[j], y2[j] = y1[j];
            }
            y1[j] = y;
        }
        const int out = f - last;
        if (out >= 0 && out < frames) {
            const __m128d y = T::template Slot<Q - 1>(y1[P - 1]);
            _mm_store_sd(reinterpret_cast<double*>(buf + 2 * out), _mm_castps_pd(_mm_cvtpd_ps(y)));
        }
    };
    const int head = last < total ? last : total;
    int f = 0;
    for (; f < head; ++f)
        step(f, true);
#pragma GCC unroll 2
    for (; f < frames; ++f)
        step(f, false);
    for (; f < total; ++f)
        step(f, true);
    for (int j = 0; j < P; ++j) {
        alignas(64) double st[4][L];
        T::Store(st[0], x1[j]), T::Store(st[1], x2[j]), T::Store(st[2], y1[j]), T::Store(st[3], y2[j]);
        for (int q = 0; q < Q; ++q)
            for (int ch = 0; ch < 2 && j + q * P >= spare; ++ch) {
                Band& b = bands[j + q * P - spare];
                const int l = 2 * q + ch;
                b.x1[ch] = st[0][l], b.x2[ch] = st[1][l], b.y1[ch] = st[2][l], b.y2[ch] = st[3][l];
            }
    }
}

// The kernel with the fewest registers that hold n bands (at most 16).
template <class T, int P = 1>
inline void Cascade(Band* bands, int n, float* buf, int frames)
{
    if constexpr (P * T::kBands >= 16)
        Kernel<T, P>(bands, n, buf, frames);
    else if (n <= P * T::kBands)
        Kernel<T, P>(bands, n, buf, frames);
    else
        Cascade<T, P + 1>(bands, n, buf, frames);
}

}  // namespace
}  // namespace audio::detail::eq
