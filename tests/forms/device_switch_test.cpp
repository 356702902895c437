// The device page's choice while a track plays, on the real servers the test environment starts
// (PulseAudio, a JACK dummy server, ALSA's null device): the entry goes on from where it was heard
// and the new output keeps pulling it.
#include "engine/audio/audio.h"
#include "engine/form/vst_form.h"
#include "engine/output_devices.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"
#include "started_form.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

double heard(std::uint32_t channel)
{
    return audio::ChannelBytes2Seconds(channel, audio::ChannelGetPosition(channel, audio::POS_BYTE));
}

// The device list's item for an output type; for ALSA, the device with that id.
int itemOf(const TMainForm& m, int type, const char* alsaId = nullptr)
{
    for (size_t i = 0; i < m.OutputTypes.size(); ++i) {
        if (m.OutputTypes[i] != type)
            continue;
        if (!alsaId)
            return int(i);
        audio::AlsaDeviceInfo info;
        if (audio::AlsaGetDeviceInfo(audio::DWORD(m.OutputDevices[i]), &info) && info.id && std::string(info.id) == alsaId)
            return int(i);
    }
    return -1;
}


}  // namespace

TEST(DeviceSwitch, WhilePlayingKeepsThePositionOnEachOutput)
{
    QByteArray jack;
    if (!testsupport::HaveProgram("jack_lsp") || testsupport::Run("jack_lsp", {}, &jack, 5000) != 0)
        GTEST_SKIP() << "no JACK server runs (scripts/test-env.sh starts one)";
    if (testsupport::Run("pactl", {"info"}, nullptr, 5000) != 0)
        GTEST_SKIP() << "no PulseAudio server runs (scripts/test-env.sh starts one)";
    testsupport::TempDir dir;
    const QString tone = dir.file("Long Tone.wav");
    ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", tone, "synth", "20", "sine", "440"}), 0);

    TMainForm main;
    TForm1 options;
    TvstForm vst;
    main.vstForm = &vst;
    QStringList messages;
    const platform::MessageHandler old = platform::SetMessageHandler([&](const QString& text, const QString& caption, int) {
        messages << caption + QStringLiteral(": ") + text;
        return platform::IDOK;
    });
    main.FormCreate();
    main.FormShow();
    main.UiReady = true;
    // the options' device page lists every output's devices
    main.pmOptionClick(&main.pmOption);

    const int pulse = itemOf(main, engine::otPulse);
    const int jackItem = itemOf(main, engine::otJack);
    const int alsaDefault = itemOf(main, engine::otAlsa, "default");
    const int alsaNull = itemOf(main, engine::otAlsa, "null");
    ASSERT_GE(pulse, 0) << "no PulseAudio sink listed";
    ASSERT_GE(jackItem, 0) << "the running JACK server is not listed";
    ASSERT_GE(alsaDefault, 0) << "ALSA's default device is not listed";
    ASSERT_GE(alsaNull, 0) << "ALSA's null device is not listed";
    options.cmbDevice.userSelect(pulse);

    ListItem* row = main.MList.Add();
    row->Caption = QStringLiteral("Long Tone");
    row->SubItems = QStringList{tone, {}, {}, {}, {}, {}, {}};
    main.NextIndex = 0;
    main.pmPlayClick(&main.pmPlay);
    WaitForOpen(main);
    ASSERT_TRUE(main.StreamOpen) << messages.join('\n').toStdString();
    for (int waited = 0; waited < 3000 && heard(main.SourceStream) < 0.5; waited += 50)
        testsupport::Spin(50);

    // ALSA's "default" goes through the PulseAudio plug-in and keeps time; the null device takes
    // whatever it is given at once, so there the kept position is the one the new channel was sent
    // to. Back on PulseAudio the heard position moves in bursts at first: only its flow is checked.
    struct Step {
        const char* name;
        int item;
        bool clocked;  // the heard position follows the output's clock
        bool paced;    // and moves with the time from the start
    } steps[] = {{"JACK", jackItem, true, true},
                 {"ALSA default", alsaDefault, true, true},
                 {"PulseAudio", pulse, true, false},
                 {"ALSA null device", alsaNull, false, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const std::uint32_t before = main.SourceStream;
        const double was = heard(before);
        ASSERT_GT(was, 0.3) << "the previous output did not play";
        options.cmbDevice.userSelect(s.item);
        WaitForOpen(main);
        ASSERT_TRUE(main.StreamOpen);
        ASSERT_EQ(main.OpenError, 0) << messages.join('\n').toStdString();
        EXPECT_NE(main.SourceStream, before);
        EXPECT_EQ(audio::ChannelIsActive(before), audio::ACTIVE_STOPPED) << "the old channel is gone";
        const double at = s.clocked ? heard(main.SourceStream) : main.Position / 10.0;
        EXPECT_NEAR(at, was, 0.1) << "the position is kept";
        // the new output pulls the entry on (a device first fills its buffer: the heard position
        // waits for it), and a clocked one at the pace of time
        double moved = 0;
        for (int waited = 0; waited < 2500 && (moved = heard(main.SourceStream) - at) < 0.3; waited += 50)
            testsupport::Spin(50);
        EXPECT_GE(moved, 0.3) << "audio stopped flowing";
        if (s.paced) {
            const double from = heard(main.SourceStream);
            testsupport::Spin(500);
            EXPECT_NEAR(heard(main.SourceStream) - from, 0.5, 0.2) << "the output does not keep time";
            EXPECT_EQ(audio::ChannelIsActive(main.SourceStream), audio::ACTIVE_PLAYING);
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    main.StreamOpen = false;
    main.StopStream();
    main.FreeMixerAndOutputs();
    audio::Free();
    platform::SetMessageHandler(old);
}
