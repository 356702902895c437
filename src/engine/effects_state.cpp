#include "engine/effects_state.h"

#include "engine/audio/audio.h"

namespace engine {

void EffectsState::ResetEqualiserBands()
{
    EqBands = DesignEqBands();
    EqCount = kEqBandCount;
    EqGains.fill(0);
    EqFxHandles.fill(0);
}

bool EffectsState::StoreEqGain(int band, float gain)
{
    if (band < 0 || band >= kEqBandCount)
        return false;
    EqGains[size_t(band)] = ClampEqGain(gain);
    return true;
}

audio::PeakEqParams EffectsState::EqBandParams(int band) const
{
    const EqBand& b = EqBands[size_t(band)];
    return {b.centre, b.bandwidth, EqGains[size_t(band)]};
}

}  // namespace engine
