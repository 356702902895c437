// The equaliser without a window: its switch, gains and preset, the one notification every change
// makes, and what each band's effect is given.
#include "engine/effects_state.h"
#include "engine/equaliser_model.h"

#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

struct Heard {
    EqChange what;
    int band;
    bool operator==(const Heard&) const = default;
};

struct Watched {
    EqualiserModel eq;
    std::vector<Heard> heard;
    Watched()
    {
        eq.AddListener([this](EqChange what, int band) { heard.push_back({what, band}); });
    }
    std::vector<Heard> take() { return std::exchange(heard, {}); }
};

}  // namespace

TEST(EqualiserModel, EachChangeIsToldOnceAndNoneForWhatStaysTheSame)
{
    Watched w;
    w.eq.SetOn(true);
    w.eq.SetOn(true);
    EXPECT_EQ(w.take(), (std::vector<Heard>{{EqChange::Switch, -1}}));
    EXPECT_TRUE(w.eq.On());

    w.eq.SetGain(3, 6, false);
    w.eq.SetGain(3, 6.0005f, false);  // within the tolerance: the same setting
    EXPECT_EQ(w.take(), (std::vector<Heard>{{EqChange::Gain, 3}}));

    w.eq.ApplyPreset(2, {1, 2});
    EXPECT_EQ(w.take(), (std::vector<Heard>{{EqChange::Preset, -1}, {EqChange::Gain, -1}}));
    w.eq.ApplyPreset(2, {1, 2});
    EXPECT_TRUE(w.take().empty());

    w.eq.Reset();
    EXPECT_EQ(w.take(), (std::vector<Heard>{{EqChange::Preset, -1}, {EqChange::Gain, -1}}));
    w.eq.Reset();
    EXPECT_TRUE(w.take().empty());
}

TEST(EqualiserModel, GainsAreLimitedAndAPresetSetsOnlyTheBandsItHas)
{
    EqualiserModel eq;
    struct Case {
        int band;
        float gain, kept;
    } cases[] = {
        {0, 6, 6},           {kEqBandCount - 1, -3.5f, -3.5f},
        {4, 40, kEqMaxGain}, {5, -40, -kEqMaxGain},
        {-1, 6, 0},          {kEqBandCount, 6, 0},
    };
    for (const Case& c : cases) {
        eq.SetGain(c.band, c.gain, false);
        EXPECT_EQ(eq.Gain(c.band), c.kept) << c.band;
    }
    eq.ApplyPreset(0, {3, -1, 99});
    EXPECT_EQ(eq.Gain(0), 3);
    EXPECT_EQ(eq.Gain(2), kEqMaxGain);
    EXPECT_EQ(eq.Gain(4), kEqMaxGain) << "a band the preset lacks keeps its gain";
    EXPECT_EQ(eq.GainsText(), "3,-1,15,0,15,-15,0,0,0,-4") << "whole dB, -3.5 to the even neighbour";
}

TEST(EqualiserModel, OnlyTheUsersMoveLeavesThePreset)
{
    EqualiserModel eq;
    eq.ApplyPreset(1, {6, 3, 1});
    eq.SetGain(0, 2, false);  // a program's move, as a view shows a gain
    EXPECT_EQ(eq.Preset(), 1);
    eq.SetGain(0, 2, true);  // the user's, even to the same gain
    EXPECT_EQ(eq.Preset(), -1);
    eq.ApplyPreset(0, {});
    eq.Reset();
    EXPECT_EQ(eq.Preset(), -1);
    EXPECT_EQ(eq.GainsText(), "0,0,0,0,0,0,0,0,0,0");
}

TEST(EqualiserModel, APresetNameIsTheTypedTextWithoutItsBlanks)
{
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {
        {"Mine", "Mine"}, {"  Late night ", "Late night"}, {"   ", ""}, {"\t\n", ""},
        {"", ""},         {"R&B: late", "R&B: late"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqualiserModel::PresetName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.name)) << c.typed;
}

TEST(EqualiserModel, ARemovedListenerHearsNothingMore)
{
    EqualiserModel eq;
    int first = 0, second = 0;
    const int id = eq.AddListener([&](EqChange, int) { ++first; });
    eq.AddListener([&](EqChange, int) { ++second; });
    eq.SetOn(true);
    eq.RemoveListener(id);
    eq.SetOn(false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(EffectsState, EachBandsEffectIsGivenItsBandAndTheModelsGain)
{
    EffectsState s;
    s.ResetEqualiserBands();
    s.Equaliser.SetGain(4, 40, false);
    s.Equaliser.SetGain(9, -3.5f, false);
    for (int band : {4, 9}) {
        const audio::PeakEqParams p = s.EqBandParams(band);
        EXPECT_EQ(p.fGain, s.Equaliser.Gain(band)) << band;
        EXPECT_EQ(p.fCenter, DesignEqBands()[size_t(band)].centre);
        EXPECT_EQ(p.fBandwidth, DesignEqBands()[size_t(band)].bandwidth);
    }
    s.EqFxHandles[2] = 7;
    s.ResetEqualiserBands();
    EXPECT_EQ(s.EqFxHandles[2], 0u) << "the effects went with their channel";
    EXPECT_EQ(s.EqBandParams(4).fGain, kEqMaxGain) << "the user's gains stay";
}
