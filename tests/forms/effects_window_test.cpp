// The effect plug-ins in the started window: the lists at start, the two boxes' exclusion, starting
// and stopping with the state file, the nil-sender stop, the restart by the next open, and the
// level a LADSPA gain gives the sound heard.
#include "engine/effects.h"
#include "forms/effects_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace effects_fixture;

// The started window with the test plug-ins and the stereo LV2 gain chosen.
struct GainChosen {
    EffectFolders place;
    testsupport::TempDir dir;
    Effects f;
    TForm1& d = f.options;
    GainChosen()
    {
        d.cbVST.setChecked(true);
        d.VSTList.SetItemIndex(0);
    }
};

TEST(EffectsWindow, StartUpListsThePluginsAndPicksTheStoredOnes)
{
    EffectFolders place("[main]\nvst_current_plugin=/old/place/TAVIXTEST.MONOGAIN.lv2\n"
                        "wadsp_current_plugin=/old/place/tavixgain.so\nwadsp_current_module=1\n");
    Effects f;
    TForm1& d = f.options;
    EXPECT_EQ(Captions(d.VSTList), (QStringList{"tavixtest.gain", "tavixtest.monogain"}));
    EXPECT_EQ(d.VSTList.ItemIndex(), 1) << "picked by file name, case ignored";
    EXPECT_EQ(Captions(d.DSPList), QStringList{"tavixgain"});
    EXPECT_EQ(Captions(d.DSPModules), (QStringList{"Mono Gain", "Stereo Gain", "Three Gain"}));
    EXPECT_EQ(d.DSPModules.ItemIndex(), 1);
    EXPECT_EQ(d.DSPDescript.Caption, "Stereo Gain");
    EXPECT_TRUE(d.cbVST.enabled());
    EXPECT_TRUE(d.cbWadsp.enabled());
    EXPECT_TRUE(d.btnStart.enabled());

    d.cbVST.setChecked(true);
    d.cbWadsp.setChecked(true);
    EXPECT_FALSE(d.cbVST.checked()) << "the boxes exclude each other";
    EXPECT_TRUE(d.DSPList.visible());
    EXPECT_FALSE(d.VSTList.visible());
    d.cbVST.setChecked(true);
    EXPECT_FALSE(d.cbWadsp.checked());
    EXPECT_TRUE(d.VSTList.visible());
}

TEST(EffectsWindow, EmptyFoldersDisableTheBoxes)
{
    AppFolders place;
    Effects f;
    EXPECT_EQ(f.options.VSTList.Count(), 0);
    EXPECT_FALSE(f.options.cbVST.enabled());
    EXPECT_FALSE(f.options.cbWadsp.enabled());
    EXPECT_FALSE(f.options.btnStart.enabled());
}

TEST(EffectsWindow, StateFileIsAppliedAtStartAndWrittenAtStop)
{
    EffectFolders place;
    const QString state = place.app + "plugins/vst/tavixtest.gain.fxp";
    // program "Quarter", then one value: the value wins over the program's gain
    ASSERT_TRUE(engine::WriteVstState(state, engine::TVstState{1, {0.3f}}));
    Effects f;
    TForm1& d = f.options;
    d.cbVST.setChecked(true);
    d.VSTList.SetItemIndex(0);
    d.btnStart.click();
    ASSERT_TRUE(f.main.VstHandle);
    EXPECT_EQ(d.VSTList.Tag, 1);
    EXPECT_EQ(d.btnStart.Tag, 1);
    EXPECT_EQ(audio::VstGetProgram(f.main.VstHandle), 1);
    EXPECT_FLOAT_EQ(audio::VstGetParam(f.main.VstHandle, 0), 0.3f);
    EXPECT_FLOAT_EQ(audio::VstGetParam(f.main.VstHandle, 2), 2.0f) << "the program's mode";
    EXPECT_TRUE(f.vst.isVisible());
    EXPECT_EQ(f.vst.RowCount(), 3);
    EXPECT_EQ(f.vst.windowTitle(), "VST Config");

    audio::VstSetParam(f.main.VstHandle, 0, 1.5f);
    d.btnStop.click();
    EXPECT_EQ(f.main.VstHandle, 0u);
    EXPECT_EQ(d.VSTList.Tag, 0) << "a stop by the button is for good";
    EXPECT_FALSE(f.vst.isVisible());
    const engine::TVstState saved = engine::DecodeVstState(testsupport::ReadAll(state), 3);
    EXPECT_EQ(saved.Program, 1);
    EXPECT_EQ(saved.Params, (std::vector<float>{1.5f, 0.0f, 2.0f}));
}

// LADSPA keeps no state, so the host remembers each module's controls beside the library, as a
// DSP plug-in remembers its own settings: applied at Start, written at Stop, one file per module.
TEST(EffectsWindow, DspModuleControlsAreRememberedPerModule)
{
    EffectFolders place("[main]\nwadsp_current_module=1\n");
    const QString stereo = place.app + "plugins/dsp/tavixgain.1.fxp";
    const QString mono = place.app + "plugins/dsp/tavixgain.0.fxp";
    ASSERT_TRUE(engine::WriteVstState(stereo, engine::TVstState{0, {0.5f}}));
    testsupport::TempDir dir;
    Effects f;
    TForm1& d = f.options;
    d.cbWadsp.setChecked(true);
    f.play(f.tone(dir, 5));
    ASSERT_TRUE(f.main.StreamOpen) << f.messages.join('\n').toStdString();
    d.btnStart.click();
    ASSERT_TRUE(f.main.WadspDspHandle);
    EXPECT_FLOAT_EQ(audio::VstGetParam(f.main.WadspDspHandle, 0), 0.5f);

    audio::VstSetParam(f.main.WadspDspHandle, 0, 0.25f);
    d.DSPModules.SetItemIndex(0);  // a new choice does not name the running module's file
    d.btnStop.click();
    EXPECT_EQ(f.main.WadspDspHandle, 0u);
    EXPECT_EQ(engine::DecodeVstState(testsupport::ReadAll(stereo), 1).Params, std::vector<float>{0.25f});
    EXPECT_FALSE(QFileInfo::exists(mono));

    d.btnStart.click();
    ASSERT_TRUE(f.main.WadspDspHandle);
    EXPECT_FLOAT_EQ(audio::VstGetParam(f.main.WadspDspHandle, 0), 1.0f) << "module 0 starts from its default";
}

// A stop without a sender (a device change, a re-open) keeps the marks and the editor while playing;
// the next open starts the effect again.
TEST(EffectsWindow, NilSenderStopKeepsTheMarkAndTheNextOpenRestarts)
{
    GainChosen g;
    Effects& f = g.f;
    TForm1& d = g.d;
    f.play(f.tone(g.dir, 20));
    ASSERT_TRUE(f.main.StreamOpen) << f.messages.join('\n').toStdString();
    d.btnStart.click();
    ASSERT_TRUE(f.main.VstHandle);
    const int position = f.main.Position;
    f.main.FreePlayingChannel();
    d.btnStopClick(nullptr);
    EXPECT_EQ(d.VSTList.Tag, 1);
    EXPECT_EQ(d.btnStart.Tag, 0);
    EXPECT_TRUE(f.vst.isVisible()) << "the editor stays while playing";
    f.main.ReopenPlayingEntry(position);
    WaitForOpen(f.main);
    EXPECT_EQ(d.btnStart.Tag, 1) << "the open started it again";
    EXPECT_TRUE(f.main.VstHandle);
    EXPECT_EQ(f.vst.Effect(), f.main.VstHandle);
}

// A pull output (JACK, ALSA) has no mixer before the first open: Start only sets the marks.
TEST(EffectsWindow, StartWithoutAMixerWaitsForTheNextOpen)
{
    GainChosen g;
    Effects& f = g.f;
    TForm1& d = g.d;
    const std::uint32_t mixer = std::exchange(f.main.MixerStream, 0u);
    d.btnStart.click();
    EXPECT_EQ(f.main.VstHandle, 0u);
    EXPECT_EQ(d.VSTList.Tag, 1);
    EXPECT_EQ(d.btnStart.Tag, 0);
    f.main.MixerStream = mixer;
    f.play(f.tone(g.dir, 5));
    ASSERT_TRUE(f.main.StreamOpen) << f.messages.join('\n').toStdString();
    EXPECT_TRUE(f.main.VstHandle);
    EXPECT_EQ(d.btnStart.Tag, 1);
}

// A LADSPA stereo gain at 0.5, ours and the SDK's "Stereo Amplifier" (module 1 of amp.so), started
// from the stored keys, lowers the tone heard by 6.02 dB.
TEST(EffectsWindow, LadspaGainLowersTheToneHeard)
{
    for (const QString& installed : {QString(), QStringLiteral("/usr/lib/ladspa/amp.so")}) {
        SCOPED_TRACE(installed.toStdString());
        const QString file = installed.isEmpty() ? QStringLiteral("tavixgain.so") : QFileInfo(installed).fileName();
        EffectFolders place("[main]\nwadsp_enabled=1\nwadsp_current_plugin=/x/" + file +
                            "\nwadsp_current_module=1\nwadsp_start=1\n");
        if (!installed.isEmpty())
            place.link(installed, "plugins/dsp/");
        const double change = HeardLevelChange(place, [](Effects& f) { audio::VstSetParam(f.main.WadspDspHandle, 0, 0.5f); });
        EXPECT_NEAR(change, -6.02, 0.1);
    }
}

}  // namespace

namespace {

// The list comes from a worker: an open before it arrives marks the stored effect, which starts
// with the list.
TEST(EffectsWindow, AStoredEffectStartsWhenTheListArrivesAfterTheOpen)
{
    EffectFolders place("[main]\nvst_enabled=1\nvst_current_plugin=/x/tavixtest.gain.lv2\nvst_start=1\n");
    testsupport::TempDir dir;
    Effects f;
    TForm1& d = f.options;
    std::vector<TMainForm::ListedEffect> listed;
    for (int i = 0; i < d.VSTList.Count(); ++i)
        listed.push_back({d.VSTList.Item(i)->Caption, d.VSTList.Item(i)->SubItems.value(0)});
    ASSERT_EQ(listed.size(), 2u);
    d.VSTList.Clear();  // as before the worker's answer
    f.play(f.tone(dir, 10));
    ASSERT_TRUE(f.main.StreamOpen) << f.messages.join('\n').toStdString();
    EXPECT_EQ(f.main.VstHandle, 0u);
    EXPECT_EQ(d.VSTList.Tag, 1);
    f.main.ShowVstEffects(listed);
    EXPECT_TRUE(f.main.VstHandle) << "started when the list came";
    EXPECT_EQ(d.VSTList.Selected()->Caption, "tavixtest.gain");
    EXPECT_TRUE(f.vst.isVisible());
}

}  // namespace
