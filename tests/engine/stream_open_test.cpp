// Opening an entry: the creation call per location, CUE spans, routing, lengths, output buffers
// and the message of each open error.
#include "engine/stream_open.h"

#include "engine/audio/audio.h"
#include "support/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

// The rows show which checks use the extension's case. Tracker modules are matched in any case
// (".Mod" gives Music). The WAV, DTS and DSF checks match only lower case, so their upper-case
// forms fall through to the plain file call. A URL wins even when both decoders are available.
TEST(StreamOpen, CreationCallFollowsTheFirstMatchingRow)
{
    // dts and dsd tell whether a DTS or a DSD decoder is available. Each row's path is first
    // reduced by CreationExt, and the call is chosen from that result.
    struct Case {
        bool url;
        const char* path;
        bool dts, dsd;
        CreateCall want;
    } cases[] = {
        {true, "http://radio.example/live", true, true, CreateCall::Url},
        {false, "/m/song.xm", false, false, CreateCall::Music},
        {false, "/m/SONG.Mod", false, false, CreateCall::Music},
        {false, "/m/a.dts", true, false, CreateCall::Dts},
        {false, "/m/a.wav", true, false, CreateCall::DtsThenFile},
        {false, "/m/a.WAV", true, false, CreateCall::File},  // exact test: upper case skips the DTS decoder
        {false, "/m/a.wav", false, false, CreateCall::File},
        {false, "/m/a.dsf", false, true, CreateCall::Dsd},
        {false, "/m/a.DSF", false, true, CreateCall::File},
        {false, "/m/a.dff", false, false, CreateCall::File},
        {false, "/m/a.dts", false, false, CreateCall::Nothing},  // no DTS decoder: no channel
        {false, "/m/a.mid", false, false, CreateCall::File},
        {false, "/m.d/noext", false, false, CreateCall::File},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseCreateCall(c.url, CreationExt(c.path), c.dts, c.dsd), c.want) << c.path;
    // A dot in a folder name is not an extension, so a file without an extension gives an empty
    // string and the plain file call.
    EXPECT_EQ(CreationExt("/m.d/noext"), QString());
    // The extension keeps its case and gets a trailing ";". That is the form ChooseCreateCall
    // compares against.
    EXPECT_EQ(CreationExt("/m/a.WAV"), ".WAV;");
}

// A WAV may hold DTS: the one open the DTS-then-file call makes decodes either kind as what it holds
// (a DTS stream read as PCM would be noise, not the tone).
TEST(StreamOpen, AWavOpensOnceAsPcmOrAsTheDtsItHolds)
{
    // Both WAVs are made at run time with ffmpeg, so the test is skipped where ffmpeg is missing.
    if (!testsupport::HaveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    const QString pcm = dir.file(QStringLiteral("pcm.wav")), dts = dir.file(QStringLiteral("dts.wav"));
    // The shared input is one second of a 440 Hz sine at 48 kHz, turned into two channels.
    const QStringList tone{"-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "2"};
    ASSERT_EQ(testsupport::Run(QStringLiteral("ffmpeg"), tone + QStringList{pcm}), 0);
    // The same tone is encoded with the DTS encoder ("dca"), which ffmpeg only allows with
    // "-strict -2", and then stored in a WAV container.
    ASSERT_EQ(testsupport::Run(QStringLiteral("ffmpeg"), tone + QStringList{"-c:a", "dca", "-strict", "-2", "-f", "wav", dts}), 0);
    // The audio library must be set up before any channel is created, and it is freed after the
    // loop.
    ASSERT_TRUE(audio::Init(0, 44100, 0, nullptr, nullptr));
    // The channels are decode-only float channels. The same flags go into all three fields of the
    // flag set passed to CreateChannel.
    const std::uint32_t decode = audio::STREAM_DECODE | audio::SAMPLE_FLOAT;
    for (const QString& wav : {pcm, dts}) {
        const std::uint32_t ch = CreateChannel(CreateCall::DtsThenFile, wav.toUtf8(), {decode, decode, decode});
        ASSERT_NE(ch, 0u) << wav.toStdString();
        audio::ChannelInfo info;
        ASSERT_TRUE(audio::ChannelGetInfo(ch, &info));
        // Half a second is freq/2 frames times the channel count. At 48 kHz stereo that is 24000 ×
        // 2 = 48000 floats.
        std::vector<float> samples(size_t(info.freq / 2) * info.chans);  // half a second
        const audio::DWORD got = audio::ChannelGetData(ch, samples.data(), audio::DWORD(samples.size() * sizeof(float)));
        // A short read would mean the channel stopped decoding early, so the whole half second
        // must come back.
        ASSERT_EQ(got, samples.size() * sizeof(float)) << wav.toStdString();
        // from 0.1 s on (past the lossy encoder's start-up): 440 Hz crosses zero 880 times a second
        int crossings = 0;
        // The scan starts one frame past 0.1 s, so each step compares a frame of the first channel
        // with the frame before it. Over the 0.4 s scanned, 880 crossings a second gives 352, and
        // the check allows 10 either way.
        for (size_t i = size_t(info.freq / 10 + 1) * info.chans; i < samples.size(); i += info.chans)
            crossings += (samples[i - info.chans] < 0) != (samples[i] < 0);
        EXPECT_NEAR(crossings, 352, 10) << wav.toStdString() << ": not the 440 Hz tone";
        audio::ChannelFree(ch);
    }
    audio::Free();
}

// Any one of the three reasons gives the same routing bits, and with none of them the bits are 0.
TEST(StreamOpen, RoutingGoesThroughTheMixerForJackAlsaOrEffects)
{
    EXPECT_EQ(RoutingBits(false, false, false), 0u);
    EXPECT_EQ(RoutingBits(true, false, false), 0x200100u);
    EXPECT_EQ(RoutingBits(false, true, false), 0x200100u);
    EXPECT_EQ(RoutingBits(false, false, true), 0x200100u);
}

// Each span has two scales. start and length are in tenths of a second. startUnits and endUnits
// count 1/150 s, which is 15 per tenth and 2 per CUE frame (75 frames a second).
TEST(StreamOpen, CueSpanBoundsAndFailures)
{
    // lists written before hold whole tenths: the track plays from its start, not a tenth later
    CueSpan s = ParseCueSpan("/m/album.flac|300|1200*02 Song");
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.audioPath, "/m/album.flac");
    EXPECT_EQ(s.start, 300);
    EXPECT_EQ(s.length, 900);
    EXPECT_EQ(s.startUnits, 300 * 15);
    EXPECT_EQ(s.endUnits, 1200 * 15);
    s = ParseCueSpan("/m/album.flac|0|450");
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.length, 450);
    // a sheet's own frames: 04:10:50 is 250 s and 50/75 s
    s = ParseCueSpan("/m/album.flac|04:10:50|09:02:00*Album");
    // 04:10:50 is 250 s and 50 frames, so startUnits = 250 × 150 + 50 × 2 = 37600. The end,
    // 09:02:00, is 542 s. The start in tenths is floored from 250.67 s to 2506. The length of
    // 291.33 s is rounded up to 2914.
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.startUnits, 250 * 150 + 100);
    EXPECT_EQ(s.endUnits, 542 * 150);
    EXPECT_EQ(s.start, 2506) << "tenths rounded down";
    EXPECT_EQ(s.length, 2914) << "tenths rounded up: 291.33 s";
    // Minutes are not capped at 99: 120:00:01 is 7200 s plus one frame. An end written as plain
    // digits is read as tenths.
    s = ParseCueSpan("/m/album.flac|120:00:01|6000000");
    EXPECT_EQ(s.startUnits, 7200 * 150 + 2) << "minutes past 99";
    // These are refused: single-digit fields, 60 seconds, 75 frames, and a time with only two
    // fields.
    for (const char* bad :
         {"/m/a.flac|1:2:3|9", "/m/a.flac|01:60:00|9000", "/m/a.flac|01:00:75|9000", "/m/a.flac|01:00|9000"})
        EXPECT_FALSE(ParseCueSpan(bad).valid) << bad;
    EXPECT_FALSE(ParseCueSpan("/m/album.flac|300").valid) << "no second bar";
    EXPECT_FALSE(ParseCueSpan("/m/album.flac").valid);
    // A span whose end is not after its start is checked by its length staying under 1, not by the
    // valid flag.
    EXPECT_LT(ParseCueSpan("/m/a.flac|500|500").length, 1) << "end not after start";
    EXPECT_LT(ParseCueSpan("/m/a.flac|500|100").length, 1);
    EXPECT_FALSE(ParseCueSpan("/m/a.flac|x|y").valid) << "bounds must be digits";
    EXPECT_FALSE(ParseCueSpan(" /m/a.flac | 300 | 1200").valid) << "the strict form has no blanks";
    // An end that overflows, or one past the accepted limit, also leaves the length under 1.
    EXPECT_LT(ParseCueSpan("/m/a.flac|1|99999999999999999999").length, 1) << "overflowing end refused";
    EXPECT_LT(ParseCueSpan("/m/a.flac|1|999999999999999").length, 1) << "an end past the limit is refused";
}

// Only http and https are accepted, in any case, and the address must have something after "://".
// Other schemes, including file, are refused.
TEST(StreamOpen, OnlyHttpAddressesAreOpened)
{
    EXPECT_TRUE(IsPlayableAddress("http://127.0.0.1:8000/stream.mp3"));
    EXPECT_TRUE(IsPlayableAddress("HTTPS://example.org/a.ogg"));
    EXPECT_FALSE(IsPlayableAddress("file:///etc/passwd"));
    EXPECT_FALSE(IsPlayableAddress("ftp://example.org/a.mp3"));
    EXPECT_FALSE(IsPlayableAddress("rtmp://example.org/live"));
    EXPECT_FALSE(IsPlayableAddress("http://"));
}

// The length in seconds becomes tenths. Unknown or zero gives 0. A positive length under a tenth
// still gives 1. Otherwise the value is truncated: 185.79 s gives 1857, not 1858.
TEST(StreamOpen, LengthInTenths)
{
    EXPECT_EQ(LengthTenths(0), 0);
    EXPECT_EQ(LengthTenths(-1), 0) << "unknown length of a live stream";
    EXPECT_EQ(LengthTenths(0.04), 1) << "a very short file still has a length";
    EXPECT_EQ(LengthTenths(3.0), 30);
    EXPECT_EQ(LengthTenths(185.79), 1857);
}

TEST(StreamOpen, JackBufferAndChannels)
{
    // pref 256, min 64, max 2048, granularity 32
    EXPECT_EQ(JackBufferLength(50, 256, 64, 2048, 32), 64u) << "x <= 0 gives the minimum";
    // The first argument leads to an x of 292 here. x is rounded down to the 32-sample
    // granularity, giving 288, and then added to the minimum of 64. With a granularity of 1, x
    // stays 292.
    EXPECT_EQ(JackBufferLength(600, 256, 64, 2048, 32), 64u + 288u);  // x = 292 -> 288
    EXPECT_EQ(JackBufferLength(5000, 256, 64, 2048, 32), 2048u) << "at most the maximum";
    EXPECT_EQ(JackBufferLength(600, 256, 64, 2048, 1), 64u + 292u);
    // For the device named "system" the count is the smaller of the two counts, so 8 and 6 give 6
    // and 2 and 6 give 2. Any other device name gets 2 channels.
    EXPECT_EQ(JackChannelCount(8, 6, "system"), 6);
    EXPECT_EQ(JackChannelCount(2, 6, "system"), 2);
    EXPECT_EQ(JackChannelCount(8, 6, "my asio4all device"), 2);
}

// The same 600 gives different setups per mode. Shared mode uses a 0.3 s buffer with a 0.06 s
// period. Exclusive mode uses a 0.06 s buffer, and its buffer grows with the argument: 0.5 s at
// 5000 and 1.3 s at 20000.
TEST(StreamOpen, AlsaBufferPerMode)
{
    AlsaSetup shared = AlsaBuffer(600, false);
    EXPECT_EQ(shared.flags, 2u);
    EXPECT_FLOAT_EQ(shared.buffer, 0.3f);
    EXPECT_FLOAT_EQ(shared.period, 0.06f);
    AlsaSetup excl = AlsaBuffer(600, true);
    EXPECT_EQ(excl.flags, 0x13u);
    EXPECT_FLOAT_EQ(excl.buffer, 0.06f);
    EXPECT_FLOAT_EQ(AlsaBuffer(5000, true).buffer, 0.5f);
    EXPECT_FLOAT_EQ(AlsaBuffer(20000, true).buffer, 1.3f);
}

// Only oeNoChannel changes its text with the language, and it takes the song's name as the
// caption. The other codes keep English text and the same fixed caption in every language.
TEST(StreamOpen, ErrorMessagesPerCodeAndLanguage)
{
    struct Case {
        int code;
        platform::UiLanguage lang;
        const char* text;
        const char* caption;
    } cases[] = {
        {oeNoChannel, platform::UiLanguage::English, "Invalid stream .", "My Song"},
        {oeNoChannel, platform::UiLanguage::SimplifiedChinese, "格式不明, 加载失败 !", "My Song"},
        {oeNoChannel, platform::UiLanguage::TraditionalChinese, "格式不明, 載入失敗 !", "My Song"},
        {oePlayFailed, platform::UiLanguage::SimplifiedChinese, "Error playing stream !", "Infomation"},
        {oeJackStart, platform::UiLanguage::TraditionalChinese, "Can't start JACK output !", "Infomation"},
        {oeAlsaStart, platform::UiLanguage::English, "Error Playing File !", "Infomation"},
        {oeAlsaInit, platform::UiLanguage::SimplifiedChinese, "Error initializing ALSA !", "Infomation"},
    };
    for (const Case& c : cases) {
        const OpenErrorText t = OpenErrorMessage(c.code, "My Song", c.lang);
        EXPECT_EQ(t.text, QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(t.caption, QString::fromUtf8(c.caption)) << c.code;
    }
}

// A sound font is looked for in the plugin folder first, then in the system folder.
TEST(StreamOpen, SoundFontFromThePluginFolderElseTheSystems)
{
    testsupport::TempDir d;
    QDir().mkpath(d.file("plugins"));
    QDir().mkpath(d.file("sys"));
    testsupport::WriteAll(d.file("sys/Zeta.sf2"), "x");
    EXPECT_EQ(FindSoundFont(d.file("plugins"), d.file("sys")), d.file("sys/Zeta.sf2"));
    testsupport::WriteAll(d.file("sys/default-GM.sf2"), "x");
    // Once both are present in the system folder, default-GM.sf2 is chosen over Zeta.sf2.
    EXPECT_EQ(FindSoundFont(d.file("plugins"), d.file("sys")), d.file("sys/default-GM.sf2"));
    testsupport::WriteAll(d.file("plugins/Piano.SF2.bak"), "x");
    // The mask matches names containing ".sf2" in any case, so Piano.SF2.bak counts. One in the
    // plugin folder wins over any system one.
    EXPECT_EQ(FindSoundFont(d.file("plugins"), d.file("sys")), d.file("plugins/Piano.SF2.bak"))
        << "the program's own folder first, any case, *.sf2* as the mask says";
    // Folders that do not exist give an empty path rather than an error.
    EXPECT_EQ(FindSoundFont(d.file("none"), d.file("none")), QString());
}
