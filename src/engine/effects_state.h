#pragma once
// The equaliser's and the effect plug-ins' state: the bands, their gains and effects on the source
// channel, and the LV2 and LADSPA effects running on the mixer. TMainForm holds one as a base; the
// window starts and stops the effects (engine/form/equaliser.cpp, effects.cpp).
#include "engine/equaliser.h"
#include "engine/equaliser_model.h"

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
    // What the user set: on or off, the gains, the preset (the options page shows and sets it).
    EqualiserModel Equaliser;
    std::array<EqBand, kEqBandCount> EqBands{};
    std::int16_t EqCount = 0;
    std::array<std::uint32_t, kEqBandCount> EqFxHandles{};  // 0: the band has no effect
    // The bands as the player starts with them, without effects.
    void ResetEqualiserBands();
    // What the band's effect is given: its centre, its bandwidth and the user's gain.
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
