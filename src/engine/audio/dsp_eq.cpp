// The equaliser band: a peaking filter (centre in Hz, bandwidth in semitones, gain in dB).
// New parameters cross by atomics; the output side moves its coefficients to them across one
// block, so a slider moved while playing never clicks.
#include "engine/audio/internal.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio::detail {
namespace {

struct Coefs {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

Coefs PeakCoefs(double centre, double semitones, double gainDb, double rate)
{
    centre = std::min(centre, rate * 0.45);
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
    void Process(float* buf, int frames, int chans, int rate) override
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
        chans = std::min(chans, kMaxChans);
        // a band that has been at 0 dB all along passes the sound exactly (its state is zero): skip it;
        // once it has shaped the sound it keeps running, so that its decay is never cut off
        if (flat_ && !shaped_)
            return;
        shaped_ = true;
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
                    buf[f * chans + ch] = Step(k, buf[f * chans + ch], z1_[ch], z2_[ch]);
            }
            ramp_ = false;
        } else if (chans == 2) {
            // the usual case: both channels in one SSE2 register, one filter chain for the pair
            const __m128d b0 = _mm_set1_pd(cur_.b0), b1 = _mm_set1_pd(cur_.b1), b2 = _mm_set1_pd(cur_.b2);
            const __m128d a1 = _mm_set1_pd(cur_.a1), a2 = _mm_set1_pd(cur_.a2);
            __m128d z1 = _mm_set_pd(z1_[1], z1_[0]), z2 = _mm_set_pd(z2_[1], z2_[0]);
            for (int f = 0; f < frames; ++f) {
                const __m128d x = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(buf + 2 * f))));
                const __m128d y = _mm_add_pd(_mm_mul_pd(b0, x), z1);
                z1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, x), _mm_mul_pd(a1, y)), z2);
                z2 = _mm_sub_pd(_mm_mul_pd(b2, x), _mm_mul_pd(a2, y));
                _mm_store_sd(reinterpret_cast<double*>(buf + 2 * f), _mm_castps_pd(_mm_cvtpd_ps(y)));
            }
            _mm_storel_pd(&z1_[0], z1);
            _mm_storeh_pd(&z1_[1], z1);
            _mm_storel_pd(&z2_[0], z2);
            _mm_storeh_pd(&z2_[1], z2);
        } else {
            const Coefs k = cur_;
            for (int ch = 0; ch < chans; ++ch)
                for (int f = 0; f < frames; ++f)
                    buf[f * chans + ch] = Step(k, buf[f * chans + ch], z1_[ch], z2_[ch]);
        }
        for (int ch = 0; ch < chans; ++ch) {  // no denormals in the feedback path
            if (std::fabs(z1_[ch]) < 1e-25)
                z1_[ch] = 0;
            if (std::fabs(z2_[ch]) < 1e-25)
                z2_[ch] = 0;
        }
    }
    static float Step(const Coefs& k, double x, double& z1, double& z2)
    {
        const double y = k.b0 * x + z1;
        z1 = k.b1 * x - k.a1 * y + z2;
        z2 = k.b2 * x - k.a2 * y;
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

private:
    std::atomic<float> centre_{8000.0f}, bandwidth_{12.0f}, gain_{0.0f};
    std::atomic<uint32_t> gen_{1};
    // output side
    uint32_t seenGen_ = 0;
    int rate_ = 0;
    bool primed_ = false, ramp_ = false, flat_ = false, shaped_ = false;
    Coefs cur_, from_;
    double z1_[kMaxChans] = {}, z2_[kMaxChans] = {};
};

}  // namespace

std::shared_ptr<Effect> MakePeakEq() { return std::make_shared<PeakEq>(); }

}  // namespace audio::detail
