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

namespace {

std::vector<QString> Names(const EqualiserModel& eq)
{
    std::vector<QString> names;
    for (const EqPreset& p : eq.Presets())
        names.push_back(p.name);
    return names;
}

}  // namespace

TEST(EqualiserModel, SavingRenamesTheChosenPresetOrKeepsTheGainsUnderTheName)
{
    Watched w;
    EqualiserModel& eq = w.eq;
    ASSERT_EQ(Names(eq), (std::vector<QString>{"Classic", "Loudness", "Pop", "Rock"}));

    // nothing chosen: a new preset of the gains, chosen
    eq.ApplyPreset(-1, {-3, 2});
    w.take();
    ASSERT_TRUE(eq.SavePreset(" R&B: late "));
    ASSERT_EQ(eq.Presets().size(), 5u);
    EXPECT_EQ(eq.Presets()[4].name, "R&B: late");
    EXPECT_EQ(eq.Presets()[4].gains, "-3,2,0,0,0,0,0,0,0,0");
    EXPECT_EQ(eq.Preset(), 4);
    EXPECT_EQ(w.take(), (std::vector<Heard>{{EqChange::Presets, -1}, {EqChange::Preset, -1}}));

    // the same name again, case and accelerators aside: its gains are replaced, no second preset
    eq.SetGain(1, 5, true);
    ASSERT_TRUE(eq.SavePreset("r&b: LATE"));
    ASSERT_EQ(eq.Presets().size(), 5u);
    EXPECT_EQ(eq.Presets()[4].gains, "-3,5,0,0,0,0,0,0,0,0");
    EXPECT_EQ(eq.Presets()[4].name, "R&B: late") << "the preset keeps the name it had";
    eq.SetGain(0, 1, true);
    ASSERT_TRUE(eq.SavePreset("rock"));  // a built-in's name: its gains, and it is now the user's
    EXPECT_EQ(eq.Presets()[3].gains, "1,5,0,0,0,0,0,0,0,0");
    EXPECT_TRUE(eq.Presets()[3].changed);
    EXPECT_EQ(eq.Preset(), 3);

    // a preset chosen: only its name changes
    eq.ChoosePreset(2);
    ASSERT_TRUE(eq.SavePreset("Pop 2"));
    EXPECT_EQ(eq.Presets()[2].name, "Pop 2");
    EXPECT_EQ(eq.Presets()[2].gains, kBuiltInEqPresetGains[2]);
    EXPECT_TRUE(eq.Presets()[2].changed);
    EXPECT_EQ(eq.GainsText(), kBuiltInEqPresetGains[2]);

    // blanks are no name: nothing is saved or told
    w.take();
    EXPECT_FALSE(eq.SavePreset("  \t"));
    EXPECT_EQ(Names(eq), (std::vector<QString>{"Classic", "Loudness", "Pop 2", "Rock", "R&B: late"}));
    EXPECT_TRUE(w.take().empty());
}

TEST(EqualiserModel, DeletingHidesABuiltInDropsAUsersAndChoosesNone)
{
    EqualiserModel eq;
    eq.SavePreset("A");
    eq.SavePreset("B");  // renames A, which is chosen
    eq.SetGain(0, 4, true);
    eq.SavePreset("C");
    ASSERT_EQ(Names(eq).size(), 6u);

    eq.ChoosePreset(4);
    eq.DeleteChosenPreset();
    EXPECT_EQ(Names(eq), (std::vector<QString>{"Classic", "Loudness", "Pop", "Rock", "C"}));
    EXPECT_EQ(eq.Preset(), -1);

    eq.ChoosePreset(0);
    eq.DeleteChosenPreset();
    EXPECT_TRUE(eq.Presets()[0].hidden);
    EXPECT_EQ(eq.Presets().size(), 5u) << "a built-in keeps its place";
    EXPECT_EQ(eq.Preset(), -1);
    eq.DeleteChosenPreset();  // none chosen: nothing goes
    EXPECT_EQ(eq.Presets().size(), 5u);

    // the deleted built-in's name saves as a new preset; it stays hidden
    ASSERT_TRUE(eq.SavePreset("classic"));
    EXPECT_EQ(eq.Presets().size(), 6u);
    EXPECT_EQ(eq.Preset(), 5);
    EXPECT_TRUE(eq.Presets()[0].hidden);
}

// A stored choice names a built-in by its place and a user's preset by the key it was read from,
// so a stored preset that was no preset (no name, no gains) leaves its number to none.
TEST(EqualiserModel, AStoredChoiceNamesThePresetOfItsKey)
{
    EqualiserModel eq;
    EXPECT_FALSE(eq.AddStoredPreset("   ", "1,1,1", 1));
    EXPECT_TRUE(eq.AddStoredPreset(" Mine ", "6,x, 6", 2));
    EXPECT_FALSE(eq.AddStoredPreset("Empty", " ", 3));
    EXPECT_TRUE(eq.AddStoredPreset("Last", "2", 4));
    EXPECT_EQ(Names(eq), (std::vector<QString>{"Classic", "Loudness", "Pop", "Rock", "Mine", "Last"}));
    EXPECT_EQ(eq.Presets()[4].gains, "6,x, 6") << "kept as stored, to be written back as read";
    struct Case {
        int stored, preset;
    } cases[] = {{0, -1}, {1, 0}, {4, 3}, {5, -1}, {6, 4}, {7, -1}, {8, 5}, {99, -1}, {-2, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(eq.StoredPreset(c.stored), c.preset) << c.stored;

    eq.ChoosePreset(eq.StoredPreset(6));
    EXPECT_EQ(eq.GainsText(), "6,0,6,0,0,0,0,0,0,0") << "a part that is no number counts as 0";
}

TEST(EqualiserModel, ABuiltInTakesTheLanguagesNameUntilTheUserRenamesIt)
{
    EqualiserModel eq;
    eq.SetBuiltInName(0, QString::fromUtf8("古典"));
    eq.ChoosePreset(2);
    eq.SavePreset("Mine");
    eq.SetBuiltInName(2, QString::fromUtf8("流行"));
    eq.ChangeBuiltIn(3, "Rock: live", "1");
    eq.SetBuiltInName(3, QString::fromUtf8("摇滚"));
    EXPECT_EQ(Names(eq), (std::vector<QString>{QString::fromUtf8("古典"), "Loudness", "Mine", "Rock: live"}));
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
