// The equaliser's state: which bands take a gain, the limits, and what a band's effect is given.
#include "engine/effects_state.h"

#include "engine/audio/audio.h"

#include <gtest/gtest.h>

using namespace engine;

// Only bands 0 to kEqBandCount − 1 store a gain, and it is clamped to ±kEqMaxGain. A band's
// parameters also carry the centre and bandwidth from DesignEqBands.
TEST(EffectsState, BandGainsAreLimitedAndGivenToTheirBand)
{
    EffectsState s;
    s.ResetEqualiserBands();
    struct Case {
        int band;
        float gain;
        bool stored;
        float kept;
    } cases[] = {
        {0, 6, true, 6},
        {kEqBandCount - 1, -3.5f, true, -3.5f},
        {4, 40, true, kEqMaxGain},
        {5, -40, true, -kEqMaxGain},
        {-1, 6, false, 0},
        {kEqBandCount, 6, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.StoreEqGain(c.band, c.gain), c.stored) << c.band;
        if (!c.stored)
            continue;
        const audio::PeakEqParams p = s.EqBandParams(c.band);
        EXPECT_EQ(p.fGain, c.kept) << c.band;
        EXPECT_EQ(p.fCenter, DesignEqBands()[size_t(c.band)].centre);
        EXPECT_EQ(p.fBandwidth, DesignEqBands()[size_t(c.band)].bandwidth);
    }
    // A reset both clears the effect handles and puts every gain back to 0.
    s.EqFxHandles[2] = 7;
    s.ResetEqualiserBands();
    EXPECT_EQ(s.EqBandParams(4).fGain, 0) << "a reset is flat";
    EXPECT_EQ(s.EqFxHandles[2], 0u);
}
