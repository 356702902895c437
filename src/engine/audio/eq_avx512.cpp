// The equaliser's joint pass for AVX-512: four bands per 512-bit register.
// Compiled with -mavx512f (see src/CMakeLists.txt); includes nothing shared but intrinsics.
#include "engine/audio/eq_kernel_body.h"

namespace audio::detail::eq {
namespace {

struct Zmm {
    using V = __m512d;
    static constexpr int kBands = 4;
    static V Load(const double* p) { return _mm512_load_pd(p); }
    static void Store(double* p, V v) { _mm512_store_pd(p, v); }
    static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V Fmadd(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    static V Fnmadd(V a, V b, V c) { return _mm512_fnmadd_pd(a, b, c); }
    // [in, v's first three bands]: v's lanes move up by two over the new frame's pair
    static V ShiftIn(V v, __m128d in)
    {
        const __m512d top = _mm512_castps_pd(_mm512_broadcast_f32x4(_mm_castpd_ps(in)));
        return _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(v), _mm512_castpd_si512(top), 6));
    }
    template <int q>
    static __m128d Slot(V v)
    {
        static_assert(q == 3);
        return _mm_castps_pd(_mm512_extractf32x4_ps(_mm512_castpd_ps(v), 3));
    }
    static V Select(unsigned lanes, V a, V b) { return _mm512_mask_mov_pd(b, __mmask8(lanes), a); }
};

}  // namespace

void CascadeAvx512(Band* bands, int n, float* buf, int frames) { Cascade<Zmm>(bands, n, buf, frames); }

}  // namespace audio::detail::eq
