#pragma once
// The equaliser's and the effect plug-ins' state: the bands, their gains and effects on the source
// channel, and the LV2 and LADSPA effects running on the mixer. TMainForm holds one as a base; the
// window starts and stops the effects (engine/form/equaliser.cpp, effects.cpp).
#include "engine/equaliser.h"

#include <QString>

#include <array>
#include <cstdint>
#include <future>
#include <vector>

namespace audio {
struct PeakEqParams;
}

namespace engine {

struct EffectsState {
    // --- equaliser: one effect per band on the source channel ---
    std::array<EqBand, kEqBandCount> EqBands{};
    std::int16_t EqCount = 0;
    std::array<float, kEqBandCount> EqGains{};              // dB, -15..15
    std::array<std::uint32_t, kEqBandCount> EqFxHandles{};  // 0: the band has no effect
    std::array<float, kEqBandCount> EqSliderGains{};        // the sliders' gains as last moved
    // The bands as the player starts with them, flat and without effects.
    void ResetEqualiserBands();
    // The band's gain stored, limited to -15..15; false for a band that is not there.
    bool StoreEqGain(int band, float gain);
    // What the band's effect is given: its centre, its bandwidth and the stored gain.
    audio::PeakEqParams EqBandParams(int band) const;
    // The source channel is gone, and its effects with it.
    void ForgetEqualiserEffects() { EqFxHandles.fill(0); }

    // --- effect plug-ins ---
    std::uint32_t VstHandle = 0;       // the LV2 effect on MixerStream, 0 none
    std::uint32_t WadspPlugin = 0;     // the loaded LADSPA library, 0 none
    std::uint32_t WadspDspHandle = 0;  // its effect on MixerStream, 0 none
    // The LV2 effects of plugins/vst/ are test-loaded on a worker from the start on (a bundle of many
    // effects takes tens of milliseconds); the list arrives on the main thread.
    struct ListedEffect {
        QString caption, source;
    };
    std::shared_future<std::vector<ListedEffect>> VstListing;
    bool VstListShown = false;
    // The effect hosts are unloaded, and the effects with them.
    void ForgetEffectHandles() { VstHandle = WadspDspHandle = WadspPlugin = 0; }
};

}  // namespace engine
