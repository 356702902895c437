// The equaliser band: a peaking filter (centre in Hz, bandwidth in semitones, gain in dB).
// New parameters cross by atomics; the output side moves its coefficients to them across the
// first 1024 frames it renders (or a shorter block), so a slider moved while playing never clicks.
#include "engine/audio/internal.h"
#include "engine/audio/eq_kernel.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <cmath>
#include <numbers>

namespace audio::detail {
namespace {

struct Coefs {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// Highest centre, as a share of the rate, a band can carry; above it the band passes the sound, since
// pulling its centre down would stack several bands' gains on one frequency.
constexpr double kHighestCentre = 0.45;

Coefs PeakCoefs(double centre, double semitones, double gainDb, double rate)
{
    if (centre >= rate * kHighestCentre)
        return Coefs{};
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * centre / rate;
    const double octaves = semitones / 12.0;
    const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / std::sin(w0));
    const double a0 = 1.0 + alpha / a;
    Coefs c;
    c.b0 = (1.0 + alpha * a) / a0;
    c.b1 = -2.0 * std::cos(w0) / a0;
    c.b2 = (1.0 - alpha * a) / a0;
    c.a1 = c.b1;
    c.a2 = (1.0 - alpha / a) / a0;
    return c;
}

class PeakEq : public Effect {
public:
    // Takes new parameters or a new rate; false when the band can be skipped (flat all along).
    bool Prepare(int rate)
    {
        const uint32_t gen = gen_.load(std::memory_order_acquire);
        if (gen != seenGen_ || rate != rate_) {
            const Coefs next = PeakCoefs(centre_.load(), bandwidth_.load(), gain_.load(), rate);
            from_ = primed_ && rate == rate_ ? cur_ : next;
            cur_ = next;
            seenGen_ = gen;
            flat_ = gain_.load() == 0.0f;
            rate_ = rate;
            primed_ = true;
            ramp_ = true;
        }
        // a band that has been at 0 dB all along passes the sound exactly (its state is zero): skip it;
        // once it has shaped the sound it keeps running, so that its decay is never cut off
        if (flat_ && !shaped_)
            return false;
        shaped_ = true;
        return true;
    }
    bool Steady() const { return !ramp_; }

    void Process(float* buf, int frames, int chans, int rate) override
    {
        if (!Prepare(rate))
            return;
        chans = std::min(chans, kMaxChans);
        if (ramp_ && frames > 0) {
            for (int f = 0; f < frames; ++f) {
                const double t = double(f + 1) / frames;
                Coefs k;
                k.b0 = from_.b0 + (cur_.b0 - from_.b0) * t;
                k.b1 = from_.b1 + (cur_.b1 - from_.b1) * t;
                k.b2 = from_.b2 + (cur_.b2 - from_.b2) * t;
                k.a1 = from_.a1 + (cur_.a1 - from_.a1) * t;
                k.a2 = from_.a2 + (cur_.a2 - from_.a2) * t;
                for (int ch = 0; ch < chans; ++ch)
                    buf[f * chans + ch] = Step(k, buf[f * chans + ch], s_[ch]);
            }
            ramp_ = false;
        } else if (chans == 2) {
            // the usual case: both channels in one SSE2 register; direct form I keeps the feedback
            // path to one multiply and one subtract per sample
            const __m128d b0 = _mm_set1_pd(cur_.b0), b1 = _mm_set1_pd(cur_.b1), b2 = _mm_set1_pd(cur_.b2);
            const __m128d a1 = _mm_set1_pd(cur_.a1), a2 = _mm_set1_pd(cur_.a2);
            __m128d x1 = _mm_set_pd(s_[1].x1, s_[0].x1), x2 = _mm_set_pd(s_[1].x2, s_[0].x2);
            __m128d y1 = _mm_set_pd(s_[1].y1, s_[0].y1), y2 = _mm_set_pd(s_[1].y2, s_[0].y2);
            for (int f = 0; f < frames; ++f) {
                const __m128d x = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(buf + 2 * f))));
                const __m128d ff = _mm_sub_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1)), _mm_mul_pd(b2, x2)),
                                              _mm_mul_pd(a2, y2));
                const __m128d y = _mm_sub_pd(ff, _mm_mul_pd(a1, y1));
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                _mm_store_sd(reinterpret_cast<double*>(buf + 2 * f), _mm_castps_pd(_mm_cvtpd_ps(y)));
            }
            _mm_storel_pd(&s_[0].x1, x1), _mm_storeh_pd(&s_[1].x1, x1);
            _mm_storel_pd(&s_[0].x2, x2), _mm_storeh_pd(&s_[1].x2, x2);
            _mm_storel_pd(&s_[0].y1, y1), _mm_storeh_pd(&s_[1].y1, y1);
            _mm_storel_pd(&s_[0].y2, y2), _mm_storeh_pd(&s_[1].y2, y2);
        } else {
            const Coefs k = cur_;
            for (int ch = 0; ch < chans; ++ch)
                for (int f = 0; f < frames; ++f)
                    buf[f * chans + ch] = Step(k, buf[f * chans + ch], s_[ch]);
        }
        for (int ch = 0; ch < chans; ++ch)  // no denormals in the feedback path
            for (double* v : {&s_[ch].y1, &s_[ch].y2})
                if (std::fabs(*v) < 1e-25)
                    *v = 0;
    }
    struct State {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    static float Step(const Coefs& k, double x, State& s)
    {
        const double y = k.b0 * x + k.b1 * s.x1 + k.b2 * s.x2 - k.a1 * s.y1 - k.a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return float(y);
    }
    bool Get(void* params) const override
    {
        auto* p = static_cast<PeakEqParams*>(params);
        p->fCenter = centre_.load();
        p->fBandwidth = bandwidth_.load();
        p->fGain = gain_.load();
        return true;
    }
    bool Set(const void* params) override
    {
        const auto* p = static_cast<const PeakEqParams*>(params);
        if (!(p->fCenter >= 80.0f && p->fCenter <= 16000.0f) || !(p->fBandwidth >= 1.0f && p->fBandwidth <= 36.0f)
            || !(p->fGain >= -15.0f && p->fGain <= 15.0f))
            return false;
        centre_.store(p->fCenter);
        bandwidth_.store(p->fBandwidth);
        gain_.store(p->fGain);
        gen_.fetch_add(1, std::memory_order_release);
        return true;
    }

    // Two steady stereo bands in one pass, the second one sample behind the first: their feedback
    // paths are independent, so the processor runs them side by side.
    static void Pair(PeakEq& a, PeakEq& b, float* buf, int frames)
    {
        const Coefs& ka = a.cur_;
        const Coefs& kb = b.cur_;
        const __m128d ab0 = _mm_set1_pd(ka.b0), ab1 = _mm_set1_pd(ka.b1), ab2 = _mm_set1_pd(ka.b2);
        const __m128d aa1 = _mm_set1_pd(ka.a1), aa2 = _mm_set1_pd(ka.a2);
        const __m128d bb0 = _mm_set1_pd(kb.b0), bb1 = _mm_set1_pd(kb.b1), bb2 = _mm_set1_pd(kb.b2);
        const __m128d ba1 = _mm_set1_pd(kb.a1), ba2 = _mm_set1_pd(kb.a2);
        __m128d ax1 = _mm_set_pd(a.s_[1].x1, a.s_[0].x1), ax2 = _mm_set_pd(a.s_[1].x2, a.s_[0].x2);
        __m128d ay1 = _mm_set_pd(a.s_[1].y1, a.s_[0].y1), ay2 = _mm_set_pd(a.s_[1].y2, a.s_[0].y2);
        __m128d bx1 = _mm_set_pd(b.s_[1].x1, b.s_[0].x1), bx2 = _mm_set_pd(b.s_[1].x2, b.s_[0].x2);
        __m128d by1 = _mm_set_pd(b.s_[1].y1, b.s_[0].y1), by2 = _mm_set_pd(b.s_[1].y2, b.s_[0].y2);
        auto stepB = [&](__m128d x) {
            const __m128d ff = _mm_sub_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(bb0, x), _mm_mul_pd(bb1, bx1)), _mm_mul_pd(bb2, bx2)),
                                          _mm_mul_pd(ba2, by2));
            const __m128d y = _mm_sub_pd(ff, _mm_mul_pd(ba1, by1));
            bx2 = bx1, bx1 = x, by2 = by1, by1 = y;
            return y;
        };
        for (int f = 0; f < frames; ++f) {
            const __m128d x = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(buf + 2 * f))));
            const __m128d ff = _mm_sub_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(ab0, x), _mm_mul_pd(ab1, ax1)), _mm_mul_pd(ab2, ax2)),
                                          _mm_mul_pd(aa2, ay2));
            const __m128d ya = _mm_sub_pd(ff, _mm_mul_pd(aa1, ay1));
            if (f > 0)  // band b takes band a's previous output
                _mm_store_sd(reinterpret_cast<double*>(buf + 2 * (f - 1)), _mm_castps_pd(_mm_cvtpd_ps(stepB(ay1))));
            ax2 = ax1, ax1 = x, ay2 = ay1, ay1 = ya;
        }
        if (frames > 0)
            _mm_store_sd(reinterpret_cast<double*>(buf + 2 * (frames - 1)), _mm_castps_pd(_mm_cvtpd_ps(stepB(ay1))));
        for (auto [e, x1, x2, y1, y2] : {std::tuple{&a, ax1, ax2, ay1, ay2}, std::tuple{&b, bx1, bx2, by1, by2}}) {
            _mm_storel_pd(&e->s_[0].x1, x1), _mm_storeh_pd(&e->s_[1].x1, x1);
            _mm_storel_pd(&e->s_[0].x2, x2), _mm_storeh_pd(&e->s_[1].x2, x2);
            _mm_storel_pd(&e->s_[0].y1, y1), _mm_storeh_pd(&e->s_[1].y1, y1);
            _mm_storel_pd(&e->s_[0].y2, y2), _mm_storeh_pd(&e->s_[1].y2, y2);
            for (int ch = 0; ch < 2; ++ch)
                for (double* v : {&e->s_[ch].y1, &e->s_[ch].y2})
                    if (std::fabs(*v) < 1e-25)
                        *v = 0;
        }
    }

    const Coefs& Cur() const { return cur_; }
    State& St(int ch) { return s_[ch]; }

private:
    std::atomic<float> centre_{8000.0f}, bandwidth_{12.0f}, gain_{0.0f};
    std::atomic<uint32_t> gen_{1};
    // output side
    uint32_t seenGen_ = 0;
    int rate_ = 0;
    bool primed_ = false, ramp_ = false, flat_ = false, shaped_ = false;
    Coefs cur_, from_;
    State s_[kMaxChans];
};

}  // namespace

std::shared_ptr<Effect> MakePeakEq() { return std::make_shared<PeakEq>(); }

namespace {

bool HaveAvx()
{
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return have;
}
bool HaveAvx512()
{
    static const bool have = HaveAvx() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return have;
}

std::atomic<int> g_eqLevel{2};

void Cascade(PeakEq* const* bands, int n, float* buf, int frames, int rate)
{
    if (frames <= 0)
        return;
    const int level = g_eqLevel.load(std::memory_order_relaxed);
    if (HaveAvx() && level >= 1) {
        const bool wide = HaveAvx512() && level >= 2;
        for (int i = 0; i < n; i += 16) {
            eq::Band run[16];
            const int m = std::min(n - i, 16);
            for (int k = 0; k < m; ++k) {
                const Coefs& c = bands[i + k]->Cur();
                run[k] = {c.b0, c.b1, c.b2, c.a1, c.a2, {}, {}, {}, {}};
                for (int ch = 0; ch < 2; ++ch) {
                    const PeakEq::State& st = bands[i + k]->St(ch);
                    run[k].x1[ch] = st.x1, run[k].x2[ch] = st.x2, run[k].y1[ch] = st.y1, run[k].y2[ch] = st.y2;
                }
            }
            (wide ? eq::CascadeAvx512 : eq::CascadeAvx2)(run, m, buf, frames);
            for (int k = 0; k < m; ++k)
                for (int ch = 0; ch < 2; ++ch) {
                    PeakEq::State& st = bands[i + k]->St(ch);
                    st.x1 = run[k].x1[ch], st.x2 = run[k].x2[ch], st.y1 = run[k].y1[ch], st.y2 = run[k].y2[ch];
                    for (double* v : {&st.y1, &st.y2})  // no denormals in the feedback path
                        if (std::fabs(*v) < 1e-25)
                            *v = 0;
                }
        }
        return;
    }
    int i = 0;
    for (; i + 1 < n; i += 2)
        PeakEq::Pair(*bands[i], *bands[i + 1], buf, frames);
    if (i < n)
        bands[i]->Process(buf, frames, 2, rate);
}

}  // namespace

int ProcessEqRun(Effect* const* fx, int count, float* buf, int frames, int chans, int rate)
{
    constexpr int kMax = 32;
    PeakEq* run[kMax];
    int taken = 0;
    while (taken < count && taken < kMax) {
        auto* eq = dynamic_cast<PeakEq*>(fx[taken]);
        if (!eq)
            break;
        run[taken++] = eq;
    }
    if (taken == 0)
        return 0;
    // bands at 0 dB all along pass the sound exactly: they drop out of the run
    PeakEq* live[kMax];
    int n = 0;
    bool steady = chans == 2;
    for (int i = 0; i < taken; ++i)
        if (run[i]->Prepare(rate)) {
            live[n++] = run[i];
            steady = steady && run[i]->Steady();
        }
    if (steady) {
        Cascade(live, n, buf, frames, rate);
    } else {
        // new parameters glide in over the first frames one band at a time; the rest of a long
        // block (a refill of the whole output buffer) takes the joint pass again
        constexpr int kGlide = 1024;
        const int glide = chans == 2 ? std::min(frames, kGlide) : frames;
        for (int i = 0; i < n; ++i)
            live[i]->Process(buf, glide, chans, rate);
        if (glide < frames)
            Cascade(live, n, buf + size_t(glide) * 2, frames - glide, rate);
    }
    return taken;
}

}  // namespace audio::detail

int audio::testing::LimitEqualiserLevel(int level)
{
    return audio::detail::g_eqLevel.exchange(level);
}
