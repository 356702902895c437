// The effect plug-ins in the started window: the lists at start, the two boxes' exclusion, starting
// and stopping with the state file, the nil-sender stop, the restart by the next open, and the
// level a LADSPA gain gives the sound heard.
#include "engine/audio/audio_test_util.h"
#include "engine/audio/effect_hosts.h"
#include "engine/effects.h"
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kFx = QStringLiteral(TAVIX_BINARY_DIR "/tests/fx/");


// A program folder with the test plug-ins in plugins/vst/ and plugins/dsp/, and what was stored.
struct EffectFolders : AppFolders {
    explicit EffectFolders(const QString& ini = {})
    {
        QDir().mkpath(app + "plugins/vst");
        QDir().mkpath(app + "plugins/dsp");
        EXPECT_EQ(testsupport::Run("cp", {"-r", kFx + "tavixtest.lv2", app + "plugins/vst/"}), 0);
        EXPECT_EQ(testsupport::Run("cp", {kFx + "tavixgain.so", app + "plugins/dsp/"}), 0);
        if (!ini.isEmpty())
            testsupport::WriteAll(app + "tavix.ini", ini.toUtf8());
    }
};

struct Effects : StartedForm {
    QString tone(const testsupport::TempDir& dir, double seconds)
    {
        const QString f = dir.file("tone.wav");
        testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", f, "synth", QString::number(seconds), "sine", "1000",
                                 "vol", "0.251189"});
        return f;
    }
    void play(const QString& file)
    {
        rows({file});
        main.pmPlayClick(&main.pmPlay);
    }
};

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

QStringList Captions(const controls::ListView& list)
{
    QStringList c;
    for (int i = 0; i < list.Count(); ++i)
        c << list.Item(i)->Caption;
    return c;
}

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

TEST(EffectsWindow, LadspaGainLowersTheToneHeard)
{
    testsupport::TempDir dir;
    const QString heardFile = dir.file("heard.wav");
    audio::testing::SetNoSoundCapture(heardFile.toUtf8().constData());
    {
        EffectFolders place("[main]\nwadsp_enabled=1\nwadsp_current_plugin=" + QString("/x/tavixgain.so") +
                            "\nwadsp_current_module=1\nwadsp_start=1\n");
        Effects f;
        ASSERT_TRUE(f.options.cbWadsp.checked());
        f.play(f.tone(dir, 4));
        ASSERT_TRUE(f.main.StreamOpen) << f.messages.join('\n').toStdString();
        ASSERT_TRUE(f.main.WadspDspHandle) << "started by the open from the stored keys";
        testsupport::Spin(1000);
        audio::VstSetParam(f.main.WadspDspHandle, 0, 0.5f);
        testsupport::Spin(2500);
    }
    audio::testing::SetNoSoundCapture(nullptr);
    const std::vector<float> heard = audiotest::Mono(audiotest::ReadFloatWav(heardFile), 2);
    size_t onset = 0;
    while (onset < heard.size() && std::fabs(heard[onset]) < 0.01f)
        ++onset;
    ASSERT_LT(onset + 3 * 44100, heard.size()) << "the tone was not heard";
    auto level = [&](double from, double to) {
        return audiotest::RmsDb(std::vector<float>(heard.begin() + long(onset + from * 44100), heard.begin() + long(onset + to * 44100)));
    };
    EXPECT_NEAR(level(2.4, 3.0) - level(0.2, 0.8), -6.02, 0.1);
}

}  // namespace
