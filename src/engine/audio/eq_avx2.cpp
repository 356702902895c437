// The equaliser's joint pass for AVX2 with FMA: two bands per 256-bit register.
// Compiled with -mavx2 -mfma (see src/CMakeLists.txt); includes nothing shared but intrinsics.
#include "engine/audio/eq_kernel_body.h"

namespace audio::detail::eq {
namespace {

struct Ymm {
    using V = __m256d;
    static constexpr int kBands = 2;
    static V Load(const double* p) { return _mm256_load_pd(p); }
    static void Store(double* p, V v) { _mm256_store_pd(p, v); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Fmadd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V Fnmadd(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
    // [in, v's first band]
    static V ShiftIn(V v, __m128d in) { return _mm256_insertf128_pd(_mm256_castpd128_pd256(in), _mm256_castpd256_pd128(v), 1); }
    template <int q>
    static __m128d Slot(V v)
    {
        static_assert(q == 1);
        return _mm256_extractf128_pd(v, 1);
    }
    static V Select(unsigned lanes, V a, V b)
    {
        alignas(32) double m[4];
        for (int l = 0; l < 4; ++l)
            m[l] = (lanes >> l) & 1 ? -1.0 : 0.0;  // the sign bit picks
        return _mm256_blendv_pd(b, a, _mm256_load_pd(m));
    }
};

}  // namespace

void CascadeAvx2(Band* bands, int n, float* buf, int frames) { Cascade<Ymm>(bands, n, buf, frames); }

}  // namespace audio::detail::eq
