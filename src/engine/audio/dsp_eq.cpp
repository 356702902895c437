// The equaliser band: a peaking filter (centre in Hz, bandwidth in semitones, gain in dB).
// New parameters cross by atomics; the output side moves its coefficients to them across one
// block, so a slider moved while playing never clicks.
#include "engine/audio/internal.h"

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
            rate_ = rate;
            primed_ = true;
            ramp_ = true;
        }
        chans = std::min(chans, kMaxChans);
        for (int f = 0; f < frames; ++f) {
            Coefs k = cur_;
            if (ramp_) {
                const double t = double(f + 1) / frames;
                k.b0 = from_.b0 + (cur_.b0 - from_.b0) * t;
                k.b1 = from_.b1 + (cur_.b1 - from_.b1) * t;
                k.b2 = from_.b2 + (cur_.b2 - from_.b2) * t;
                k.a1 = from_.a1 + (cur_.a1 - from_.a1) * t;
                k.a2 = from_.a2 + (cur_.a2 - from_.a2) * t;
            }
            for (int ch = 0; ch < chans; ++ch) {
                const double x = buf[f * chans + ch];
                const double y = k.b0 * x + z1_[ch];
                z1_[ch] = k.b1 * x - k.a1 * y + z2_[ch];
                z2_[ch] = k.b2 * x - k.a2 * y;
                buf[f * chans + ch] = float(y);
            }
        }
        if (frames > 0)
            ramp_ = false;
        for (int ch = 0; ch < chans; ++ch) {  // no denormals in the feedback path
            if (std::fabs(z1_[ch]) < 1e-25)
                z1_[ch] = 0;
            if (std::fabs(z2_[ch]) < 1e-25)
                z2_[ch] = 0;
        }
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
    bool primed_ = false, ramp_ = false;
    Coefs cur_, from_;
    double z1_[kMaxChans] = {}, z2_[kMaxChans] = {};
};

}  // namespace

std::shared_ptr<Effect> MakePeakEq() { return std::make_shared<PeakEq>(); }

}  // namespace audio::detail
