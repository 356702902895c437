/*
 * Restores the designed bands with no effect handles, and builds one band's peak-EQ parameters
 * from its fixed data and the model's gain.
 */
#include "engine/effects_state.h"

#include "engine/audio/audio.h"

namespace engine {

void EffectsState::ResetEqualiserBands()
{
    EqBands = DesignEqBands();
    EqCount = kEqBandCount;
    EqFxHandles.fill(0);
}

audio::PeakEqParams EffectsState::EqBandParams(int band) const
{
    const EqBand& b = EqBands[size_t(band)];
    return {b.centre, b.bandwidth, Equaliser.Gain(band)};
}

}  // namespace engine
