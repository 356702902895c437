// The effect tests' started window: a program folder with effect plug-ins in plugins/vst/ and
// plugins/dsp/, a tone to play, and the level change a started effect gives the sound heard.
#pragma once

#include "engine/audio/audio_test_util.h"
#include "engine/audio/effect_hosts.h"
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "support/test_support.h"

#include <functional>

namespace effects_fixture {

inline const QString kFx = QStringLiteral(TAVIX_BINARY_DIR "/tests/fx/");
constexpr double kToneVolume = 0.251189;  // -12 dBFS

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
    // Links an installed plug-in (a LADSPA library or an LV2 bundle) into a plugins/ sub-folder.
    void link(const QString& installed, const QString& subFolder)
    {
        EXPECT_TRUE(QFileInfo::exists(installed)) << installed.toStdString() << " is not installed (scripts/deps.sh)";
        EXPECT_EQ(testsupport::Run("ln", {"-s", installed, app + subFolder}), 0);
    }
};

struct Effects : StartedForm {
    QString tone(const testsupport::TempDir& dir, double seconds)
    {
        const QString f = dir.file("tone.wav");
        testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", f, "synth", QString::number(seconds), "sine", "1000",
                                 "vol", QString::number(kToneVolume)});
        return f;
    }
    void play(const QString& file)
    {
        rows({file});
        main.pmPlayClick(&main.pmPlay);
        WaitForOpen(main);
    }
};

inline QStringList Captions(const controls::ListView& list)
{
    QStringList c;
    for (int i = 0; i < list.Count(); ++i)
        c << list.Item(i)->Caption;
    return c;
}

// Plays a 4 s tone in a window started from the folder's stored keys with a LADSPA module running;
// after 1 s, change(f) alters the effect. The level heard late minus the level heard early, in dB.
inline double HeardLevelChange(const EffectFolders&, const std::function<void(Effects&)>& change)
{
    testsupport::TempDir dir;
    const QString heardFile = dir.file("heard.wav");
    audio::testing::SetNoSoundCapture(heardFile.toUtf8().constData());
    {
        Effects f;
        EXPECT_TRUE(f.options.cbWadsp.checked());
        f.play(f.tone(dir, 4));
        EXPECT_TRUE(f.main.StreamOpen) << f.messages.join('\n').toStdString();
        EXPECT_TRUE(f.main.WadspDspHandle) << "started by the open from the stored keys";
        testsupport::Spin(1000);
        change(f);
        testsupport::Spin(2500);
    }
    audio::testing::SetNoSoundCapture(nullptr);
    const std::vector<float> heard = audiotest::Mono(audiotest::ReadFloatWav(heardFile), 2);
    size_t onset = 0;
    while (onset < heard.size() && std::fabs(heard[onset]) < 0.01f)
        ++onset;
    if (onset + 3 * 44100 >= heard.size()) {
        ADD_FAILURE() << "the tone was not heard";
        return 0;
    }
    auto level = [&](double from, double to) {
        return audiotest::RmsDb(std::vector<float>(heard.begin() + long(onset + from * 44100), heard.begin() + long(onset + to * 44100)));
    };
    return level(2.4, 3.0) - level(0.2, 0.8);
}

}  // namespace effects_fixture
